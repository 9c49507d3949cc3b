/*
 * Checks the tables that BitBoardInit fills, and the bit scan, count, flip and print functions,
 * against squares written out by hand, the standard library's bit operations and relations between
 * the tables. The fixture fills the global tables once, before the suite's first test, and the
 * tests then only read them. Set turns listed squares into a bitboard, and Names turns a bitboard
 * back into text, so that a mismatch shows squares instead of a large number.
 */
#include "board/bitboard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "board/piece.h"
#include "board/square.h"

namespace {

// Computes each bit itself instead of reading BitPosArray, so expected sets do not depend on a
// table under test. Square 0 (a1) is bit 63 and square 63 (h8) is bit 0: A2 is square 8, so its
// bit is 1 << 55. An empty list gives 0, and a repeated square changes nothing.
BitBoard Set(std::initializer_list<int> squares) {
  BitBoard b = 0;
  for (int sq : squares) b |= BitBoard{1} << (63 - sq);
  return b;
}

// Squares of a set as "a1 b2 ..." in ascending order, for readable failures.
std::string Names(BitBoard b) {
  std::string s;
  for (int sq = 0; sq < 64; ++sq) {
    if (b & (BitBoard{1} << (63 - sq))) {
      // The space goes before every name but the first, so the result has no trailing space and
      // can be compared with a literal such as "a1 h1 a8 h8".
      if (!s.empty()) s += ' ';
      s += algbr[sq];
    }
  }
  return s;
}

class BitBoardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BitBoardInit(); }
  // A const reference, so no test can change through it a table that later tests read.
  const bitboard_t &t = bitboards;
};

TEST_F(BitBoardTest, BitOrderPutsA1InTheMostSignificantBit) {
  EXPECT_EQ(t.BitPosArray[A1], 0x8000000000000000ULL);
  EXPECT_EQ(t.BitPosArray[H8], 0x1ULL);
  EXPECT_EQ(t.BitPosArray[A2], 0x0080000000000000ULL);
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(t.NotBitPosArray[sq], ~t.BitPosArray[sq]) << sq;
}

TEST_F(BitBoardTest, ScanTablesAtTheirBoundaries) {
  // Entry v is the number of leading zeros of v seen as a 16-bit value: 1 gives 15 and 32767 gives
  // 1. Zero has no set bit, and its entry is expected to be 0, not 16.
  EXPECT_EQ(_lzArray[0], 0);
  EXPECT_EQ(_lzArray[1], 15);
  EXPECT_EQ(_lzArray[2], 14);
  EXPECT_EQ(_lzArray[3], 14);
  EXPECT_EQ(_lzArray[4], 13);
  EXPECT_EQ(_lzArray[32767], 1);
  EXPECT_EQ(_lzArray[32768], 0);
  EXPECT_EQ(_lzArray[65535], 0);
  EXPECT_EQ(_BitCount[0], 0);
  EXPECT_EQ(_BitCount[65535], 16);
  EXPECT_EQ(_BitCount[0x8001], 2);
}

TEST_F(BitBoardTest, LeadzFindsEverySingleSquare) {
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(leadz(t.BitPosArray[sq]), sq) << algbr[sq];
}

TEST_F(BitBoardTest, LeadzAndNbitsAgreeWithTheHardwareOnRandomSets) {
  // The fixed seed gives the same sets on every run, so a failure can be repeated.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    // Sparse and dense sets, with bits in every 16-bit quarter.
    BitBoard b = rng();
    // Three random words and-ed together leave about one bit in eight set, roughly 8 of 64.
    if (i & 1) b &= rng() & rng();
    // Rounds 2, 6, 10 and so on shift right by 0 to 60 places. This clears the top bits, so the
    // first set bit also turns up in the lower quarters.
    if (i % 4 == 2) b >>= (i % 61);
    // The empty set is left out of the scan comparison; its bit count is checked after the loop.
    if (b == 0) continue;
    ASSERT_EQ(leadz(b), std::countl_zero(b)) << std::hex << b;
    ASSERT_EQ(nbits(b), std::popcount(b)) << std::hex << b;
  }
  EXPECT_EQ(nbits(0), 0);
  EXPECT_EQ(nbits(~BitBoard{0}), 64);
}

