/*
 * Keeps a list of moves tied to one position and filters the legal root moves through it.
 * ExcludeChange and ExcludeRootMoves both call Follow first, so a list from another position is
 * emptied before it is edited or read.
 */
#include "frontend/exclude.h"

#include <cstring>

#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"

namespace {

// Drops a list made in another position.
void Follow(exclude_t *exclude, const board_t *board) {
  if (exclude->key == board->HashKey && exclude->gamecnt == board->GameCnt) return;
  ExcludeClear(exclude);
  exclude->key = board->HashKey;
  exclude->gamecnt = board->GameCnt;
}

void Remove(movelist_t *list, int move) {
  for (int i = 0; i < list->gencnt; i++)
    if ((list->moves[i].move & MOVEMASK) == (move & MOVEMASK)) {
      // The last entry fills the gap, so the list's order is not kept.
      list->moves[i] = list->moves[--list->gencnt];
      return;
    }
}

}  // namespace

void ExcludeClear(exclude_t *exclude) {
  exclude->key = 0;
  exclude->gamecnt = -1;
  MoveListInit(&exclude->moves);
}

int ExcludeChange(exclude_t *exclude, const board_t *board, int include, const char *arg) {
  Follow(exclude, board);
  if (strcmp(arg, "all") == 0) {
    if (include)
      MoveListInit(&exclude->moves);
    else
      GenMoves(board, &exclude->moves);
    return 1;
  }
  int move = 0;
  if (!MoveFromString(board, &move, arg)) return 0;
  // Removing first serves both cases: an include is then done, and a repeated exclude cannot store
  // the move twice.
  Remove(&exclude->moves, move);
  if (!include) {
    exclude->moves.moves[exclude->moves.gencnt].move = move;
    exclude->moves.moves[exclude->moves.gencnt].score = 0;
    exclude->moves.gencnt++;
  }
  return 1;
}

int ExcludeRootMoves(exclude_t *exclude, const board_t *board, movelist_t *roots) {
  Follow(exclude, board);
  GenMoves(board, roots);
  int left_out = 0;
  for (int i = 0; i < roots->gencnt;) {
    if (MoveListContains(&exclude->moves, roots->moves[i].move)) {
      // The last root move drops into slot i, so i stays put and that move is tested next.
      roots->moves[i] = roots->moves[--roots->gencnt];
      left_out++;
    } else {
      i++;
    }
  }
  return left_out;
}
