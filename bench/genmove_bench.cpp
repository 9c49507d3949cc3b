// Move generation and make/unmake speed: a plain recursive count over the
// legal lists (GenMoves, the last ply counted from the list length), the same
// over pseudo-legal lists with rejection after making each move, and the
// single generators on a middlegame position.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "../tests/support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/position.h"
#include "eval/eval.h"

namespace {

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char *KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void Tables() { EngineTablesInit(); }

// Depth 0 is treated like depth 1: both return the length of the legal list. At depth 2 from the
// start position, 20 moves each return 20, which gives 400. The board comes back as it was passed
// in, because each move made is taken back before the next one.
uint64_t CountLegal(board_t *board, int depth) {
  movelist_t list;
  GenMoves(board, &list);
  if (depth <= 1) return static_cast<uint64_t>(list.gencnt);
  uint64_t count = 0;
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(board, &list.moves[i].move, &undo);
    count += CountLegal(board, depth - 1);
    MoveUnMakeS(board, &undo);
  }
  return count;
}

// Gives the same total as CountLegal by another route. The generator must match the position:
// in_check selects the escape generator, otherwise the general one runs.
uint64_t CountPseudo(board_t *board, int depth) {
  movelist_t list;
  if (board->in_check)
    GenPseudoCheckEscapes(board, &list);
  else
    GenPseudoMoves(board, &list);
  if (depth <= 1) {
    // Nothing is made on the last ply, so the test after making a move can't reject anything here.
    // The filter has to shrink gencnt to the legal moves first, or illegal ones would be counted
    // as leaves.
    MoveListFilter(board, &list);
    return static_cast<uint64_t>(list.gencnt);
  }
  uint64_t count = 0;
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(board, &list.moves[i].move, &undo);
    // A set xin_check means the side that just moved left its king attacked, so that subtree adds
    // nothing. The unmake below still has to run for a rejected move.
    if (!board->xin_check) count += CountPseudo(board, depth - 1);
    MoveUnMakeS(board, &undo);
  }
  return count;
}

// All iterations share one board, so Count must restore it exactly; a leftover change would show
// up as a wrong count in a later iteration.
template <uint64_t (*Count)(board_t *, int)>
void RunCount(benchmark::State &state, const char *fen, int depth, uint64_t expected) {
  Tables();
  board_t board;
  BoardFromFen(&board, fen, 0);
  uint64_t leaves = 0;
  for (auto _ : state) {
    const uint64_t count = Count(&board, depth);
    if (count != expected) state.SkipWithError("wrong count");
    leaves += count;
  }
  // kIsRate divides the sum over all iterations by the elapsed time: three runs of 4865609 leaves
  // give 14596827 over their total time.
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}

void BM_LegalCountStart(benchmark::State &state) { RunCount<CountLegal>(state, START_FEN, 5, 4865609); }
void BM_LegalCountKiwipete(benchmark::State &state) { RunCount<CountLegal>(state, KIWIPETE_FEN, 4, 4085603); }
void BM_PseudoCountStart(benchmark::State &state) { RunCount<CountPseudo>(state, START_FEN, 5, 4865609); }
void BM_PseudoCountKiwipete(benchmark::State &state) { RunCount<CountPseudo>(state, KIWIPETE_FEN, 4, 4085603); }

template <void (*Gen)(const board_t *, movelist_t *)>
void RunGenerator(benchmark::State &state) {
  Tables();
  board_t board;
  BoardFromFen(&board, KIWIPETE_FEN, 0);
  movelist_t list;
  for (auto _ : state) {
    Gen(&board, &list);
    benchmark::DoNotOptimize(list.gencnt);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GenPseudoMoves(benchmark::State &state) { RunGenerator<GenPseudoMoves>(state); }
void BM_GenPseudoCaptures(benchmark::State &state) { RunGenerator<GenPseudoCaptures>(state); }
void BM_GenPseudoQuietChecks(benchmark::State &state) { RunGenerator<GenPseudoQuietChecks>(state); }
void BM_GenMoves(benchmark::State &state) { RunGenerator<GenMoves>(state); }

// The list is built once, outside the timing. Its moves are pseudo-legal and are made and taken
// back without a legality test.
void BM_MakeUnmakeAll(benchmark::State &state) {
  Tables();
  board_t board;
  BoardFromFen(&board, KIWIPETE_FEN, 0);
  movelist_t list;
  GenPseudoMoves(&board, &list);
  for (auto _ : state) {
    for (int i = 0; i < list.gencnt; i++) {
      // MoveMakeS takes the move by address, so it gets a local copy and the list stays the same
      // for every iteration.
      int move = list.moves[i].move;
      undo_t undo;
      MoveMakeS(&board, &move, &undo);
      MoveUnMakeS(&board, &undo);
    }
    benchmark::DoNotOptimize(board.HashKey);
  }
  // One item is one make/unmake pair: 1000 iterations over a list of 40 moves would count as
  // 40000.
  state.SetItemsProcessed(state.iterations() * list.gencnt);
}

}  // namespace

BENCHMARK(BM_LegalCountStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegalCountKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PseudoCountStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PseudoCountKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenPseudoMoves);
BENCHMARK(BM_GenPseudoCaptures);
BENCHMARK(BM_GenPseudoQuietChecks);
BENCHMARK(BM_GenMoves);
BENCHMARK(BM_MakeUnmakeAll);

BENCHMARK_MAIN();
