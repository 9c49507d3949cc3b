#pragma once
// King and pawn against king: the exact win/draw bitbase and its scorer, and
// the three-piece set-up helpers used to build and check such tables.
#include <cstdint>

#include "eval/egflags.h"

struct board_t;

// KPK_[wk][bk][side]: the pawn squares (square s is bit 63 - s) for which
// White king wk and a White pawn against Black king bk, side to move, is won
// for White. Only pawns on ranks 2-7 in legal placements are meaningful.
// Solved at build time.
extern const uint64_t KPK_[64][64][2];

// 1 if White wins with king wk and pawn wp against king bk, side to move; else 0.
inline int KPK_raw(int wk, int bk, int wp, int side) {
  return static_cast<int>((KPK_[wk][bk][side] >> (63 - wp)) & 1);
}

// Exact score of king and one pawn against king from the side to move's view:
// 0 for a draw, about a queen for the pawn's side when it wins. Kind EG_EXACT,
// or EG_NONE (score 0) for other material.
int ScoreKPK(const board_t *board, int *flags);

// Sets up White king wk, Black king bk and on wp a White pawn (a White rook on
// the eighth rank, standing for the promoted piece) with side to move; the
// position is complete, check flags included. wp may be -1 for no piece.
void BoardFromPieces(board_t *board, int side, int wk, int bk, int wp);
// Reads back both king squares and the square of White's non-king piece (-1
// when there is none).
void BoardToPieces(const board_t *board, int *wk, int *bk, int *wp);
