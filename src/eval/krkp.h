#pragma once
// Rook against pawn.
#include "eval/egflags.h"

struct board_t;

// A scale factor in sixteenths (EG_SCALE) that shrinks the rook side's
// advantage as the pawn advances and the rook side's king is far from it;
// EG_NONE (score 0) for other material.
int ScoreKRKP(const board_t *board, int *flags);
