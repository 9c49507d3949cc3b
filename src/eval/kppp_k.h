#pragma once
// Two or more pawns against a bare king.
#include "eval/egflags.h"

struct board_t;

// Exact score (EG_EXACT) from the side to move's view when the outcome is
// known: pawns on several files win, rook pawns are decided by the pawn
// bitbase, and a few blockades of doubled pawns are draws. EG_NONE (score 0)
// otherwise.
int ScoreKPPP_K(const board_t *board, int *flags);
