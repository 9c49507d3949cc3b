#pragma once
// Searching on several cores: helper threads that search the same root as
// the main thread at the same time ("lazy SMP"). They share the
// transposition table and the evaluation cache, each with its own record of
// everything else it writes. They spread over the next two iteration depths,
// and an iteration one thread finishes is given up by the others still on
// it (the record in helperlink.h); the main thread takes over such a result
// as the result of its own search to that depth. The main thread alone reads
// input, watches the clock and the limits, prints and answers; its result,
// own or taken over, is played.
//
// No helper exists until a search starts with "Threads" above 1.
#include "board/board.h"
#include "board/movelist.h"
#include "search/helperlink.h"

struct searchdata_t;
struct searchparams_t;
struct searchstats_t;

// A helper's search of the root (board, a copy of root) with its own record,
// until it is told to stop. The root driver passes its own, so that the pool
// needs nothing above it.
using helper_search_t = void (*)(board_t *board, const board_t *root, searchparams_t *searchparams,
                                 searchdata_t *searchdata, searchstats_t *searchstats, movelist_t *movelist);

// Makes sure that threads - 1 helpers exist (threads clamped to
// 1 ... MAX_SEARCH_THREADS), creating or ending helper threads as needed.
// Only between searches.
void SmpSetThreads(int threads);
// Helper threads that exist.
int SmpHelpers();
// Empties every helper's pawn table (after the weights changed). Only between searches.
void SmpZeroPawnTables();

// Starts every helper on the root the main thread is about to search:
// root (the position), searchparams (the main search's limits, of which the
// helpers keep none: they search until told to stop), the root move list in
// its first order and the score the root evaluation gave; search is what
// each helper runs. The helpers take the transposition table's current
// generation.
void SmpStart(const board_t *root, const searchparams_t *searchparams, const movelist_t *movelist,
              int root_score, helper_search_t search);
// Tells every helper to stop, waits until all have, and adds their
// statistics to searchstats and the tables' counters. Does nothing without
// running helpers.
void SmpStop(searchstats_t *searchstats);
// Whether helpers are searching now.
bool SmpRunning();