TEST_F(BitBoardTest, WalkingASetVisitsSquaresInAscendingOrder) {
  BitBoard b = Set({H8, A1, E4, D5, B7, C2, G1, F6, A8, H1});
  // Starts below square 0, so that a1 passes the first comparison.
  int previous = -1, count = 0;
  while (b) {
    const int sq = leadz(b);
    EXPECT_GT(sq, previous);
    previous = sq;
    // Removing the square just found is what moves the walk on; without it the loop would never
    // end.
    b &= t.NotBitPosArray[sq];
    ++count;
  }
  EXPECT_EQ(count, 10);
}

TEST_F(BitBoardTest, MoveArrayOnAnEmptyBoard) {
  struct case_t {
    int kind, sq;
    BitBoard want;
  };
  // The pawn rows hold capture squares only: e2 gives d3 and f3, not e3 or e4. A pawn on an edge
  // file has one target, and one on its last rank has none.
  const case_t cases[] = {
      {pawn, A2, Set({B3})},
      {pawn, E2, Set({D3, F3})},
      {pawn, H7, Set({G8})},
      {pawn, E8, 0},
      {bpawn, H7, Set({G6})},
      {bpawn, E7, Set({D6, F6})},
      {bpawn, A2, Set({B1})},
      {bpawn, C1, 0},
      {knight, A1, Set({B3, C2})},
      {knight, H8, Set({G6, F7})},
      {knight, E4, Set({D2, F2, C3, G3, C5, G5, D6, F6})},
      {king, A1, Set({A2, B1, B2})},
      {king, E4, Set({D3, E3, F3, D4, F4, D5, E5, F5})},
      {bishop, A1, Set({B2, C3, D4, E5, F6, G7, H8})},
      {bishop, H1, Set({G2, F3, E4, D5, C6, B7, A8})},
      {rook, A1, Set({A2, A3, A4, A5, A6, A7, A8, B1, C1, D1, E1, F1, G1, H1})},
      {empty, E4, 0},
  };
  for (const case_t &c : cases)
    EXPECT_EQ(Names(t.MoveArray[c.kind][c.sq]), Names(c.want))
        << "kind " << c.kind << " on " << algbr[c.sq];
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(t.MoveArray[queen][sq], t.MoveArray[bishop][sq] | t.MoveArray[rook][sq]);
    // A rook on an empty board reaches 7 squares on its file and 7 on its rank, wherever it
    // stands.
    EXPECT_EQ(nbits(t.MoveArray[rook][sq]), 14);
  }
  EXPECT_EQ(nbits(t.MoveArray[queen][D4]), 27);
  EXPECT_EQ(nbits(t.MoveArray[bishop][D4]), 13);
}

// As the cases show, directions 0 to 3 are diagonal, towards the a1, h1, a8 and h8 corners, and 4
// to 7 run down, left, right and up the board. A ray leaves out its own starting square.
TEST_F(BitBoardTest, RaysAndDirections) {
  EXPECT_EQ(Names(t.Ray[A1][3]), Names(Set({B2, C3, D4, E5, F6, G7, H8})));
  EXPECT_EQ(Names(t.Ray[E4][7]), Names(Set({E5, E6, E7, E8})));
  EXPECT_EQ(Names(t.Ray[E4][5]), Names(Set({A4, B4, C4, D4})));
  EXPECT_EQ(Names(t.Ray[E4][1]), Names(Set({F3, G2, H1})));
  EXPECT_EQ(t.Ray[A1][0], 0u);

  struct case_t {
    int from, to, dir;
  };
  const case_t cases[] = {
      {A1, H8, 3}, {H8, A1, 0}, {E4, E1, 4}, {E4, E8, 7}, {E4, A4, 5}, {E4, H4, 6},
      {E4, H1, 1}, {E4, A8, 2}, {A1, B3, -1}, {E4, E4, -1}, {A1, H7, -1},
  };
  for (const case_t &c : cases)
    EXPECT_EQ(directions[c.from][c.to], c.dir) << algbr[c.from] << "-" << algbr[c.to];

  // A direction exists exactly when the target lies on that ray.
  for (int f = 0; f < 64; ++f) {
    for (int to = 0; to < 64; ++to) {
      const int d = directions[f][to];
      // Squares that share no line, and a square paired with itself, have direction -1. Skipping
      // them also keeps -1 from being used as an index into Ray.
      if (d < 0) {
        EXPECT_EQ(t.FromToRay[f][to], 0u);
        continue;
      }
      EXPECT_NE(t.Ray[f][d] & t.BitPosArray[to], 0u);
      // Opposite rays pair up as 0-3, 1-2, 4-7 and 5-6.
      EXPECT_EQ(directions[to][f], d < 4 ? 3 - d : 11 - d);
    }
  }
}

