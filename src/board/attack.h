#pragma once

// Attack queries: is a square attacked, which pieces attack it, what a piece
// attacks. All use the board's occupancy (blocker) and allocate nothing.

#include "board/bitboard.h"
#include "board/board.h"

// b[c][kind]: every square attacked by c's pieces of that kind (kinds 1-6);
// b[c][0]: the union over all kinds.
struct attack_t {
  BitBoard b[2][7];
};

// Whether a piece of kind on from attacks to (pawn captures of colour side).
int AttackSq(const board_t *board, int kind, int from, int to, int side);
// Whether side attacks sq. The cheap non-sliding attackers are tried first.
int AttackToSq(const board_t *board, int sq, int side);
// Whether side attacks any square of set.
int AttackToRegion(const board_t *board, BitBoard set, int side);
// All pieces of side that attack sq.
BitBoard AttackToSqBitBoard(const board_t *board, int sq, int side);
// The same, also counting sliders that attack sq through other sliders of
// their line type (and bishops behind side's own attacking pawns).
BitBoard AttackXToSqBitBoard(const board_t *board, int sq, int side);
// The squares attacked by the piece on sq; a pawn attacks as a pawn of side.
BitBoard AttackFromSqBitBoard(const board_t *board, int sq, int side);
// The same, seeing through side's own sliders of the same line type.
BitBoard AttackXFromSqBitBoard(const board_t *board, int sq, int side);

// Fills attack for both colours.
void AttackGen(const board_t *board, attack_t *attack);
// 1 when all 14 sets are equal, else 0.
int AttackIsEqual(const attack_t *attack1, const attack_t *attack2);
// 0 when attack equals a fresh AttackGen of the board, else 1.
int AttackValidate(const board_t *board, const attack_t *attack);
