/*
 * Answers attack questions from the piece sets of a board, which it never changes. Knights, kings
 * and pawns are looked up in MoveArray, sliders through the magic lookups with an occupancy, so
 * BitBoardInit must have run. Attackers of a square are found backwards: what a piece would reach
 * from that square is where such a piece attacks it from. The X variants use the same lookups with
 * some pieces taken out of the occupancy, and AttackGen builds whole sets per colour and kind.
 */
#include "board/attack.h"

#include "board/magic.h"

namespace {

// Union of MoveArray[kind] over the squares of set.
BitBoard StepAttacks(BitBoard set, int kind) {
  BitBoard b = 0;
  while (set) {
    const int sq = leadz(set);
    // Clearing the square just handled is what ends the loop; an empty set never enters it and
    // yields 0.
    set &= bitboards.NotBitPosArray[sq];
    b |= bitboards.MoveArray[kind][sq];
  }
  return b;
}

template <int kind>
BitBoard SliderAttacks(BitBoard set, BitBoard occ) {
  BitBoard b = 0;
  while (set) {
    const int sq = leadz(set);
    set &= bitboards.NotBitPosArray[sq];
    if constexpr (kind == bishop)
      b |= MagicBishopAttack(sq, occ);
    else if constexpr (kind == rook)
      b |= MagicRookAttack(sq, occ);
    else
      b |= MagicQueenAttack(sq, occ);
  }
  return b;
}

// Squares attacked by the pawns of colour c. White captures towards a higher
// square (+7 towards the a-file, +9 towards the h-file), which is a right shift.
template <int c>
BitBoard PawnAttacks(BitBoard pawns) {
  // Without the masks a capture would wrap round the board edge: a2 is 8, and 8 + 7 = 15 is h2.
  const BitBoard not_a = ~bitboards.FileBit[0], not_h = ~bitboards.FileBit[7];
  if constexpr (c == white)
    return ((pawns & not_a) >> 7) | ((pawns & not_h) >> 9);
  else
    return ((pawns & not_a) << 9) | ((pawns & not_h) << 7);
}

template <int c>
void AttackGenSide(const board_t *board, attack_t *attack) {
  const BitBoard occ = board->blocker;
  BitBoard *a = attack->b[c];
  a[pawn] = PawnAttacks<c>(board->b[c][pawn]);
  a[knight] = StepAttacks(board->b[c][knight], knight);
  a[bishop] = SliderAttacks<bishop>(board->b[c][bishop], occ);
  a[rook] = SliderAttacks<rook>(board->b[c][rook], occ);
  a[queen] = SliderAttacks<queen>(board->b[c][queen], occ);
  a[king] = StepAttacks(board->b[c][king], king);
  // Has to follow the six assignments above. Squares held by c's own pieces are included, so the
  // sets also show what is defended.
  a[0] = a[pawn] | a[knight] | a[bishop] | a[rook] | a[queen] | a[king];
}

}  // namespace

// Nothing checks that such a piece stands on from; the board supplies only the occupancy, so
// hypothetical placements can be asked about. side matters for pawns alone.
int AttackSq(const board_t *board, int kind, int from, int to, int side) {
  BitBoard set;
  switch (kind) {
    case pawn: set = bitboards.MoveArray[ptype[side]][from]; break;
    case knight:
    case king: set = bitboards.MoveArray[kind][from]; break;
    case bishop: set = MagicBishopAttack(from, board->blocker); break;
    case rook: set = MagicRookAttack(from, board->blocker); break;
    case queen: set = MagicQueenAttack(from, board->blocker); break;
    default: return 0;
  }
  // The comparison is needed: the mask has 64 bits, and converting it straight to int would lose
  // half of the squares.
  return (set & bitboards.BitPosArray[to]) != 0;
}

int AttackToSq(const board_t *board, int sq, int side) {
  const BitBoard *b = board->b[side];
  if (b[knight] & bitboards.MoveArray[knight][sq]) return 1;
  if (b[king] & bitboards.MoveArray[king][sq]) return 1;
  // A pawn of side attacks sq from where a pawn of the other colour on sq would capture.
  if (b[pawn] & bitboards.MoveArray[ptype[side ^ 1]][sq]) return 1;
  const BitBoard diag = b[bishop] | b[queen];
  // The empty-board set is a cheap filter: with no bishop or queen on a diagonal of sq, the
  // occupancy lookup is skipped.
  if ((diag & bitboards.MoveArray[bishop][sq]) && (diag & MagicBishopAttack(sq, board->blocker))) return 1;
  const BitBoard line = b[rook] | b[queen];
  if ((line & bitboards.MoveArray[rook][sq]) && (line & MagicRookAttack(sq, board->blocker))) return 1;
  return 0;
}

