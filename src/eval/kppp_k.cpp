// Two or more pawns against a bare king.
#include "eval/kppp_k.h"

#include <bit>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/weights.h"
#include "eval/kpk.h"

namespace {

inline int HighestSquare(BitBoard b) { return 63 - std::countr_zero(b); }

}  // namespace

int ScoreKPPP_K(const board_t *board, int *flags) {
  *flags = EG_NONE;
  int winner;
  if (board->material[black] == 0 && board->pmaterial[white] == 0 && nbits(board->b[white][pawn]) >= 2)
    winner = white;
  else if (board->material[white] == 0 && board->pmaterial[black] == 0 && nbits(board->b[black][pawn]) >= 2)
    winner = black;
  else
    return 0;
  BitBoard pawns = board->b[winner][pawn];
  // Rotate a Black winner so that it plays up the board as White.
  auto norm = [winner](int sq) { return winner == white ? sq : 63 - sq; };
  int lead = norm(winner == white ? HighestSquare(pawns) : leadz(pawns));
  int rear = norm(winner == white ? leadz(pawns) : HighestSquare(pawns));
  int stm = board->side ^ winner;  // 0: the winner is to move
  int win = evals.ValueQ - 50 + (lead >> 3);
  if (stm) win = -win;

  int file = lead & 7;
  // Pawns on two files: the lone king cannot stop both.
  if (pawns & ~bitboards.FileBit[winner == white ? file : 7 - file]) {
    *flags = EG_EXACT;
    return win;
  }
  int wk = norm(board->king[winner]);
  int bk = norm(board->king[winner ^ 1]);
  // Extra rook pawns behind the first do not help: the pawn bitbase decides.
  if (file == A_FILE || file == H_FILE) {
    *flags = EG_EXACT;
    return KPK_raw(wk, bk, lead, stm) ? win : 0;
  }
  // Doubled pawns on the sixth and fifth: the known blockades hold the draw.
  if ((lead >> 3) == 5 && (rear >> 3) == 4) {
    bool draw = bk == lead + 8 || (bk == lead + 16 && stm == 1) ||
                (bk == lead + 15 && wk == lead - 1 && stm == 0) || (bk == lead + 17 && wk == lead + 1 && stm == 0);
    if (draw) {
      *flags = EG_EXACT;
      return 0;
    }
  }
  return 0;
}
