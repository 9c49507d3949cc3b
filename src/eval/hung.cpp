#include "eval/hung.h"

BitBoard HungGen(const board_t *board, const attack_t *attack, int side) {
  const int xside = side ^ 1;
  const BitBoard *enemy = attack->b[xside];
  const BitBoard defended = attack->b[side][0];
  const BitBoard *own = board->b[side];

  // A minor piece attacked by a pawn is lost whatever defends it.
  BitBoard hung = (own[knight] | own[bishop]) & enemy[pawn];
  // Anything attacked and not defended.
  hung |= (own[knight] | own[bishop] | own[rook] | own[queen]) & enemy[0] & ~defended;
  // Heavy pieces attacked by a lighter one.
  hung |= own[rook] & (enemy[pawn] | enemy[knight] | enemy[bishop]);
  hung |= own[queen] & (enemy[pawn] | enemy[knight] | enemy[bishop] | enemy[rook]);
  return hung;
}
