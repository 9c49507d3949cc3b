#pragma once
// Move lists: the scored moves of one position.
#include <cstddef>

#include "board/board.h"

// One move and a score; the score belongs to whoever orders, weighs or counts
// the moves (generators leave it alone).
struct leaf {
  int move;
  int score;
};

// The most moves a list holds. No legal chess position has more than 218
// moves and the pseudo-legal lists of positions reachable in play stay well
// below this; generators stop appending at the limit rather than overrun it.
inline constexpr int MAXMOVES = 256;

struct movelist_t {
  leaf moves[MAXMOVES];
  int gencnt;  // entries in use, 0 ... MAXMOVES
};

// Empties the list.
inline void MoveListInit(movelist_t *movelist) { movelist->gencnt = 0; }

// Removes every move that leaves the mover's king attacked: a removed entry is
// overwritten by the last one and the list shortened. Surviving entries carry
// the captured-piece bits of their move.
void MoveListFilter(const board_t *board, movelist_t *movelist);

// A buffer of this size holds the text of any list written by MoveListToString:
// per entry at most 7 characters of SAN, "=", an 11-character score and two blanks.
inline constexpr size_t MOVELIST_TEXT_SIZE = MAXMOVES * 21 + 1;

// Appends a copy of the leaf; returns 1, or 0 (and appends nothing) when the list is full.
int MoveListAdd(const board_t *board, movelist_t *movelist, const leaf *p);
// Copies the whole list.
void MoveListCopy(movelist_t *dst, const movelist_t *src);
// 1 when an entry is the move (compared under MOVEMASK), else 0.
int MoveListContains(const movelist_t *movelist, int move);
// The first entry that is the move (under MOVEMASK), or null.
leaf *MoveListFind(movelist_t *movelist, int move);

// The score of a listed move that has none of its own (a move read from text
// without one, a move shown bare): higher than any given score.
inline constexpr int MOVELIST_NO_SCORE = 100000;

// A uniformly random entry (rand()), or null for an empty list.
leaf *MoveListPickUniform(movelist_t *movelist);
// A random entry weighted by the (non-negative) scores, or null when the list
// is empty or the scores sum to 0.
leaf *MoveListPickRandom(movelist_t *movelist);
// The first entry with the highest score (above -MOVELIST_NO_SCORE), the first entry
// when none is higher, or null for an empty list.
leaf *MoveListPickBest(movelist_t *movelist);
// Selection step of the move picker: moves the first best-scored entry from
// head onwards to head (equal scores keep list order).
void MoveListPickSel(movelist_t *movelist, leaf *head);
