#include "board/null.h"

#include "board/hash.h"

void NullMoveMakeS(board_t *board, undo_t *undo) {
  undo->move = NULLMOVE;
  undo->mvboard = 0;
  PlyStateSave(board, undo);
  if (board->ep >= 0) board->HashKey ^= ephash[board->ep];
  board->ep = -1;
  board->HashKey ^= Sidehash;
  board->side ^= 1;
  // Nothing moved, so the check flags simply change places (both are 0 when
  // the side that passes is not in check).
  const int in_check = board->in_check;
  board->in_check = board->xin_check;
  board->xin_check = in_check;
}

void NullMoveUnMakeS(board_t *board, const undo_t *undo) {
  board->side ^= 1;
  PlyStateRestore(board, undo);
}

void NullMoveMake(board_t *board) {
  undo_t undo;
  NullMoveMakeS(board, &undo);
}
