#pragma once
// Pawn endings with unequal pawn counts.
#include "eval/egflags.h"

struct board_t;

// When all pawns of the side with more pawns stand on one rook file and the
// pawn bitbase says its leading pawn cannot win, that side is held to at most
// a draw: score 0 as EG_UPPER (it is to move) or EG_LOWER (the other side is
// to move). EG_NONE (score 0) in every other case.
int ScoreKPPP_KPP_(const board_t *board, int *flags);
