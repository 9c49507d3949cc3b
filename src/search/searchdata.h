#pragma once
// The working record of one search thread (searchdata_t); the switches of the
// search (search_t) are in switches.h. The evaluation's part of the record
// (its caches and margins) is an evalctx_t, which the record extends.
#include <csetjmp>
#include <cstdint>

#include "board/moveseq.h"
#include "eval/evalctx.h"
#include "eval/score.h"
#include "search/switches.h"
#include "base/timer.h"

struct board_t;
struct history_t;
struct ttable_t;
struct ptable_t;
struct etable_t;
struct helperlink_t;
struct smpshared_t;

// Plies a search path can hold.
inline constexpr int MAXPLYDEPTH = 250;

// Node types: a PV node has a full window, an ALL node is expected to fail
// low, a CUT node to fail high.
inline constexpr short PV_NODE = 0;
inline constexpr short ALL_NODE = 1;
inline constexpr short CUT_NODE = 2;

struct searchparams_t;

// Nodes (of the tree and of the quiescence search alike) between two looks at
// the clock: well under a millisecond of search, so that a limit is noticed
// at once, and rare enough that reading the clock costs nothing measurable.
inline constexpr int CLOCK_CHECK_NODES = 512;

// Everything a search writes lives here or is reached from here, so that
// several threads can search at once, each with its own record. The main
// thread's record points at the global tables; a helper's at its own history
// and pawn table and at views of the shared transposition table and
// evaluation cache that count into their own statistics.
struct searchdata_t : evalctx_t {
  jmp_buf rootpointer;          // where an abandoned search returns to
  int RootDepth;
  int RootScore;
  int RootAlpha, RootBeta;
  int RootState;
  board_t *RootBoard;
  int RootMoves, RootMovesRemaining;
  char RootMoveCurrent[8];      // SAN of the root move being searched
  char RootMoveCurrentLAN[8];   // the same in coordinates
  timer__t timer;               // start of the search
  history_t *history;
  ttable_t *ttable;             // transposition table (or a helper's view of it)
  helperlink_t *helper;         // null on the main thread; a helper's stop flag and node count
  // With several threads, what they share of their iterations (null: one
  // thread alone), and where an iteration another thread has finished first
  // is given up.
  smpshared_t *shared;
  jmp_buf iteration;
  int killer1[MAXPLYDEPTH], killer2[MAXPLYDEPTH];
  int Hashmv[MAXPLYDEPTH];
  uint8_t reduction[MAXPLYDEPTH];
  uint8_t nodetype[MAXPLYDEPTH];
  uint8_t singular[MAXPLYDEPTH];
  int seldepth;                 // deepest ply reached (ply plus a bound's depth can pass 255)
  moveseq_t moveseq;            // moves from the root; gencnt is the ply
  int DumpId;
  // The limits whose clock this search looks at (null: the search leaves the
  // clock to another), and the nodes left until the next look.
  searchparams_t *clock_params;
  int clock_countdown;
  // An iteration (depth 1 at least, with its quiescence search) is complete:
  // until then no limit of time or nodes ends the search, so that the answer
  // is never a move nobody has looked at.
  bool iteration_done;
};


// One ply's entries, saved around the nested searches that re-enter the same
// ply (internal iterative deepening, null-move verification, singular test).
struct searchdatasave_t {
  int Hashmv;
  int reduction;
  int nodetype;
  int singular;
};

// Zeroes the whole record, attaches history and resets it; the tables are
// the global ones.
void SearchDataInitSafe(searchdata_t *searchdata, history_t *history);
// The same with the global History.
void SearchDataInit(searchdata_t *searchdata);
void SearchDataSave(const searchdata_t *searchdata, int ply, searchdatasave_t *save);
void SearchDataRestore(searchdata_t *searchdata, int ply, const searchdatasave_t *save);


// Resets both sides' lazy-evaluation margins to the values of search.
inline void SearchDataResetMargins(searchdata_t *searchdata) {
  EvalCtxSetMargins(searchdata, search.LazyEvalMargin1, search.LazyEvalMargin2);
}