TEST_F(BitBoardTest, FromToRayRunsFromExcludedToIncluded) {
  EXPECT_EQ(Names(t.FromToRay[A1][H8]), Names(Set({B2, C3, D4, E5, F6, G7, H8})));
  EXPECT_EQ(nbits(t.FromToRay[A1][H8]), 7);
  EXPECT_EQ(Names(t.FromToRay[H8][A1]), Names(Set({G7, F6, E5, D4, C3, B2, A1})));
  EXPECT_EQ(Names(t.FromToRay[E1][E4]), Names(Set({E2, E3, E4})));
  // For adjacent squares the ray is just the target, so masking the target out leaves nothing
  // between them.
  EXPECT_EQ(Names(t.FromToRay[A1][B1]), Names(Set({B1})));
  EXPECT_EQ(t.FromToRay[A1][B3], 0u);
  EXPECT_EQ(t.FromToRay[E4][E4], 0u);
  // The squares strictly between are the same in both directions.
  for (int f = 0; f < 64; ++f)
    for (int to = 0; to < 64; ++to)
      EXPECT_EQ(t.FromToRay[f][to] & t.NotBitPosArray[to], t.FromToRay[to][f] & t.NotBitPosArray[f]);
}

TEST_F(BitBoardTest, RanksFilesAndDistances) {
  EXPECT_EQ(Names(t.RankBit[0]), "a1 b1 c1 d1 e1 f1 g1 h1");
  EXPECT_EQ(Names(t.FileBit[7]), "h1 h2 h3 h4 h5 h6 h7 h8");
  EXPECT_EQ(distance[A1][H8], 7);
  // From e4 to f6 is one file and two ranks: distance takes the larger, 2, while taxicab adds them
  // to 3.
  EXPECT_EQ(distance[E4][F6], 2);
  EXPECT_EQ(distance[E4][E4], 0);
  EXPECT_EQ(taxicab[A1][H8], 14);
  EXPECT_EQ(taxicab[E4][F6], 3);
  EXPECT_EQ(t.DistMap[E4][0], t.BitPosArray[E4]);
  EXPECT_EQ(t.DistMap[E4][1], t.MoveArray[king][E4] | t.BitPosArray[E4]);
  // DistMap counts every square up to the given distance, centre included: 5 by 5 around e4, but
  // only 3 by 3 from the a1 corner.
  EXPECT_EQ(nbits(t.DistMap[E4][2]), 25);
  EXPECT_EQ(nbits(t.DistMap[A1][2]), 9);
  EXPECT_EQ(t.DistMap[A1][7], ~BitBoard{0});
}

TEST_F(BitBoardTest, PawnStructureMasks) {
  EXPECT_EQ(Names(t.PassedPawnMask[white][E4]), Names(Set({D5, E5, F5, D6, E6, F6, D7, E7, F7, D8, E8, F8})));
  EXPECT_EQ(Names(t.PassedPawnMask[white][A6]), Names(Set({A7, B7, A8, B8})));
  EXPECT_EQ(Names(t.PassedPawnMask[black][H3]), Names(Set({G2, H2, G1, H1})));
  EXPECT_EQ(Names(t.Front[white][E4]), Names(Set({E5, E6, E7, E8})));
  EXPECT_EQ(Names(t.Front[black][E4]), Names(Set({E3, E2, E1})));
  EXPECT_EQ(t.Front[white][E8], 0u);
  // Supporters cover the neighbouring files on the ranks behind the pawn. Its own rank is not
  // included, so d4 and f4 are missing here.
  EXPECT_EQ(Names(t.Supporters[white][E4]), Names(Set({D1, F1, D2, F2, D3, F3})));
  EXPECT_EQ(Names(t.Supporters[black][A5]), Names(Set({B6, B7, B8})));
  EXPECT_EQ(t.IsolaniMask[0], t.FileBit[1]);
  EXPECT_EQ(t.IsolaniMask[7], t.FileBit[6]);
  EXPECT_EQ(t.IsolaniMask[3], t.FileBit[2] | t.FileBit[4]);
}