int AttackToRegion(const board_t *board, BitBoard set, int side) {
  while (set) {
    const int sq = leadz(set);
    if (AttackToSq(board, sq, side)) return 1;
    set &= bitboards.NotBitPosArray[sq];
  }
  return 0;
}

// What stands on sq is not looked at: if it is a piece of side, the result is its defenders.
// Pinned attackers count like any other.
BitBoard AttackToSqBitBoard(const board_t *board, int sq, int side) {
  const BitBoard *b = board->b[side];
  return (b[knight] & bitboards.MoveArray[knight][sq]) | (b[king] & bitboards.MoveArray[king][sq]) |
         (b[pawn] & bitboards.MoveArray[ptype[side ^ 1]][sq]) |
         ((b[bishop] | b[queen]) & MagicBishopAttack(sq, board->blocker)) |
         ((b[rook] | b[queen]) & MagicRookAttack(sq, board->blocker));
}

BitBoard AttackXToSqBitBoard(const board_t *board, int sq, int side) {
  const BitBoard *b = board->b[side];
  const BitBoard pawns = b[pawn] & bitboards.MoveArray[ptype[side ^ 1]][sq];
  BitBoard result = (b[knight] & bitboards.MoveArray[knight][sq]) |
                    (b[king] & bitboards.MoveArray[king][sq]) | pawns;
  // A slider counts when everything between it and sq is a slider of the same
  // line type (of either colour): those would capture first and clear the way.
  // On the diagonals side's own attacking pawns clear the way too.
  const BitBoard diag = board->b[white][bishop] | board->b[white][queen] | board->b[black][bishop] |
                        board->b[black][queen];
  // With white rooks on e1 and e2 and e3-e7 empty, both rooks leave the occupancy, so the lookup
  // from e8 runs down to e1 and both count. A knight on e2 would stay and hide the rook on e1.
  const BitBoard line = board->b[white][rook] | board->b[white][queen] | board->b[black][rook] |
                        board->b[black][queen];
  // With a white pawn on d4, a bishop on c3 and sq e5, the pawn attacks e5 and leaves the
  // occupancy, so the bishop behind it is found.
  result |= (b[bishop] | b[queen]) & MagicBishopAttack(sq, board->blocker & ~(diag | pawns));
  result |= (b[rook] | b[queen]) & MagicRookAttack(sq, board->blocker & ~line);
  return result;
}

BitBoard AttackFromSqBitBoard(const board_t *board, int sq, int side) {
  switch (board->cboard[sq]) {
    case pawn: return bitboards.MoveArray[ptype[side]][sq];
    case knight: return bitboards.MoveArray[knight][sq];
    case king: return bitboards.MoveArray[king][sq];
    case bishop: return MagicBishopAttack(sq, board->blocker);
    case rook: return MagicRookAttack(sq, board->blocker);
    case queen: return MagicQueenAttack(sq, board->blocker);
    default: return 0;
  }
}

BitBoard AttackXFromSqBitBoard(const board_t *board, int sq, int side) {
  const BitBoard *b = board->b[side];
  // Only side's sliders become transparent; those of the other colour still block, unlike in
  // AttackXToSqBitBoard.
  const BitBoard diag_occ = board->blocker & ~(b[bishop] | b[queen]);
  const BitBoard line_occ = board->blocker & ~(b[rook] | b[queen]);
  switch (board->cboard[sq]) {
    case bishop: return MagicBishopAttack(sq, diag_occ);
    case rook: return MagicRookAttack(sq, line_occ);
    // MagicQueenAttack takes a single occupancy, but diagonals and lines see through different
    // pieces here, hence two lookups.
    case queen: return MagicBishopAttack(sq, diag_occ) | MagicRookAttack(sq, line_occ);
    default: return AttackFromSqBitBoard(board, sq, side);
  }
}

void AttackGen(const board_t *board, attack_t *attack) {
  AttackGenSide<white>(board, attack);
  AttackGenSide<black>(board, attack);
}

int AttackIsEqual(const attack_t *attack1, const attack_t *attack2) {
  for (int c = 0; c < 2; ++c)
    for (int kind = 0; kind < 7; ++kind)
      if (attack1->b[c][kind] != attack2->b[c][kind]) return 0;
  return 1;
}

int AttackValidate(const board_t *board, const attack_t *attack) {
  // No initial value is needed, since AttackGen assigns all 14 sets.
  attack_t fresh;
  AttackGen(board, &fresh);
  return AttackIsEqual(attack, &fresh) ? 0 : 1;
}
