#include "board/attack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/magic.h"

namespace {

BitBoard Sq(int sq) { return BitBoard{1} << (63 - sq); }

// Sets up the pieces of a FEN placement field; only the fields the attack
// queries read are filled, so these tests do not depend on FEN parsing.
board_t Place(const char *placement) {
  board_t board;
  std::memset(&board, 0, sizeof board);
  int rank = 7, file = 0;
  for (const char *p = placement; *p && *p != ' '; ++p) {
    if (*p == '/') {
      --rank;
      file = 0;
    } else if (std::isdigit(static_cast<unsigned char>(*p))) {
      file += *p - '0';
    } else {
      const int colour = std::islower(static_cast<unsigned char>(*p)) ? black : white;
      const int kind = static_cast<int>(std::strchr(lnotation, std::tolower(*p)) - lnotation);
      const int sq = 8 * rank + file++;
      board.b[colour][kind] |= Sq(sq);
      board.friends[colour] |= Sq(sq);
      board.cboard[sq] = kind;
    }
  }
  board.blocker = board.friends[white] | board.friends[black];
  return board;
}

// Attackers by brute force: every piece of side whose own attack set holds sq.
BitBoard SlowAttackers(const board_t &board, int sq, int side) {
  BitBoard result = 0;
  for (int from = 0; from < 64; ++from) {
    if (!(board.friends[side] & Sq(from))) continue;
    const int kind = board.cboard[from];
    BitBoard attacks;
    if (kind == pawn)
      attacks = bitboards.MoveArray[ptype[side]][from];
    else if (kind == knight || kind == king)
      attacks = bitboards.MoveArray[kind][from];
    else
      attacks = MagicAttack(from, kind, board.blocker);
    if (attacks & Sq(sq)) result |= Sq(from);
  }
  return result;
}

const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R",
    "4k3/8/8/3q4/8/8/8/4K3",
    "7k/P6p/8/8/8/8/p6P/K7",  // pawns on the edge files: shifts must not wrap
};

class AttackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BitBoardInit();
    MagicPieceInit(bishop);
    MagicPieceInit(rook);
  }
};

TEST_F(AttackTest, AttackersAgreeWithBruteForceOnEverySquare) {
  for (const char *fen : POSITIONS) {
    const board_t board = Place(fen);
    attack_t attack;
    AttackGen(&board, &attack);
    for (int side = 0; side < 2; ++side) {
      for (int sq = 0; sq < 64; ++sq) {
        const BitBoard want = SlowAttackers(board, sq, side);
        ASSERT_EQ(AttackToSqBitBoard(&board, sq, side), want) << fen << " " << algbr[sq] << " side " << side;
        ASSERT_EQ(AttackToSq(&board, sq, side), want != 0) << fen << " " << algbr[sq] << " side " << side;
        // The attack map built by shifting pawns and walking pieces says the same.
        ASSERT_EQ((attack.b[side][0] & Sq(sq)) != 0, want != 0) << fen << " " << algbr[sq] << " side " << side;
      }
    }
  }
}

TEST_F(AttackTest, AttackGenFillsEveryKindAndTheUnion) {
  const board_t board = Place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  attack_t attack;
  AttackGen(&board, &attack);
  EXPECT_EQ(attack.b[white][pawn], bitboards.RankBit[2]);
  EXPECT_EQ(attack.b[black][pawn], bitboards.RankBit[5]);
  EXPECT_EQ(attack.b[white][knight], Sq(A3) | Sq(C3) | Sq(D2) | Sq(E2) | Sq(F3) | Sq(H3));
  EXPECT_EQ(attack.b[white][rook], Sq(A2) | Sq(B1) | Sq(G1) | Sq(H2));
  EXPECT_EQ(attack.b[white][queen], Sq(C1) | Sq(E1) | Sq(C2) | Sq(D2) | Sq(E2));
  EXPECT_EQ(attack.b[white][king], Sq(D1) | Sq(F1) | Sq(D2) | Sq(E2) | Sq(F2));
  for (int c = 0; c < 2; ++c) {
    BitBoard all = 0;
    for (int kind = 1; kind <= 6; ++kind) all |= attack.b[c][kind];
    EXPECT_EQ(attack.b[c][0], all);
  }
  EXPECT_EQ(AttackValidate(&board, &attack), 0);
  attack_t stale = attack;
  stale.b[black][bishop] ^= Sq(E4);
  EXPECT_EQ(AttackIsEqual(&attack, &stale), 0);
  EXPECT_EQ(AttackValidate(&board, &stale), 1);
}

TEST_F(AttackTest, AttackSqByKind) {
  const board_t board = Place("4k3/8/8/3p4/8/8/8/R3K3");
  EXPECT_EQ(AttackSq(&board, rook, A1, A8, white), 1);
  EXPECT_EQ(AttackSq(&board, rook, A1, H1, white), 0);  // the king is in the way
  EXPECT_EQ(AttackSq(&board, bishop, A1, D4, white), 1);
  EXPECT_EQ(AttackSq(&board, bishop, A1, E5, white), 1);
  EXPECT_EQ(AttackSq(&board, queen, H1, D5, white), 1);
  EXPECT_EQ(AttackSq(&board, queen, H1, C6, white), 0);  // behind the pawn on d5
  EXPECT_EQ(AttackSq(&board, knight, G1, F3, white), 1);
  EXPECT_EQ(AttackSq(&board, king, E1, F2, white), 1);
  EXPECT_EQ(AttackSq(&board, pawn, D5, C4, black), 1);
  EXPECT_EQ(AttackSq(&board, pawn, D5, C6, black), 0);
  EXPECT_EQ(AttackSq(&board, pawn, D5, C6, white), 1);
  EXPECT_EQ(AttackSq(&board, empty, A1, A2, white), 0);
  EXPECT_EQ(AttackSq(&board, bpawn, A1, B2, white), 0);
}

