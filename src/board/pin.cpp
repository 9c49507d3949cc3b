#include "board/pin.h"

#include <bit>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"

namespace {

// The nearest occupied square of set as seen from sq along ray d.
int NearestOnRay(BitBoard set, int d) {
  // Rays 0, 1, 4 and 5 run towards lower squares: the nearest is the highest square.
  const bool downwards = d == 0 || d == 1 || d == 4 || d == 5;
  return downwards ? 63 - std::countr_zero(set) : leadz(set);
}

// Adds to pinned the pieces of colour o standing alone between c's pieces of
// kind and a target on the same line.
void PinsOfKind(const board_t *board, int c, int kind, BitBoard targets, BitBoard *pinned) {
  const int o = c ^ 1;
  for (BitBoard pieces = board->b[c][kind]; pieces; pieces &= bitboards.NotBitPosArray[leadz(pieces)]) {
    const int s = leadz(pieces);
    for (BitBoard t = targets & bitboards.MoveArray[kind][s]; t; t &= bitboards.NotBitPosArray[leadz(t)]) {
      const int target = leadz(t);
      const BitBoard between = bitboards.FromToRay[target][s] & bitboards.NotBitPosArray[s] & board->blocker;
      if (between && nbits(between) == 1 && (between & board->friends[o])) *pinned |= between;
    }
  }
}

}  // namespace

int PinnedOnKing(const board_t *board, int sq, int side) {
  const int k = board->king[side] & 63;
  const int d = directions[k][sq & 63];
  if (d < 0) return 0;
  // Something between the king and the piece: the piece is shielded.
  if (bitboards.FromToRay[k][sq] & bitboards.NotBitPosArray[sq] & board->blocker) return 0;
  const BitBoard beyond = bitboards.Ray[k][d] & board->blocker & ~bitboards.FromToRay[k][sq];
  if (!beyond) return 0;
  const int p = NearestOnRay(beyond, d);
  const int xside = side ^ 1;
  if (!(board->friends[xside] & bitboards.BitPosArray[p])) return 0;
  const int kind = board->cboard[p];
  if (kind == queen) return 1;
  if (kind == bishop && d <= 3) return 1;
  if (kind == rook && d >= 4) return 1;
  return 0;
}

BitBoard PinsFind(const board_t *board, const attack_t *attack) {
  BitBoard pinned = 0;
  for (int c = white; c <= black; ++c) {
    const int o = c ^ 1;
    const BitBoard *e = board->b[o];
    const BitBoard undefended = ~attack->b[o][0];
    const BitBoard minors = (e[knight] | e[bishop]) & undefended;
    PinsOfKind(board, c, bishop, e[rook] | e[queen] | e[king] | minors, &pinned);
    PinsOfKind(board, c, rook, e[queen] | e[king] | minors | (e[rook] & undefended), &pinned);
    PinsOfKind(board, c, queen, e[king] | minors | ((e[rook] | e[queen]) & undefended), &pinned);
  }
  return pinned;
}
