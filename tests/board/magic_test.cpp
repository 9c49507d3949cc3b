/*
 * Checks the table-driven rook, bishop and queen attack lookups against MagicAttack, a slow
 * reference that takes the piece and the occupancy directly. The reference and the masks are
 * pinned to known squares first, and random boards are then run through both routes. Filling goes
 * from a mask subset through an index form to a row slot, and two different attack sets in one
 * slot make the multiplier unusable. The text printed by the mask and multiplier generators is
 * parsed back into numbers and tested the same way. The tests share the global tables, and the
 * fixture must run BitBoardInit before the reference is used.
 */
#include "board/magic.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/piece.h"
#include "board/square.h"
#include "record/protocol.h"

namespace {

// Square 0 is the most significant bit and square 63 the least, so Sq(0) is 1 << 63. The argument
// must stay within 0 to 63, or the shift is undefined.
BitBoard Sq(int sq) { return BitBoard{1} << (63 - sq); }

// MagicFormTest inherits this set-up and runs as a suite of its own, so BitBoardInit is called
// again for it.
class MagicTest : public ::testing::Test {
 protected:
  // The attack tables come with the program; only the reference needs the square sets.
  static void SetUpTestSuite() { BitBoardInit(); }

  // Random occupancies of every density, always including some pieces on the
  // slider's own lines.
  static std::vector<BitBoard> RandomOccupancies(int count, uint64_t seed) {
    // The standard fixes the output of mt19937_64, so a given seed yields the same boards on every
    // platform and a failure can be repeated.
    std::mt19937_64 rng(seed);
    std::vector<BitBoard> occ;
    for (int i = 0; i < count; ++i) {
      BitBoard b = rng();
      // Each extra AND halves the expected number of pieces: i % 4 of 0, 1, 2 and 3 gives about
      // 32, 16, 8 and 4 occupied squares.
      for (int k = i % 4; k > 0; --k) b &= rng();
      occ.push_back(b);
    }
    return occ;
  }

  // Parses the "  ULL(0x...), " lines printed by the utilities.
  static std::vector<uint64_t> ParseTable(const std::string &text) {
    std::vector<uint64_t> values;
    // The prefix "ULL(0x" is six characters long, so pos + 6 lands on the first hex digit, and
    // strtoull stops at the closing bracket.
    for (size_t pos = text.find("ULL(0x"); pos != std::string::npos; pos = text.find("ULL(0x", pos + 1))
      values.push_back(std::strtoull(text.c_str() + pos + 6, nullptr, 16));
    return values;
  }
};

TEST_F(MagicTest, MaskSizesMatchTheBitCounts) {
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(RBits[sq], nbits(RMask[sq])) << algbr[sq];
    EXPECT_EQ(BBits[sq], nbits(BMask[sq])) << algbr[sq];
    // Every relevant square is a square the slider reaches on an empty board.
    EXPECT_EQ(RMask[sq] & ~bitboards.MoveArray[rook][sq], 0u);
    EXPECT_EQ(BMask[sq] & ~bitboards.MoveArray[bishop][sq], 0u);
  }
  // A rook on a1 has six relevant squares on the file and six on the rank, 12 in all. On e4 the
  // file gives e2, e3, e5, e6, e7 and the rank b4, c4, d4, f4, g4, so only 10.
  EXPECT_EQ(RBits[A1], 12);
  EXPECT_EQ(RBits[H8], 12);
  EXPECT_EQ(RBits[E1], 11);
  EXPECT_EQ(RBits[A5], 11);
  EXPECT_EQ(RBits[E4], 10);
  EXPECT_EQ(BBits[A1], 6);
  EXPECT_EQ(BBits[E1], 5);
  EXPECT_EQ(BBits[B2], 5);
  EXPECT_EQ(BBits[C3], 7);
  for (int sq : {D4, E4, D5, E5}) EXPECT_EQ(BBits[sq], 9) << algbr[sq];
  // a1: a2-a7 and b1-g1; the edge squares a8 and h1 are left out.
  EXPECT_EQ(RMask[A1] & (Sq(A8) | Sq(H1)), 0u);
  EXPECT_NE(RMask[A1] & Sq(A7), 0u);
}

