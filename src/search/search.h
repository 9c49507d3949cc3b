#pragma once
// The principal variation search below the root: a fail-soft alpha-beta
// search with a transposition table, null-move pruning with verification,
// razoring, futility, late-move pruning and reductions, internal iterative
// deepening, singular, check and pawn extensions, repetition and fifty-move
// detection and an optional dump of every node to the tree-dump log.
//
// The switches record search, its settings SearchOptions and SearchInit are
// declared in search/switches.h.
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/moveseq.h"
#include "search/searchdata.h"

struct searchparams_t;
struct searchstats_t;

// Late-move reductions by [PV node ? 1 : 0][depth][move number], 0 ... 63 each.
extern int8_t LMRReductionMatrix[2][64][64];
// Late-move-pruning move counts by depth 0 ... 15 (deeper: 512).
extern int FutilityMoveCountArray[16];
// Razoring margins by depth 0 ... 3.
inline constexpr int RazorMargins[4] = {0, 200, 250, 300};

// The ways a node ends, as labelled in the tree dump (ReasonAsci).
enum {
  REASON_NORMAL = 0,        // "nor" the move loop ran out
  REASON_FUTILITY = 1,      // "fut" (not produced)
  REASON_QUIESCE = 2,       // "qui" horizon
  REASON_TT_EXACT = 3,      // "tre"
  REASON_RECOGNIZED = 4,    // "rec" drawn by material
  REASON_BAILOUT = 5,       // "bai" ply limit
  REASON_REPETITION = 6,    // "re3"
  REASON_MATE = 7,          // "mat"
  REASON_TT_BOUND = 8,      // "trb"
  REASON_NULL = 9,          // "nul"
  REASON_NULL_VERIFIED = 10,// "nuv"
  REASON_BETA = 11,         // "bet"
  REASON_MATE_DISTANCE = 12,// "mdp"
  REASON_FIFTY = 13,        // "d50"
  REASON_NULL_FAIL_LOW = 14,// "nfl" (not produced)
  REASON_STALEMATE = 15,    // "stm"
  REASON_RAZOR = 16,        // "raz"
  REASON_THREAT = 17,       // "thr" (not produced)
  REASON_GTB = 18,          // "gtb" tablebase
  REASON_EFT = 19,          // "eft" (not produced)
  REASON_EXCLUDED = 20,     // "eno" excluded-move search ended
  REASON_EXCLUDED_NONE = 21 // "enl" excluded-move search without a move
};
extern const char *const ReasonAsci[22];

// Searches the node at ply with remaining depth and window (alpha, beta).
// exclude_move (0 for none) is left out (singular test); donull_in 0 forbids
// null moves in the whole subtree. *best_move_out receives the best or
// refuting move (NULLMOVE after a null-move cut-off, 0 when none) and pv_out
// the principal variation from this node. May abandon the whole search by a
// non-local return to the driver.
int Search(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
           uint8_t ply, short depth, int alpha, int beta, short nodetype, int *best_move_out, int exclude_move,
           int donull_in, moveseq_t *pv_out);
// A null-window search (as a cut node) with a PV re-search when it lands
// inside (alpha, beta), and a full-window one when the two disagree.
int SearchPVS(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
              uint8_t ply, short depth, int alpha, int beta, int *best_move, int donull, moveseq_t *pv);
// The extension of a move by its classes (0, 1 or 2 plies); sets *dangerous
// for moves that must not be pruned or reduced.
int Extension(const searchdata_t *searchdata, searchstats_t *searchstats, int nodetype, int ply, int depth,
              unsigned move_class, int *dangerous);

// Makes a move on the search path: the path's length becomes ply + 1 and its
// last entry the move as made.
void MoveMakeEx(board_t *board, searchdata_t *searchdata, int ply, int *move, undo_t *undo);
void MoveUnMakeEx(board_t *board, searchdata_t *searchdata, undo_t *undo);