TEST_F(BitBoardTest, SquareOfThePawnCountsTheDoubleStep) {
  // A pawn on a3 needs 5 moves: ranks 3-8, files a-f.
  BitBoard a3 = 0;
  // The low three bits of a square are its file, so this keeps files a to f, five steps from the
  // pawn's file.
  for (int sq = A3; sq <= H8; ++sq)
    if ((sq & 7) <= 5) a3 |= t.BitPosArray[sq];
  EXPECT_EQ(Names(t.SquarePawnMask[white][A3]), Names(a3));
  // A pawn on its starting rank can use the double step, so it needs no more moves than one a rank
  // further on.
  EXPECT_EQ(t.SquarePawnMask[white][A2], t.SquarePawnMask[white][A3]);
  EXPECT_EQ(t.SquarePawnMask[black][E7], t.SquarePawnMask[black][E6]);
  EXPECT_EQ(Names(t.SquarePawnMask[white][H7]), Names(Set({G7, H7, G8, H8})));
  EXPECT_EQ(Names(t.SquarePawnMask[black][D2]), Names(Set({C1, D1, E1, C2, D2, E2})));
}

TEST_F(BitBoardTest, CastlingMasks) {
  struct case_t {
    int colour, king_file, rook_file;
    BitBoard want;
  };
  // A rook to the right of the king means the king ends on g and the rook on f; to the left, c and
  // d. The mask joins both paths and leaves out the two pieces' own squares. With king e and rook
  // a, b1 is included because the rook crosses it.
  const case_t cases[] = {
      {white, E_FILE, H_FILE, Set({F1, G1})},
      {white, E_FILE, A_FILE, Set({B1, C1, D1})},
      {white, B_FILE, A_FILE, Set({C1, D1})},
      {white, G_FILE, H_FILE, Set({F1})},
      {black, E_FILE, H_FILE, Set({F8, G8})},
      {black, E_FILE, A_FILE, Set({B8, C8, D8})},
      // Fischer Random: king on b, king-side rook on c: king crosses to g, rook to f.
      {white, B_FILE, C_FILE, Set({D1, E1, F1, G1})},
      // King on f, queen-side rook on d: the king crosses to c.
      {white, F_FILE, D_FILE, Set({C1, E1})},
      // King already on g with the rook on f: nothing between need be empty.
      {white, G_FILE, F_FILE, Set({C1, D1, E1})},
  };
  for (const case_t &c : cases)
    EXPECT_EQ(Names(t.CastlingMask[c.colour][c.king_file][c.rook_file]), Names(c.want))
        << c.colour << " king " << c.king_file << " rook " << c.rook_file;
}

TEST_F(BitBoardTest, NeighboursGuardsAndPawnCover) {
  EXPECT_EQ(Names(t.Neighbours[E4]), Names(Set({D4, F4})));
  EXPECT_EQ(Names(t.Neighbours[A1]), Names(Set({B1})));
  // These are the squares the pawn would attack after one step forward: from e3 it attacks d4 and
  // f4.
  EXPECT_EQ(Names(t.Guards[white][E2]), Names(Set({D4, F4})));
  EXPECT_EQ(Names(t.Guards[black][E7]), Names(Set({D5, F5})));
  // For black, two ranks ahead of rank 1 or 2 is off the board, so the mask must be empty and not
  // wrap round.
  for (int sq = 0; sq < 16; ++sq) EXPECT_EQ(t.Guards[black][sq], 0u) << algbr[sq];
  for (int sq = 48; sq < 64; ++sq) EXPECT_EQ(t.Guards[white][sq], 0u) << algbr[sq];
  EXPECT_EQ(Names(t.PawnCover[white][G1]), Names(Set({F2, G2, H2})));
  EXPECT_EQ(Names(t.PawnCover[black][A8]), Names(Set({A7, B7})));
  EXPECT_EQ(t.PawnCover[white][E8], 0u);
  EXPECT_EQ(t.PawnCover[black][E1], 0u);
}

