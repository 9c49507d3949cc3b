#include "board/perft.h"

#include <cassert>
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "base/input.h"
#include "base/log.h"

namespace {

// Set while a count runs for a command: it is asked about a line that waits.
bool (*listen_hook)() = nullptr;
bool interrupted = false;

// True when the count must stop: a line waits and the command's hook says so.
// Looking costs one load of the mailbox flag, done at the nodes three or more
// plies above the leaves only.
bool Interrupt() {
  if (interrupted) return true;
  if (listen_hook == nullptr || input_status.load(std::memory_order_relaxed) != 1) return false;
  interrupted = listen_hook();
  return interrupted;
}

}  // namespace

void PerftListen(bool (*stop)()) {
  listen_hook = stop;
  interrupted = false;
}

bool PerftInterrupted() { return interrupted; }

uint64_t Perft(board_t *board, int d, uint64_t *nodes, const perft_cache_t *cache) {
  ++*nodes;
  if (d <= 0) return 1;
  if (d >= 3 && Interrupt()) return 0;

  uint64_t count = 0;
  // Counting the last ply costs less than a table probe, so it is not cached.
  if (d == 1) cache = nullptr;
  if (cache && cache->get(cache->table, board, static_cast<uint8_t>(d), &count)) return count;

  if (d == 1) {
    // The last ply is counted in bulk: only the number of legal moves is
    // needed, no move is made or even listed.
    count = static_cast<uint64_t>(GenLegalCount(board));
  } else {
    movelist_t movelist;
    if (board->in_check)
      GenPseudoCheckEscapes(board, &movelist);
    else
      GenPseudoMoves(board, &movelist);
    undo_t undo;
    for (int i = 0; i < movelist.gencnt; i++) {
      int move = movelist.moves[i].move;
      MoveMakeS(board, &move, &undo);
#ifdef QEL_DEBUG
      assert(BoardValidate(board) == 0);
#endif
      if (!board->xin_check) {
        if (d == 2) {
          // The last ply, counted here as Perft(board, 1) would count it.
          ++*nodes;
          count += static_cast<uint64_t>(GenLegalCount(board));
        } else {
          count += Perft(board, d - 1, nodes, cache);
        }
      }
      MoveUnMakeS(board, &undo);
      if (interrupted) break;
    }
  }

  // A count cut short is no count of the subtree.
  if (cache && !interrupted) cache->put(cache->table, board, static_cast<uint8_t>(d), count);
  return count;
}

int PerftDiv(board_t *board, movelist_t *movelist, int d, const perft_cache_t *cache, uint64_t *counts) {
  GenMoves(board, movelist);
  uint64_t nodes = 0;
  undo_t undo;
  for (int i = 0; i < movelist->gencnt; i++) {
    int move = movelist->moves[i].move;
    MoveMakeS(board, &move, &undo);
    const uint64_t count = Perft(board, d - 1, &nodes, cache);
    MoveUnMakeS(board, &undo);
    if (interrupted) return i;
    // The score field is 32 bits wide; the exact count goes to counts.
    movelist->moves[i].score = count > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    if (counts) counts[i] = count;
  }
  return movelist->gencnt;
}

void PerftDivShow(board_t *board, const movelist_t *movelist, const uint64_t *counts, int shown) {
  const int n = shown >= 0 && shown < movelist->gencnt ? shown : movelist->gencnt;
  for (int i = 0; i < n; i++) {
    char san[SAN_SIZE];
    MoveToSAN(board, movelist->moves[i].move, san);
    const uint64_t count =
        counts ? counts[i] : static_cast<uint64_t>(movelist->moves[i].score < 0 ? 0 : movelist->moves[i].score);
    Output("%s%s=%" PRIu64, i ? "  " : "", san, count);
  }
  Output("\n");
}

double PerftMCUniformOnce(board_t *board, int full_depth, int depth, uint64_t *nodes) {
  // A waiting line ends the estimate; the caller discards this sample.
  if (InputLook()) return 0;
  ++*nodes;
  movelist_t movelist;
  GenMoves(board, &movelist);
  if (depth <= 0) return 1;
  if (depth == 1 || movelist.gencnt == 0) return movelist.gencnt;

  undo_t undo;
  if (full_depth <= 0) {
    // Follow one random path and multiply its branching factors.
    int move = MoveListPickUniform(&movelist)->move;
    MoveMakeS(board, &move, &undo);
    const double sample = movelist.gencnt * PerftMCUniformOnce(board, 0, depth - 1, nodes);
    MoveUnMakeS(board, &undo);
    return sample;
  }

  double sum = 0;
  for (int i = 0; i < movelist.gencnt; i++) {
    int move = movelist.moves[i].move;
    MoveMakeS(board, &move, &undo);
    sum += PerftMCUniformOnce(board, full_depth - 1, depth - 1, nodes);
    MoveUnMakeS(board, &undo);
    // Once a line waits the sample is void; stop without peeking at it again.
    if (input_status == 1) return 0;
  }
  return sum;
}
