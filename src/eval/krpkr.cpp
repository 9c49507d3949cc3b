// Rook and pawn against rook.
#include "eval/krpkr.h"

#include "board/bitboard.h"
#include "board/board.h"

namespace {

// Scale by the defending king's taxicab distance from the queening square, in sixteenths.
constexpr int multiplier[16] = {0, 1, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
// How near (files off plus pawn rank) the defending king must be, by pawn file.
constexpr int rule_off[8] = {8, 6, 5, 5, 5, 5, 6, 8};

// Exactly king, one rook and, when pawn_too, one pawn.
bool HasRookAndPawn(const board_t *board, int side, bool pawn_too) {
  BitBoard rooks = board->b[side][rook];
  BitBoard pawns = board->b[side][pawn];
  if (nbits(rooks) != 1 || nbits(pawns) != (pawn_too ? 1 : 0)) return false;
  return board->friends[side] == (rooks | pawns | board->b[side][king]);
}

}  // namespace

int ScoreKRPKR(const board_t *board, int *flags) {
  *flags = EG_NONE;
  int winner;
  if (HasRookAndPawn(board, white, true) && HasRookAndPawn(board, black, false))
    winner = white;
  else if (HasRookAndPawn(board, black, true) && HasRookAndPawn(board, white, false))
    winner = black;
  else
    return 0;
  int p = leadz(board->b[winner][pawn]);
  int lk = board->king[winner ^ 1];
  // The defending king blocks the pawn's path: a book draw.
  if (bitboards.Front[winner][p] & bitboards.BitPosArray[lk]) {
    *flags = EG_EXACT;
    return 0;
  }
  int f = p & 7;
  int r = winner == white ? p >> 3 : 7 - (p >> 3);
  int kr = winner == white ? lk >> 3 : 7 - (lk >> 3);
  int kf = lk & 7;
  int df = kf > f ? kf - f : f - kf;
  int promo = winner == white ? 56 + f : f;
  // The defending king near the queening path: the nearer, the more drawish.
  if (df + r <= rule_off[f] && kr >= r - 1) {
    *flags = EG_SCALE;
    return multiplier[taxicab[lk][promo]];
  }
  if (f == A_FILE || f == H_FILE) {
    *flags = EG_SCALE;
    return 8;
  }
  return 0;
}
