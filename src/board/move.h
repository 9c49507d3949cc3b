#pragma once
// The move word and making and unmaking moves.
//
// A move is one 32-bit integer:
//   bits 0-5   to-square            bits 6-11  from-square
//   bits 12-14 promotion kind (2 knight ... 5 queen, 0 none)
//   bits 15-17 captured kind (1 pawn ... 5 queen), written when the move is made
//   bit 20 NULLMOVE, bit 21 CASTLING, bit 22 ENPASSANT; every other bit is 0.
// The word 0 is "no move". A castling move runs from the king's square to its
// destination (g1/c1, g8/c8); the rook's squares come from the board. The
// to-square's file bit (value 4) tells the wing: set for the king side.
#include "board/board.h"
#include "board/hash.h"

inline constexpr int PROMOTION_MASK = 0x7000;
inline constexpr int CAPTURE_MASK = 0x38000;
inline constexpr int NULLMOVE = 0x100000;
inline constexpr int CASTLING = 0x200000;
inline constexpr int ENPASSANT = 0x400000;
// Two words denote the same move when they agree under this mask (the
// captured-piece bits only exist after the move was made).
inline constexpr int MOVEMASK = 0x607fff;

// Written into undo_t::stack when the move wrote no key-stack slot.
inline constexpr HashType STACK_EMPTY = 0xdeafbeefdeadbeefULL;

constexpr int MoveTo(int move) { return move & 0x3f; }
constexpr int MoveFrom(int move) { return (move >> 6) & 0x3f; }
constexpr int MovePromotion(int move) { return (move >> 12) & 7; }
constexpr int MoveCaptured(int move) { return (move >> 15) & 7; }
// A move word from its squares, promotion kind and flags.
constexpr int MoveWord(int from, int to, int promotion = 0, int flags = 0) {
  return to | (from << 6) | (promotion << 12) | flags;
}

// What MoveMakeS saves so that MoveUnMakeS can restore the position exactly.
struct undo_t {
  int move;            // the move as made, captured-piece bits included
  short epsq;          // ep before the move
  short bflag;         // castling rights before the move
  int Game50;          // Game50 before the move
  HashType hashkey;    // HashKey before the move
  HashType phashkey;   // PawnHashKey before the move
  int mvboard;         // Mvboard[to] before the move
  HashType stack;      // previous content of the key-stack slot written, or STACK_EMPTY
  int phase;           // phase before the move
  int in_check;        // in_check before the move
  int xin_check;       // xin_check before the move
};

// The part of making a move that a null move shares: saves the state fields
// into undo (all but move and mvboard), puts the key of the position being left
// on the repetition stack and counts the ply. Call before HashKey changes.
inline void PlyStateSave(board_t *board, undo_t *undo) {
  undo->bflag = board->flag;
  undo->phase = board->phase;
  undo->epsq = board->ep;
  undo->Game50 = board->Game50;
  undo->phashkey = board->PawnHashKey;
  undo->hashkey = board->HashKey;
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
}

// Undoes PlyStateSave: restores the state fields, takes the ply back and gives
// the key-stack slot its old content.
inline void PlyStateRestore(board_t *board, const undo_t *undo) {
  board->phase = undo->phase;
  board->ep = undo->epsq;
  board->flag = undo->bflag;
  board->HashKey = undo->hashkey;
  board->PawnHashKey = undo->phashkey;
  board->in_check = undo->in_check;
  board->xin_check = undo->xin_check;
  board->Game50 = undo->Game50;
  board->GameCnt -= 1;
  if (undo->stack != STACK_EMPTY) {
    const int slot = board->GameCnt - board->Game50;
    if (slot >= 0 && slot < KEYSTACK_SIZE) board->stack[slot] = undo->stack;
  }
}

// Makes a pseudo-legal move. Writes the captured kind into bits 15-17 of *move
// (1 for en passant) and the completed word into undo->move. A move that leaves
// the mover's king attacked is made all the same: board->xin_check is then 1
// and the caller must take it back. A promotion, en passant or castling flag
// that the moving piece cannot carry is dropped from the word.
void MoveMakeS(board_t *board, int *move, undo_t *undo);
// Takes back the move recorded in undo; the board must be as MoveMakeS left it.
void MoveUnMakeS(board_t *board, const undo_t *undo);
// Makes a move for good (game moves, replaying lines).
void MoveMake(board_t *board, int move);
