// King and pawn against king: scorer and three-piece set-up. The bitbase
// itself is generated at build time (tools/gen_bitbases.cpp).
#include "eval/kpk.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "eval/weights.h"
#include "board/material.h"

namespace {

// Square seen from the winner: Black's pieces are rotated by 180 degrees so
// that the winner always plays up the board as White.
inline int Normalise(int sq, int winner) { return winner == white ? sq : 63 - sq; }

}  // namespace

int ScoreKPK(const board_t *board, int *flags) {
  BitBoard pawns = board->b[white][pawn] | board->b[black][pawn];
  if (board->material[white] + board->material[black] != evals.ValueP || nbits(pawns) != 1) {
    *flags = EG_NONE;
    return 0;
  }
  *flags = EG_EXACT;
  int winner = board->b[white][pawn] ? white : black;
  int wk = Normalise(board->king[winner], winner);
  int bk = Normalise(board->king[winner ^ 1], winner);
  int wp = Normalise(leadz(pawns), winner);
  int stm = board->side ^ winner;  // 0: the winner is to move
  if (!KPK_raw(wk, bk, wp, stm)) return 0;
  // A won pawn ending is worth nearly a queen; the further the pawn, the closer the win.
  int score = evals.ValueQ - 100 + (wp >> 3);
  return stm == 0 ? score : -score;
}

void BoardFromPieces(board_t *board, int side, int wk, int bk, int wp) {
  BoardInit(board);
  BoardPut(board, king, white, wk);
  BoardPut(board, king, black, bk);
  if (wp >= 0) BoardPut(board, (wp >> 3) == 7 ? rook : pawn, white, wp);
  board->side = static_cast<short>(side);
  board->GameCnt = side;
  board->Game50 = side;
  BoardUpdateMaterial(board);
  BoardUpdatePST(board);
  BoardUpdateHashKey(board);
  board->phase = Material[board->material_index].phase;
  board->in_check = AttackToSq(board, board->king[side], side ^ 1);
  board->xin_check = AttackToSq(board, board->king[side ^ 1], side);
}

void BoardToPieces(const board_t *board, int *wk, int *bk, int *wp) {
  *wk = board->king[white];
  *bk = board->king[black];
  BitBoard others = board->friends[white] & ~board->b[white][king];
  *wp = others ? leadz(others) : -1;
}
