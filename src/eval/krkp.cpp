// Rook against pawn.
#include "eval/krkp.h"

#include "board/bitboard.h"
#include "board/board.h"

namespace {

// Scale of the rook side's advantage, in sixteenths, by how far the pawn has
// come plus how far the rook side's king is from it.
constexpr int multiplier[16] = {16, 16, 16, 15, 14, 13, 12, 10, 8, 6, 4, 2, 2, 2, 2, 2};

bool HasOnly(const board_t *board, int side, int kind) {
  BitBoard pieces = board->b[side][kind];
  return nbits(pieces) == 1 && board->friends[side] == (pieces | board->b[side][king]);
}

}  // namespace

int ScoreKRKP(const board_t *board, int *flags) {
  *flags = EG_NONE;
  int winner;
  if (HasOnly(board, white, rook) && HasOnly(board, black, pawn))
    winner = white;
  else if (HasOnly(board, black, rook) && HasOnly(board, white, pawn))
    winner = black;
  else
    return 0;
  int p = leadz(board->b[winner ^ 1][pawn]);
  int advanced = winner == black ? p >> 3 : 7 - (p >> 3);
  int a = advanced + distance[board->king[winner]][p];
  if (a > 15) a = 15;
  *flags = EG_SCALE;
  return multiplier[a];
}
