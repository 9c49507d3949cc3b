// Pawn endings with unequal pawn counts.
#include "eval/kppp_kpp_.h"

#include <bit>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/kpk.h"

int ScoreKPPP_KPP_(const board_t *board, int *flags) {
  *flags = EG_NONE;
  if (board->pmaterial[white] != 0 || board->pmaterial[black] != 0) return 0;
  int nw = nbits(board->b[white][pawn]);
  int nb = nbits(board->b[black][pawn]);
  if (nw == nb) return 0;
  int winner = nw > nb ? white : black;
  BitBoard pawns = board->b[winner][pawn];
  // Only pawns all on one rook file are known.
  if ((pawns & ~bitboards.FileBit[A_FILE]) && (pawns & ~bitboards.FileBit[H_FILE])) return 0;
  auto norm = [winner](int sq) { return winner == white ? sq : 63 - sq; };
  int lead = norm(winner == white ? 63 - std::countr_zero(pawns) : leadz(pawns));
  int wk = norm(board->king[winner]);
  int bk = norm(board->king[winner ^ 1]);
  int stm = board->side ^ winner;  // 0: the winner is to move
  // A rook pawn the defending king can stop: the extra pawns do not make it
  // more than a draw. When the bitbase says the pawn wins, the defender's own
  // pawns may still change that, so nothing is claimed.
  if (KPK_raw(wk, bk, lead, stm)) return 0;
  *flags = stm == 0 ? EG_UPPER : EG_LOWER;
  return 0;
}
