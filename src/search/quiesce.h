#pragma once
// The quiescence search: captures (and at its first ply the quiet checks)
// below the horizon, so that the static evaluation is only trusted where no
// capture is pending.
#include <cstdint>

struct board_t;
struct searchdata_t;
struct searchstats_t;

// Fail-soft score of the position for the side to move with stand pat, delta
// and exchange pruning, full check evasion and a stalemate test for a side
// with little material. depth is 0 at the first quiescence ply and falls by
// one per ply. *best_move_out receives the last move that raised the best
// score (as made, captured-piece bits included), or 0. The board is returned
// unchanged.
int Quiesce(board_t *board, searchdata_t *searchdata, searchstats_t *searchstats, uint8_t ply, int alpha,
            int beta, int depth, int *best_move_out);
