#pragma once
// The working record of one search thread (searchdata_t) and the global
// switches of the search (search_t).
//
// Kept free of anything above the board: the evaluation reads and raises the
// lazy-evaluation margins held here.
#include <csetjmp>
#include <cstdint>

#include "board/moveseq.h"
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
struct searchdata_t {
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
  etable_t *etable;             // evaluation cache (or a view); null: the global one
  ptable_t *ptable;             // pawn table; null: the global one
  helperlink_t *helper;         // null on the main thread; a helper's stop flag and node count
  // With several threads, what they share of their iterations (null: one
  // thread alone), and where an iteration another thread has finished first
  // is given up.
  smpshared_t *shared;
  jmp_buf iteration;
  // Largest error seen of the evaluation's two estimates, per side; the
  // search resets them at every node and the evaluation only raises them.
  int lazydiff[2], posdiff[2];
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


// The lazy-evaluation margins the search starts every node with.
inline constexpr int LAZY_EVAL_MARGIN1 = 300;
inline constexpr int LAZY_EVAL_MARGIN2 = 150;

// Resets both sides' lazy-evaluation margins to the values of search.
inline void SearchDataResetMargins(searchdata_t *searchdata) {
  searchdata->posdiff[0] = searchdata->posdiff[1] = search.LazyEvalMargin1;
  searchdata->lazydiff[0] = searchdata->lazydiff[1] = search.LazyEvalMargin2;
}