TEST_F(MagicTest, MakeMasksPrintsTheStoredMasks) {
  testing::internal::CaptureStdout();
  MagicMakeMasks();
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  ASSERT_EQ(out.rfind("const uint64_t BMask[64] ={\n", 0), 0u);
  EXPECT_NE(out.find("};\nconst uint64_t RMask[64] ={\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 3), "};\n");
  char first[64];
  std::snprintf(first, sizeof first, "  ULL(0x%016" PRIx64 "), \n", BMask[A1]);
  EXPECT_NE(out.find(first), std::string::npos);
  const std::vector<uint64_t> values = ParseTable(out);
  ASSERT_EQ(values.size(), 128u);
  // The bishop masks are printed first, so the rook mask of a square sits 64 places after its
  // bishop mask.
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(values[sq], BMask[sq]) << algbr[sq];
    EXPECT_EQ(values[64 + sq], RMask[sq]) << algbr[sq];
  }
}

TEST_F(MagicTest, ReferenceAttacksStopAtTheFirstBlocker) {
  EXPECT_EQ(nbits(MagicAttack(A1, rook, 0)), 14);
  // The blocker's own square belongs to the attack set, whatever its colour; a5 to a8 behind it do
  // not.
  EXPECT_EQ(MagicAttack(A1, rook, Sq(A4)),
            Sq(A2) | Sq(A3) | Sq(A4) | Sq(B1) | Sq(C1) | Sq(D1) | Sq(E1) | Sq(F1) | Sq(G1) | Sq(H1));
  // Blockers on both sides of a bishop: the nearer one counts on each ray.
  EXPECT_EQ(MagicAttack(D4, bishop, Sq(B2) | Sq(A1) | Sq(F6) | Sq(G7) | Sq(C5) | Sq(G1)),
            Sq(C3) | Sq(B2) | Sq(E5) | Sq(F6) | Sq(C5) | Sq(E3) | Sq(F2) | Sq(G1));
  // On a full board each ray ends at its first square, which leaves the eight neighbours, the same
  // set as a king's moves.
  EXPECT_EQ(MagicAttack(D4, queen, ~BitBoard{0}), bitboards.MoveArray[king][D4]);
  EXPECT_EQ(MagicAttack(D4, queen, 0), bitboards.MoveArray[queen][D4]);
  // The reference handles sliders only and returns an empty set for other pieces.
  EXPECT_EQ(MagicAttack(D4, knight, 0), 0u);
  EXPECT_EQ(MagicAttack(D4, king, 0), 0u);
}

TEST_F(MagicTest, BitBoardFromIndexSelectsMaskSquaresInAscendingOrder) {
  const BitBoard mask = RMask[A1];
  const int bits = RBits[A1];
  EXPECT_EQ(MagicBitBoardFromIndex(0, bits, mask), 0u);
  EXPECT_EQ(MagicBitBoardFromIndex((1u << bits) - 1, bits, mask), mask);
  EXPECT_EQ(MagicBitBoardFromIndex(1, bits, mask), Sq(B1));
  // Index bit n stands for the n-th mask square, counted from zero. For a1, bits 0 to 5 are b1 to
  // g1 and bits 6 to 11 are a2 to a7, so 1 << 11 picks a7.
  EXPECT_EQ(MagicBitBoardFromIndex(1u << (bits - 1), bits, mask), Sq(A7));
  EXPECT_EQ(MagicBitBoardFromIndex(0x3, bits, mask), Sq(B1) | Sq(C1));
  // Indices beyond `bits` are ignored.
  EXPECT_EQ(MagicBitBoardFromIndex(1u << bits, bits, mask), 0u);
}

// The lookups take the plain occupancy, including pieces off the slider's lines, which must not
// affect the result.
TEST_F(MagicTest, BuildTablesMatchTheReferenceForRandomOccupancies) {
  for (BitBoard occ : RandomOccupancies(4000, 1)) {
    for (int sq = 0; sq < 64; ++sq) {
      ASSERT_EQ(MagicRookAttack(sq, occ), MagicAttack(sq, rook, occ)) << algbr[sq] << std::hex << " " << occ;
      ASSERT_EQ(MagicBishopAttack(sq, occ), MagicAttack(sq, bishop, occ)) << algbr[sq] << std::hex << " " << occ;
      ASSERT_EQ(MagicQueenAttack(sq, occ), MagicAttack(sq, queen, occ)) << algbr[sq] << std::hex << " " << occ;
    }
  }
}

