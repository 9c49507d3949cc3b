#include "board/null.h"

#include "board/hash.h"

void NullMoveMakeS(board_t *board, undo_t *undo) {
  undo->move = NULLMOVE;
  undo->bflag = board->flag;
  undo->epsq = board->ep;
  undo->hashkey = board->HashKey;
  undo->Game50 = board->Game50;
  undo->phashkey = board->PawnHashKey;
  undo->mvboard = 0;
  undo->phase = board->phase;
  undo->in_check = board->in_check;
  undo->xin_check = board->xin_check;

  const int slot = board->GameCnt - board->Game50;
  if (slot < 0 || slot >= KEYSTACK_SIZE) {
    undo->stack = STACK_EMPTY;
  } else {
    undo->stack = board->stack[slot];
    board->stack[slot] = board->HashKey;
  }
  board->GameCnt += 1;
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
  board->ep = undo->epsq;
  board->flag = undo->bflag;
  board->HashKey = undo->hashkey;
  board->in_check = undo->in_check;
  board->xin_check = undo->xin_check;
  board->GameCnt -= 1;
  if (undo->stack != STACK_EMPTY) {
    const int slot = board->GameCnt - board->Game50;
    if (slot >= 0 && slot < KEYSTACK_SIZE) board->stack[slot] = undo->stack;
  }
}

void NullMoveMake(board_t *board) {
  undo_t undo;
  NullMoveMakeS(board, &undo);
}
