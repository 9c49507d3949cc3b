#pragma once
// Searching on several cores: helper threads that search the same root as
// the main thread at the same time ("lazy SMP"). They share the
// transposition table and the evaluation cache, each with its own record of
// everything else it writes, and make the main thread's search stronger only
// through what they leave in the table. The main thread alone reads input,
// watches the clock and the limits, prints and answers; its result is
// played.
//
// No helper exists until a search starts with "Threads" above 1.
#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/movelist.h"

struct searchdata_t;
struct searchparams_t;
struct searchstats_t;

// What the main thread and one helper share during a search.
struct helperlink_t {
  std::atomic<int> stop;         // set by the main thread: abandon the search
  std::atomic<uint64_t> nodes;   // the helper's node count, published now and then
};

// Most search threads, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 128;

// Makes sure that threads - 1 helpers exist (threads clamped to
// 1 ... MAX_SEARCH_THREADS), creating or ending helper threads as needed.
// Only between searches.
void SmpSetThreads(int threads);
// Helper threads that exist.
int SmpHelpers();

// Starts every helper on the root the main thread is about to search:
// root (the position), searchparams (the main search's limits, of which the
// helpers keep none: they search until told to stop), the root move list in
// its first order and the score the root evaluation gave. The helpers take
// the transposition table's current generation.
void SmpStart(const board_t *root, const searchparams_t *searchparams, const movelist_t *movelist,
              int root_score);
// Tells every helper to stop, waits until all have, and adds their
// statistics to searchstats and the tables' counters. Does nothing without
// running helpers.
void SmpStop(searchstats_t *searchstats);
// Whether helpers are searching now.
bool SmpRunning();
// The nodes the running helpers have published so far (0 between searches).
uint64_t SmpHelperNodes();

// A helper's look at its stop flag, at each look at the clock (a helper has
// none): it publishes its node count and abandons its search once told to stop.
void SmpHelperPoll(searchdata_t *searchdata, searchstats_t *searchstats);