TEST_F(MagicTest, BuiltInTablesAreTheRunTimeFillEntryForEntry) {
  const uint64_t *rook_magic = MAGIC_BUILD_FORM == MAGIC_FORM32 ? RMagic32 : RMagic64;
  const uint64_t *bishop_magic = MAGIC_BUILD_FORM == MAGIC_FORM32 ? BMagic32 : BMagic64;
  // Rows have a fixed length set by the largest masks: 2^12 = 4096 for a rook and 2^9 = 512 for a
  // bishop. The vectors start zeroed, which the byte comparison relies on for the unused slots.
  std::vector<BitBoard> rook_table(64 * 4096), bishop_table(64 * 512);
  // MagicTableFill returns -1 on success, otherwise the square whose multiplier failed.
  ASSERT_EQ(MagicTableFill(rook, MAGIC_BUILD_FORM, rook_magic, rook_table.data(), 4096), -1);
  ASSERT_EQ(MagicTableFill(bishop, MAGIC_BUILD_FORM, bishop_magic, bishop_table.data(), 512), -1);
  // Unused entries beyond a row's 2^bits are empty in both.
  EXPECT_EQ(std::memcmp(rook_table.data(), MagicRookTable, sizeof MagicRookTable), 0);
  EXPECT_EQ(std::memcmp(bishop_table.data(), MagicBishopTable, sizeof MagicBishopTable), 0);
  // Filling again at run time changes nothing.
  MagicPieceInit(rook);
  MagicPieceInit(bishop);
  EXPECT_EQ(std::memcmp(rook_table.data(), MagicRookTable, sizeof MagicRookTable), 0);
  EXPECT_EQ(std::memcmp(bishop_table.data(), MagicBishopTable, sizeof MagicBishopTable), 0);
}

// Every index form is filled into scratch tables and checked, whichever form
// this build uses for its own tables.
struct form_case_t {
  magic_form_t form;
  const uint64_t *bishop_magic;
  const uint64_t *rook_magic;
  const char *name;
};

// MagicTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MagicFormTest : public MagicTest, public ::testing::WithParamInterface<form_case_t> {};

