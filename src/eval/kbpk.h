#pragma once
// King, bishop and pawns on a rook file against king and pawns, where the
// bishop does not control the promotion square; with a bitbase for the pawn on
// the sixth rank.
#include <cstdint>

#include "eval/egflags.h"

struct board_t;

// KBPK_rank6_[wk][bk][side]: the squares of a White bishop (square s is bit
// 63 - s) for which White king wk, bishop and pawn h6 against Black king bk,
// side to move (0 White), is won for White; 0 for illegal placements. Solved
// at build time.
extern const uint64_t KBPK_rank6_[64][64][2];

// 1 if the bit of the bishop square wb is set in KBPK_rank6_[wk][bk][side], else 0.
inline int KBPK_rank6_raw(int wk, int bk, int wb, int side) {
  return static_cast<int>((KBPK_rank6_[wk][bk][side] >> (63 - wb)) & 1);
}

// Bishop and rook pawns against pawns: a bound for the bishop's side (EG_UPPER
// when it is to move, EG_LOWER otherwise; EG_EXACT against a bare king), or
// EG_NONE when the bishop controls the promotion square or the material or
// pawns do not fit. Score from the side to move's view.
int ScoreKBPK(const board_t *board, int *flags);

// The bitbase score of a rook pawn on its sixth rank with the wrong bishop:
// 0 for a draw, else the winner's ending material plus 50; from the side to
// move's view. Called by ScoreKBPK when the pawn is on that rank.
int ScoreKBPK_rank6(const board_t *board);
