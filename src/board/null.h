#pragma once
// The null move: the side to move passes.
#include "board/board.h"
#include "board/move.h"

// Passes the turn; only flag, ep, HashKey, side, GameCnt and one key-stack slot
// change. The search passes only when the side to move is not in check.
void NullMoveMakeS(board_t *board, undo_t *undo);
// Takes the null move back.
void NullMoveUnMakeS(board_t *board, const undo_t *undo);
// Passes the turn for good.
void NullMoveMake(board_t *board);