TEST_P(MagicFormTest, FilledTablesMatchTheReferenceForRandomOccupancies) {
  const form_case_t &c = GetParam();
  std::vector<BitBoard> rook_table(64 * 4096), bishop_table(64 * 512);
  ASSERT_EQ(MagicTableFill(rook, c.form, c.rook_magic, rook_table.data(), 4096), -1);
  ASSERT_EQ(MagicTableFill(bishop, c.form, c.bishop_magic, bishop_table.data(), 512), -1);
  // All three forms index by the empty squares inside the mask, not the occupied ones. The caller
  // must apply the mask first.
  auto index = [&](BitBoard empty, BitBoard mask, uint64_t magic, int bits) {
    if (c.form == MAGIC_FORM_PEXT) return MagicIndexPext(empty, mask);
    return c.form == MAGIC_FORM32 ? MagicIndex32(empty, magic, bits) : MagicIndex64(empty, magic, bits);
  };
  for (BitBoard occ : RandomOccupancies(3000, 2)) {
    for (int sq = 0; sq < 64; ++sq) {
      const unsigned r = index(~occ & RMask[sq], RMask[sq], c.rook_magic[sq], RBits[sq]);
      const unsigned b = index(~occ & BMask[sq], BMask[sq], c.bishop_magic[sq], BBits[sq]);
      // An index of 2^bits or more would leave the used part of the row and could read the next
      // square's row, so the range is checked before the lookup.
      ASSERT_LT(r, 1u << RBits[sq]);
      ASSERT_LT(b, 1u << BBits[sq]);
      ASSERT_EQ(rook_table[sq * 4096 + r], MagicAttack(sq, rook, occ)) << algbr[sq] << std::hex << " " << occ;
      ASSERT_EQ(bishop_table[sq * 512 + b], MagicAttack(sq, bishop, occ)) << algbr[sq] << std::hex << " " << occ;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, MagicFormTest,
                         ::testing::Values(form_case_t{MAGIC_FORM64, BMagic64, RMagic64, "64"},
                                           form_case_t{MAGIC_FORM32, BMagic32, RMagic32, "32"},
                                           // The multipliers go unused: the index is the packed mask.
                                           form_case_t{MAGIC_FORM_PEXT, BMagic64, RMagic64, "Pext"}),
                         [](const ::testing::TestParamInfo<form_case_t> &info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must be unique: Form64, Form32 and FormPext.
                           return std::string("Form") + info.param.name;
                         });

TEST_F(MagicTest, MultipliersOnlyWorkWithTheEmptySquareIndex) {
  // Indexing by the occupied squares of the mask instead of the empty ones
  // must collide somewhere: the multipliers belong to one form only.
  static BitBoard row[4096];
  int collisions = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const unsigned n = 1u << RBits[sq];
    // The row is reused for each square, so entries left from the previous one would count as
    // false collisions.
    std::memset(row, 0, sizeof row);
    for (unsigned i = 0; i < n; ++i) {
      const BitBoard reachable = MagicBitBoardFromIndex(i, RBits[sq], RMask[sq]);
      // Everything on the rook's lines outside the chosen empty subset counts as occupied, edge
      // squares included.
      const BitBoard attack = MagicAttack(sq, rook, bitboards.MoveArray[rook][sq] & ~reachable);
      const unsigned slot = MagicIndex64(RMask[sq] & ~reachable, RMagic64[sq], RBits[sq]);
      // A rook always attacks at least one square, so zero marks a free slot. Two subsets with the
      // same attack set may share a slot harmlessly.
      if (row[slot] && row[slot] != attack) {
        ++collisions;
        // One collision settles a square, so the counter holds the number of failing squares.
        break;
      }
      row[slot] = attack;
    }
  }
  EXPECT_GT(collisions, 0);
}

TEST_F(MagicTest, AWrongMultiplierIsReportedAsACollision) {
  static BitBoard row[4096];
  // MagicSquareFill returns 1 when the row fills and 0 on a collision, unlike MagicTableFill.
  EXPECT_EQ(MagicSquareFill(A1, rook, MAGIC_FORM64, RMagic64[A1], row), 1);
  EXPECT_EQ(MagicSquareFill(A1, rook, MAGIC_FORM64, 1, row), 0);
  EXPECT_EQ(MagicSquareFill(D4, bishop, MAGIC_FORM32, 0, row), 0);
  uint64_t bad[64];
  std::memcpy(bad, RMagic64, sizeof bad);
  // Only e4 is spoiled, in a local copy, so the returned square must be exactly E4.
  bad[E4] = 0;
  std::vector<BitBoard> table(64 * 4096);
  EXPECT_EQ(MagicTableFill(rook, MAGIC_FORM64, bad, table.data(), 4096), E4);
}

// The finder prints tables that fill without collisions.
TEST_F(MagicTest, FinderPrintsWorkingMultipliers) {
  for (magic_form_t form : {MAGIC_FORM32, MAGIC_FORM64}) {
    const std::string width = form == MAGIC_FORM32 ? "32" : "64";
    // The printed multipliers are not compared with the stored ones, as rand() differs between C
    // libraries; a set passes if it fills without collision.
    srand(form == MAGIC_FORM32 ? 1 : 2);
    testing::internal::CaptureStdout();
    MagicFindForm(form);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("const uint64_t BMagic" + width + "[64] ={\n", 0), 0u);
    EXPECT_NE(out.find("};\nconst uint64_t RMagic" + width + "[64] ={\n"), std::string::npos);
    const std::vector<uint64_t> values = ParseTable(out);
    ASSERT_EQ(values.size(), 128u);
    std::vector<BitBoard> rook_table(64 * 4096), bishop_table(64 * 512);
    EXPECT_EQ(MagicTableFill(bishop, form, values.data(), bishop_table.data(), 512), -1);
    EXPECT_EQ(MagicTableFill(rook, form, values.data() + 64, rook_table.data(), 4096), -1);
  }
}

TEST_F(MagicTest, InitFillsTheBuildTablesAndSaysWhichForm) {
  // Protocol is global, so the console flag is saved here and put back below. The checks in
  // between are EXPECTs, which do not return early and skip the restore.
  const int saved = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  testing::internal::CaptureStdout();
  MagicInit();
  // A build with any form other than MAGIC_FORM32, Pext included, is expected to print the 64 bit
  // line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), MAGIC_BUILD_FORM == MAGIC_FORM32
                                                        ? "Initializing 32 bit magics...\n"
                                                        : "Initializing 64 bit magics...\n");
  // A GUI run hears nothing of it.
  ProtocolSetConsole(&Protocol, 0);
  testing::internal::CaptureStdout();
  MagicInit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ProtocolSetConsole(&Protocol, saved);
  EXPECT_EQ(MagicRookAttack(A1, Sq(A4)),
            Sq(A2) | Sq(A3) | Sq(A4) | Sq(B1) | Sq(C1) | Sq(D1) | Sq(E1) | Sq(F1) | Sq(G1) | Sq(H1));
}

}  // namespace
