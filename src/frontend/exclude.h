#pragma once
// Root moves left out of the analysis: xboard's "exclude MOVE", "include
// MOVE", "exclude all" and "include all". The list belongs to the position it
// was made in and lapses as soon as another position is analysed.
#include "board/board.h"
#include "board/movelist.h"

struct exclude_t {
  HashType key;      // the position the list belongs to
  int gamecnt;       // and its ply, so that a repeated position starts afresh
  movelist_t moves;  // the moves left out
};

// No move left out.
void ExcludeClear(exclude_t *exclude);
// Applies "exclude"/"include" (include nonzero) with its argument, a move or
// "all", in the position of board. 0 when the argument is no legal move.
int ExcludeChange(exclude_t *exclude, const board_t *board, int include, const char *arg);
// The root moves to analyse in board: its legal moves without those left
// out. Returns the number left out (0: every move is analysed).
int ExcludeRootMoves(exclude_t *exclude, const board_t *board, movelist_t *roots);
