#pragma once
// Rook and pawn against rook.
#include "eval/egflags.h"

struct board_t;

// A draw (0, EG_EXACT) when the defending king stands in front of the pawn;
// a scale factor in sixteenths (EG_SCALE) when the king is near the queening
// path or the pawn is a rook pawn; EG_NONE (score 0) otherwise.
int ScoreKRPKR(const board_t *board, int *flags);
