// Pinned pieces: against the own king (check evasions) and against more
// valuable or undefended pieces (evaluation).
#include <gtest/gtest.h>

#include "../board/genmove_test_util.h"
#include "board/attack.h"
#include "board/magic.h"
#include "board/pin.h"

using namespace genmove_test;

namespace {

TEST(PinnedOnKing, Table) {
  struct case_t {
    const char *fen;
    int sq, side, pinned;
  };
  const case_t cases[] = {
      {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, white, 1},    // rook on the file
      {"4b1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, white, 0},    // a bishop does not pin on a file
      {"6k1/8/8/b7/8/8/3N4/4K3 w - - 0 1", D2, white, 1},     // bishop on the diagonal
      {"6k1/8/8/r7/8/8/3N4/4K3 w - - 0 1", D2, white, 0},     // a rook does not pin on a diagonal
      {"6k1/8/8/q7/8/8/3N4/4K3 w - - 0 1", D2, white, 1},     // a queen pins on either
      {"4q1k1/8/8/8/4P3/8/4N3/4K3 w - - 0 1", E2, white, 0},  // another piece beyond
      {"4q1k1/8/8/8/8/8/4N3/3NK3 w - - 0 1", D1, white, 0},   // not on the queen's line
      {"4q1k1/8/8/8/8/4N3/4N3/4K3 w - - 0 1", E3, white, 0},  // a piece between king and piece
      {"4R1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, white, 0},    // own rook beyond
      {"4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1", E7, black, 1},     // black pinned
      {"4k3/8/2n5/8/8/8/8/4QK2 b - - 0 1", C6, black, 0},     // not on a line with the king
  };
  for (const case_t &c : cases) {
    board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(PinnedOnKing(&board, c.sq, c.side), c.pinned) << c.fen;
  }
}

// PinnedOnKing agrees with taking the piece off the board and asking whether
// an enemy slider then attacks the king along the line through its square.
TEST(PinnedOnKing, AgreesWithRemovingThePiece) {
  int pins = 0;
  for (const board_t &b : WacAndPlayouts(20, 31)) {
    for (int side = white; side <= black; side++) {
      const int k = b.king[side];
      for (BitBoard own = b.friends[side] & ~b.b[side][king]; own; own &= own - 1) {
        const int sq = 63 - __builtin_ctzll(own);
        const BitBoard occ = b.blocker & ~bitboards.BitPosArray[sq];
        const BitBoard *e = b.b[side ^ 1];
        BitBoard attackers = (MagicBishopAttack(k, occ) & (e[bishop] | e[queen])) |
                             (MagicRookAttack(k, occ) & (e[rook] | e[queen]));
        // Pinned when a slider now sees the king through the piece's square.
        int expected = 0;
        for (; attackers; attackers &= attackers - 1) {
          const int a = 63 - __builtin_ctzll(attackers);
          if (bitboards.FromToRay[k][a] & bitboards.BitPosArray[sq]) expected = 1;
        }
        EXPECT_EQ(PinnedOnKing(&b, sq, side), expected);
        pins += expected;
      }
    }
  }
  EXPECT_GT(pins, 100);
}

TEST(PinsFind, AgainstUndefendedPiecesAndTheQueen) {
  BoardTestTables();
  struct case_t {
    const char *fen;
    BitBoard pinned;
  };
  const case_t cases[] = {
      // A knight between an enemy rook and its own undefended bishop is pinned...
      {"4k3/8/8/8/r1N1B3/8/8/6K1 w - - 0 1", bitboards.BitPosArray[C4]},
      // ...not when the bishop is defended...
      {"4k3/8/8/8/r1N1B3/5P2/8/6K1 w - - 0 1", 0},
      // ...and between the rook and its own queen it is pinned either way.
      {"4k3/8/8/8/r1N1Q3/5P2/8/6K1 w - - 0 1", bitboards.BitPosArray[C4]},
      // Pins against the king count for both colours; pawns are never targets.
      {"4k3/4n3/8/8/1b6/2P5/3P4/4RK2 b - - 0 1", bitboards.BitPosArray[E7]},
      {"4k3/8/8/8/r1N1P3/8/8/6K1 w - - 0 1", 0},
  };
  for (const case_t &c : cases) {
    board_t board = BoardTestFen(c.fen);
    attack_t attack;
    AttackGen(&board, &attack);
    EXPECT_EQ(PinsFind(&board, &attack), c.pinned) << c.fen;
  }
}

}  // namespace
