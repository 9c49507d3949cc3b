// Perft speed: leaf positions per second from the start position (depth 6)
// and Kiwipete (depth 5), with and without the transposition table's perft
// cache. Without the cache this measures move generation, legality filtering
// and make/unmake; with it, how much of the tree transpositions save.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "../tests/support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/perft.h"
#include "board/position.h"
#include "eval/eval.h"
#include "search/ttable.h"

namespace {

// The transposition table as perft's cache when hash is set, else no cache.
const perft_cache_t *CacheOf(int hash) {
  static const perft_cache_t cache = TTablePerftCache(&TTable);
  return hash ? &cache : nullptr;
}

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char *KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void Tables() {
  static bool done = false;
  if (done) return;
  EngineTablesInit();
  // The engine's default hash size is a few hundred MiB at most; 128 MiB here.
  TTableSetSizeMb(&TTable, 128);
  done = true;
}

// state.range(0): depth; state.range(1): 1 with the perft cache.
void RunPerft(benchmark::State &state, const char *fen, uint64_t expected) {
  Tables();
  board_t board;
  BoardFromFen(&board, fen, 0);
  const int depth = static_cast<int>(state.range(0));
  const int hash = static_cast<int>(state.range(1));
  uint64_t leaves = 0;
  for (auto _ : state) {
    // A cold table per run, as the "perft" command clears it first.
    state.PauseTiming();
    TTableZero(&TTable);
    state.ResumeTiming();
    uint64_t nodes = 0;
    const uint64_t count = Perft(&board, depth, &nodes, CacheOf(hash));
    if (count != expected) state.SkipWithError("wrong perft count");
    leaves += count;
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
  state.SetLabel(hash ? "with perft cache" : "no cache");
}

void BM_PerftStart(benchmark::State &state) { RunPerft(state, START_FEN, 119060324ULL); }
BENCHMARK(BM_PerftStart)->Args({6, 0})->Args({6, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PerftKiwipete(benchmark::State &state) { RunPerft(state, KIWIPETE_FEN, 193690690ULL); }
BENCHMARK(BM_PerftKiwipete)->Args({5, 0})->Args({5, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