TEST_F(BitBoardTest, ConstantMasks) {
  EXPECT_EQ(nbits(t.rings[0]), 4);
  EXPECT_EQ(nbits(t.rings[1]), 12);
  EXPECT_EQ(nbits(t.rings[2]), 20);
  EXPECT_EQ(nbits(t.rings[3]), 28);
  // The counts above add up to 64, so a union that fills the board also proves that no two rings
  // overlap.
  EXPECT_EQ(t.rings[0] | t.rings[1] | t.rings[2] | t.rings[3], ~BitBoard{0});
  EXPECT_EQ(nbits(t.boxes[0]), 16);
  EXPECT_EQ(nbits(t.boxes[1]), 36);
  EXPECT_EQ(Names(t.rings[0]), "d4 e4 d5 e5");
  EXPECT_EQ(Names(t.stonewall[0]), "e3 d4 f4");
  EXPECT_EQ(Names(t.stonewall[1]), "d5 f5 e6");
  EXPECT_EQ(nbits(t.WhiteSquares), 32);
  EXPECT_NE(t.WhiteSquares & t.BitPosArray[B1], 0u);
  EXPECT_EQ(t.WhiteSquares & t.BitPosArray[A1], 0u);
  EXPECT_EQ(t.BlackSquares, ~t.WhiteSquares);
  EXPECT_EQ(Names(t.Corners), "a1 h1 a8 h8");
  EXPECT_EQ(Names(t.boardhalf[0]), Names(t.RankBit[0] | t.RankBit[1] | t.RankBit[2] | t.RankBit[3]));
  EXPECT_EQ(t.boardside[0], t.FileBit[4] | t.FileBit[5] | t.FileBit[6] | t.FileBit[7]);
  EXPECT_EQ(t.bfile0167 | t.bfile2345, ~BitBoard{0});
  // The first index is the side and ranks are counted from that side, so black's seventh rank is
  // rank 2, which is RankBit[1].
  EXPECT_EQ(t.brank7[black], t.RankBit[1]);
  EXPECT_EQ(t.brank8[black], t.RankBit[0]);
  EXPECT_EQ(t.brank67[white], t.RankBit[5] | t.RankBit[6]);
  EXPECT_EQ(Names(t.d2e2[1]), "d7 e7");
  EXPECT_EQ(Names(t.nn[0]), "b1 g1");
  EXPECT_EQ(Names(t.bb[1]), "c8 f8");
  EXPECT_EQ(Names(t.mask_kr_trapped_w[2]), "g1 h1 h2");
  EXPECT_EQ(Names(t.mask_kr_trapped_b[1]), "h7 h8");
  EXPECT_EQ(Names(t.mask_qr_trapped_w[2]), "a1 b1 a2");
  EXPECT_EQ(Names(t.mask_qr_trapped_b[0]), "a7");
}

TEST_F(BitBoardTest, FlipsMirrorTheBoard) {
  EXPECT_EQ(BitBoardFlipVertical(Set({A1, E2, H8})), Set({A8, E7, H1}));
  EXPECT_EQ(BitBoardFlipHorizontal(Set({A1, E2, H8})), Set({H1, D2, A8}));
  std::mt19937_64 rng(7);
  for (int i = 0; i < 1000; ++i) {
    const BitBoard b = rng();
    // A flip that did nothing would pass this too; the fixed sets above are what show that squares
    // really move.
    EXPECT_EQ(BitBoardFlipVertical(BitBoardFlipVertical(b)), b);
    EXPECT_EQ(BitBoardFlipHorizontal(BitBoardFlipHorizontal(b)), b);
    EXPECT_EQ(nbits(BitBoardFlipHorizontal(b)), nbits(b));
  }
  EXPECT_EQ(BitBoardFlipVertical(t.RankBit[1]), t.RankBit[6]);
  EXPECT_EQ(BitBoardFlipHorizontal(t.FileBit[1]), t.FileBit[6]);
}

TEST_F(BitBoardTest, ShowPrintsRankEightFirst) {
  // Capturing has to start before the board is printed, or the text would go to the real output.
  testing::internal::CaptureStdout();
  BitBoardShow(Set({A1, H8, E4}));
  const std::string out = testing::internal::GetCapturedStdout();
  // Each square prints as a character and a space, so every row ends in a space, and an empty line
  // closes the board. The set holds h8, e4 and a1, which fall in the first, fifth and last rows.
  EXPECT_EQ(out,
            ". . . . . . . 1 \n"
            ". . . . . . . . \n"
            ". . . . . . . . \n"
            ". . . . . . . . \n"
            ". . . . 1 . . . \n"
            ". . . . . . . . \n"
            ". . . . . . . . \n"
            "1 . . . . . . . \n"
            "\n");
}

}  // namespace
