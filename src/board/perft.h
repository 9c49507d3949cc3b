#pragma once
// Perft: counting the leaf positions of the legal move tree, exactly (with
// subtree counts optionally cached in a table handed in), divided by
// root move, and estimated by Monte Carlo sampling.
#include <cstdint>

#include "board/board.h"
#include "board/movelist.h"

// Where perft remembers the counts of subtrees it has finished: a table the caller
// hands in (the transposition table offers itself through TTablePerftCache). get is
// 1 and gives the count when one is held for this position and depth.
struct perft_cache_t {
  void *table;
  int (*get)(void *table, const board_t *board, uint8_t depth, uint64_t *count);
  void (*put)(void *table, const board_t *board, uint8_t depth, uint64_t count);
};

// The number of legal move sequences of length d. *nodes counts the calls
// (the last ply is counted in bulk and never visited). With a cache, subtree
// counts are looked up in and stored to it; null counts without one.
uint64_t Perft(board_t *board, int d, uint64_t *nodes, const perft_cache_t *cache);

// Fills movelist with the legal moves and each move's count of depth d - 1 in
// its score (counts above INT32_MAX are held there as INT32_MAX). When counts
// is given it receives the exact 64-bit count of every entry (it must hold
// one value per entry of movelist). Returns the number of entries counted:
// all of them, unless the count was interrupted (PerftListen).
int PerftDiv(board_t *board, movelist_t *movelist, int d, const perft_cache_t *cache, uint64_t *counts = nullptr);
// Prints a division filled by PerftDiv: every move as SAN, "=" and its whole
// count, entries separated by two blanks, then "\n"; only the first `shown`
// entries when shown is 0 or more.
void PerftDivShow(board_t *board, const movelist_t *movelist, const uint64_t *counts, int shown = -1);

// Makes the counts of Perft and PerftDiv listen for input: once a line waits
// in the mailbox, stop() is asked whether to give up (it may answer the line
// and release it instead); a count given up returns what it had counted, and
// stores nothing in the table. Null: counts never stop. Clears the
// interrupted state.
void PerftListen(bool (*stop)());
// Whether a count was given up since the last PerftListen.
bool PerftInterrupted();

// One random, unbiased estimate of the count of depth `depth`: the first
// full_depth plies are enumerated, below them one random path is followed
// and its branching factors multiplied. 0 when an input line is waiting.
double PerftMCUniformOnce(board_t *board, int full_depth, int depth, uint64_t *nodes);
