#pragma once
// Move ordering: the staged move pickers of the search and the quiescence
// search, and the scores that order captures, quiet checks, evasions and the
// root moves.
//
// A picker hands out pseudo-legal moves one at a time: the hash move, the
// captures that do not lose material, the two killers, the quiet moves by
// history, and last the losing captures. A node cut off early never
// generates its quiet moves.
#include "board/board.h"
#include "board/movelist.h"

struct searchdata_t;

// Values of pickstate_t::phase. After a move is handed out the phase tells
// where it came from: PICK_CAPTURES for the hash move, PICK_GOOD_CAPTURES for
// a capture that does not lose material, PICK_KILLER2 for killer 1,
// PICK_QUIET_GEN for killer 2, PICK_QUIETS for a quiet move (or any evasion
// in check), PICK_BAD_CAPTURES for a losing capture, PICK_QUIET_CHECKS for a
// quiet check of the quiescence search.
enum {
  PICK_HASH = 1,            // next: the hash move
  PICK_CAPTURES = 2,        // next: generate and score the captures
  PICK_GOOD_CAPTURES = 3,   // handing out captures
  PICK_KILLER1 = 4,         // next: killer 1
  PICK_KILLER2 = 5,         // next: killer 2
  PICK_QUIET_GEN = 6,       // next: generate and score the quiet moves
  PICK_QUIETS = 8,          // handing out quiet moves or evasions
  PICK_BAD_CAPTURES = 10,   // handing out losing captures
  PICK_DONE = 11,           // exhausted
  PICK_CHECKS_GEN = 12,     // quiescence: next generate the quiet checks
  PICK_QUIET_CHECKS = 13    // quiescence: handing out quiet checks
};

// Score of the hash move's holder.
inline constexpr int HASHMOVE_SCORE = 99999;

// The picker of one node; a local of the searching function, so it holds only
// two lists: every node's frame stays small and the stack of the search close
// in the caches.
struct pickstate_t {
  int phase;
  movelist_t movelist;      // quiet moves, every evasion in check, or the quiescence's quiet checks
  // Captures and promotions. The captures whose exchange loses material are
  // set aside, in the order met, at the front of the part already handed out;
  // once every capture is through, the list is cut to them.
  movelist_t captures;
  int bad_count;            // losing captures set aside at the front of captures
  leaf killer1, killer2, hashmv;  // holders through which these moves are handed out
  leaf *p;                  // cursor into the list being consumed
  int count;                // moves handed out (kept, not consulted)
  int killer1_invalid, killer2_invalid;  // the killer was generated as a capture
};

void PickStateInit(pickstate_t *pickstate);

// The next move of an ordinary node: 1 with *p1 at it, 0 when exhausted.
int PhasePick(board_t *board, searchdata_t *searchdata, pickstate_t *pickstate, leaf **p1, int ply,
              int depth);
// The same for a side in check: every evasion, ordered by SortMoves.
int PhasePick1(board_t *board, searchdata_t *searchdata, pickstate_t *pickstate, leaf **p1, int ply,
               int depth);
// The next move of the quiescence search: captures and promotions, then (at
// depth >= 0) the quiet checks that do not lose the moved piece.
int PhasePickQuiesce(board_t *board, searchdata_t *searchdata, pickstate_t *pickstate, leaf **p1,
                     int ply, int depth);

// The capture score: promotions first (256000 + kind), else most valuable
// victim, least valuable attacker.
int SortCaptureScore(const board_t *board, int move);
void SortCaptures(const board_t *board, movelist_t *movelist);
// Scores quiet checks by their exchange value.
void SortQuietChecks(const board_t *board, movelist_t *movelist);
// Scores evasions: hash move, captures, killers, others, plus history.
void SortMoves(const board_t *board, searchdata_t *searchdata, movelist_t *movelist, int ply);
// Scores the root moves once per search.
void SortRoot(const board_t *board, movelist_t *movelist);

// Updates the killers of ply after a node whose best move (best score above
// the entry alpha) captures and promotes nothing.
void KillerUpdate(searchdata_t *searchdata, int ply, int move);