TEST_F(AttackTest, AttackToRegion) {
  const board_t board = Place("4k3/8/8/8/8/8/8/R3K3");
  EXPECT_EQ(AttackToRegion(&board, Sq(H8) | Sq(A8), white), 1);
  EXPECT_EQ(AttackToRegion(&board, Sq(H8) | Sq(B7), white), 0);
  EXPECT_EQ(AttackToRegion(&board, 0, white), 0);
  EXPECT_EQ(AttackToRegion(&board, Sq(D7) | Sq(F8), black), 1);
}

TEST_F(AttackTest, FromSquareUsesThePieceOnIt) {
  const board_t board = Place("4k3/8/8/8/4P3/8/8/R3K1N1");
  EXPECT_EQ(AttackFromSqBitBoard(&board, E4, white), Sq(D5) | Sq(F5));
  // A pawn attacks in the direction of the colour asked for.
  EXPECT_EQ(AttackFromSqBitBoard(&board, E4, black), Sq(D3) | Sq(F3));
  EXPECT_EQ(AttackFromSqBitBoard(&board, G1, white), bitboards.MoveArray[knight][G1]);
  EXPECT_EQ(AttackFromSqBitBoard(&board, A1, white), MagicAttack(A1, rook, board.blocker));
  EXPECT_EQ(AttackFromSqBitBoard(&board, E1, white), bitboards.MoveArray[king][E1]);
  EXPECT_EQ(AttackFromSqBitBoard(&board, E5, white), 0u);
}

TEST_F(AttackTest, XRayFromSquareSeesThroughOwnSliders) {
  // Doubled rooks on the a-file, a queen behind a bishop on the long diagonal.
  const board_t board = Place("r3k3/8/8/8/4B3/8/R5Q1/R3K3");
  EXPECT_EQ(AttackXFromSqBitBoard(&board, A1, white) & bitboards.FileBit[0],
            Sq(A2) | Sq(A3) | Sq(A4) | Sq(A5) | Sq(A6) | Sq(A7) | Sq(A8));
  EXPECT_EQ(AttackFromSqBitBoard(&board, A1, white) & bitboards.FileBit[0], Sq(A2));
  // The queen sees through the bishop on the long diagonal.
  EXPECT_NE(AttackXFromSqBitBoard(&board, G2, white) & Sq(C6), 0u);
  EXPECT_EQ(AttackFromSqBitBoard(&board, G2, white) & Sq(C6), 0u);
  // Enemy sliders still block: the black rook on a8 stops the a-file x-ray.
  const board_t blocked = Place("8/r7/8/8/8/8/R7/R3K2k");
  EXPECT_EQ(AttackXFromSqBitBoard(&blocked, A1, white) & bitboards.FileBit[0],
            Sq(A2) | Sq(A3) | Sq(A4) | Sq(A5) | Sq(A6) | Sq(A7));
  // Non-sliders are unchanged.
  EXPECT_EQ(AttackXFromSqBitBoard(&board, E1, white), bitboards.MoveArray[king][E1]);
}

TEST_F(AttackTest, XRayAttackersToSquare) {
  struct case_t {
    const char *placement;
    int sq, side;
    BitBoard want;
  };
  const case_t cases[] = {
      // Rook battery: both rooks count, the far one through the near one.
      {"r3k3/8/8/8/8/8/R7/R3K3", A8, white, Sq(A1) | Sq(A2)},
      // An enemy rook in between also clears the way (it captures first).
      {"4k3/8/8/8/8/r7/R7/R3K3", A8, white, Sq(A1) | Sq(A2)},
      // A knight in between does not.
      {"4k3/8/8/8/8/n7/R7/R3K3", A8, white, 0},
      // Bishop behind its own pawn that attacks the square.
      {"4k3/8/8/4p3/3P4/2B5/8/4K3", E5, white, Sq(D4) | Sq(C3)},
      // A queen behind a bishop on the diagonal.
      {"4k3/8/8/4p3/8/2B5/1Q6/4K3", E5, white, Sq(C3) | Sq(B2)},
      // A rook does not see through a bishop, a bishop not through a rook.
      {"4k3/8/8/4p3/4B3/4R3/8/4K3", E5, white, 0},
      {"4k3/8/8/4p3/3R4/2B5/8/4K3", E5, white, 0},
      // A pawn of the other side does not clear the way for a bishop.
      {"4k3/8/8/4p3/3p4/2B5/8/4K3", E5, white, 0},
  };
  for (const case_t &c : cases) {
    const board_t board = Place(c.placement);
    EXPECT_EQ(AttackXToSqBitBoard(&board, c.sq, c.side), c.want) << c.placement;
    // Without x-rays only the direct attackers remain.
    EXPECT_EQ(AttackXToSqBitBoard(&board, c.sq, c.side) & AttackToSqBitBoard(&board, c.sq, c.side),
              AttackToSqBitBoard(&board, c.sq, c.side))
        << c.placement;
  }
}

TEST_F(AttackTest, BoardFormSliderLookups) {
  const board_t board = Place("4k3/8/8/8/R7/8/8/4K3");
  EXPECT_EQ(MagicRookAttack_(&board, A1), Sq(A2) | Sq(A3) | Sq(A4) | Sq(B1) | Sq(C1) | Sq(D1) | Sq(E1));
  EXPECT_EQ(MagicBishopAttack_(&board, A1), MagicAttack(A1, bishop, board.blocker));
  EXPECT_EQ(MagicQueenAttack_(&board, A1), MagicRookAttack_(&board, A1) | MagicBishopAttack_(&board, A1));
}

}  // namespace
