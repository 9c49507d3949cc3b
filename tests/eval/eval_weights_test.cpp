/*
 * Pins the default evaluation weights and the constant evaluation tables to literal numbers,
 * formulas and symmetries, so that an unintended change shows up as a named or indexed failure.
 * The weight tests share the global evals, which their fixture refills through EvalInit before
 * each test, so a test may overwrite it. The constant tests use no fixture and read their tables
 * directly. A deliberate retuning has to change the numbers here as well.
 */
#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/piece.h"
#include "board/pst.h"
#include "base/option.h"
#include "app/options.h"
#include "search/switches.h"

namespace {

class EvalWeights : public ::testing::Test {
 protected:
  // Only evals is refilled here. A test that changes other globals, such as Pst or Option, has to
  // put them back itself.
  void SetUp() override { EvalInit(); }
};

// N is deduced from both arrays, so an expected row whose length differs from the weight row fails
// to compile instead of being compared in part.
template <size_t N>
void ExpectRow(const int16_t (&row)[N], const int (&expected)[N], const char *name) {
  for (size_t i = 0; i < N; i++) EXPECT_EQ(row[i], expected[i]) << name << "[" << i << "]";
}

TEST_F(EvalWeights, ScalarDefaults) {
  struct case_t {
    const char *name;
    int16_t actual;
    int expected;
  };
  const eval_t &e = evals;
  // The weights are copied while this array is built, after SetUp has run, and the name goes into
  // the failure message so that one loop can still tell which weight differs.
  const case_t cases[] = {
    {"stm_bonusO", e.stm_bonusO, 20},
    {"stm_bonusE", e.stm_bonusE, 10},
    {"ValueP", e.ValueP, 100},
    {"ValueN", e.ValueN, 350},
    {"ValueB", e.ValueB, 350},
    {"ValueR", e.ValueR, 550},
    {"ValueQ", e.ValueQ, 1100},
    {"ValueK", e.ValueK, 2000},
    {"tradepiece", e.tradepiece, 4},
    {"tradepawns", e.tradepawns, 2},
    {"rookmoved", e.rookmoved, -20},
    {"kingmoved", e.kingmoved, -20},
    {"notcastled", e.notcastled, -8},
    {"pfactor", e.pfactor, 550},
    {"earlyminorrepeat", e.earlyminorrepeat, -7},
    {"undevelopedminor", e.undevelopedminor, -8},
    {"eight_pawns", e.eight_pawns, -10},
    {"stonewall", e.stonewall, -10},
    {"earlywingpawnmove", e.earlywingpawnmove, -6},
    {"earlycenterrepeat", e.earlycenterrepeat, -6},
    {"pawnbaseattack", e.pawnbaseattack, -18},
    {"blockedpawn", e.blockedpawn, -48},
    {"connectedpp", e.connectedpp, 50},
    {"doubled_pawn", e.doubled_pawn, -13},
    {"isolated_pawn_open", e.isolated_pawn_open, -26},
    {"isolated_doubled_pawn_open", e.isolated_doubled_pawn_open, -24},
    {"isolated_pawn_normal", e.isolated_pawn_normal, -7},
    {"isolated_doubled_pawn_normal", e.isolated_doubled_pawn_normal, -12},
    {"pawn_endgame_bonus", e.pawn_endgame_bonus, 22},
    {"passer_seedO", e.passer_seedO, 23},
    {"passer_seedE", e.passer_seedE, 82},
    {"free_passer_seedO", e.free_passer_seedO, 0},
    {"free_passer_seedE", e.free_passer_seedE, 79},
    {"knightonrim", e.knightonrim, -13},
    {"outpostknight", e.outpostknight, 10},
    {"pinnedknight", e.pinnedknight, -30},
    {"doubledbishops", e.doubledbishops, 32},
    {"outpostbishop", e.outpostbishop, 8},
    {"fianchetto", e.fianchetto, 8},
    {"bishoptrapped", e.bishoptrapped, -250},
    {"pinnedbishop", e.pinnedbishop, -30},
    {"rook7rank", e.rook7rank, 30},
    {"rooks7rank", e.rooks7rank, 30},
    {"rookhalffile", e.rookhalffile, 5},
    {"rookopenfile", e.rookopenfile, 6},
    {"rookbehindpp", e.rookbehindpp, 6},
    {"rookinfrontpp", e.rookinfrontpp, -10},
    {"pinnedrook", e.pinnedrook, -50},
    {"rooktrapped", e.rooktrapped, -10},
    {"rookliberated", e.rookliberated, 40},
    {"earlyqueenmove", e.earlyqueenmove, -40},
    {"pinnedqueen", e.pinnedqueen, -90},
    {"queen_not_present", e.queen_not_present, 0},
    {"king_defender_deficit", e.king_defender_deficit, -50},
    {"king_back_rank_weak", e.king_back_rank_weak, -40},
    {"rupture", e.rupture, -20},
  };
  for (const case_t &c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(EvalWeights, PieceIndexedRows) {
  // Entry 0 belongs to no piece and stays 0; entries 1 to 6 run from pawn to king, in the order
  // NamedValuesMatchIndexedValues checks. The mobility and king attack rows are 0 for pawn and
  // king.
  ExpectRow(evals.Value, {0, 100, 350, 350, 550, 1100, 2000}, "Value");
  ExpectRow(evals.ValueO, {0, 107, 357, 387, 497, 1279, 2000}, "ValueO");
  ExpectRow(evals.ValueE, {0, 106, 342, 368, 631, 1087, 2000}, "ValueE");
  ExpectRow(evals.mobilityO, {0, 0, 97, 28, 77, 53, 0}, "mobilityO");
  ExpectRow(evals.mobilityE, {0, 0, 82, 40, 115, 117, 0}, "mobilityE");
  ExpectRow(evals.attackenemyking, {0, 0, 31, 24, 43, 39, 0}, "attackenemyking");
  ExpectRow(evals.centercontrol, {0, 0, 68, 126, 16, 0, 0}, "centercontrol");
}

// The named values and the indexed row must agree: the board sums one, the rules read the other.
TEST_F(EvalWeights, NamedValuesMatchIndexedValues) {
  EXPECT_EQ(evals.Value[1], evals.ValueP);
  EXPECT_EQ(evals.Value[2], evals.ValueN);
  EXPECT_EQ(evals.Value[3], evals.ValueB);
  EXPECT_EQ(evals.Value[4], evals.ValueR);
  EXPECT_EQ(evals.Value[5], evals.ValueQ);
  EXPECT_EQ(evals.Value[6], evals.ValueK);
}

TEST_F(EvalWeights, PasserTablesForWhite) {
  // The index is the rank counted from White's side, starting at 0. Both end entries are 0, since
  // a pawn does not stand on the first or last rank in a game.
  ExpectRow(evals.passerO[0], {0, 7, 7, 11, 20, 33, 50, 0}, "passerO[white]");
  ExpectRow(evals.passerE[0], {0, 25, 25, 41, 71, 117, 179, 0}, "passerE[white]");
  ExpectRow(evals.free_passerO[0], {0, 0, 0, 0, 0, 0, 0, 0}, "free_passerO[white]");
  ExpectRow(evals.free_passerE[0], {0, 24, 24, 39, 69, 113, 172, 0}, "free_passerE[white]");
}

// Black's rows read White's from the eighth rank down.
TEST_F(EvalWeights, PasserTablesForBlackMirrorWhite) {
  for (int r = 0; r < 8; r++) {
    // A black pawn at rank index 1 is one step from queening and reads White's entry 6, which is
    // 50 in passerO.
    EXPECT_EQ(evals.passerO[1][r], evals.passerO[0][7 - r]) << r;
    EXPECT_EQ(evals.passerE[1][r], evals.passerE[0][7 - r]) << r;
    EXPECT_EQ(evals.free_passerO[1][r], evals.free_passerO[0][7 - r]) << r;
    EXPECT_EQ(evals.free_passerE[1][r], evals.free_passerE[0][7 - r]) << r;
  }
}

TEST_F(EvalWeights, InitRestoresEveryField) {
  eval_t defaults = evals;
  // The fill makes a field that EvalInit skips stand out, even one whose default is 0, such as
  // queen_not_present; clearing to zero would hide that one.
  std::memset(&evals, 0x5a, sizeof evals);
  EvalInit();
  EXPECT_EQ(std::memcmp(&defaults, &evals, sizeof evals), 0);
}

// An option change reaches what that option configures and nothing else: the weights and
// the tables a running search reads stay as they are (an xboard "option" line can arrive
// during a search).
TEST_F(EvalWeights, OptionChangeLeavesTheWeightsInUse) {
  ProgramOptionsInit(&Option);
  // Both markers differ from what initialisation gives: had setting an option rerun EvalInit,
  // ValueQ would be back at 1100.
  evals.ValueQ = 1;
  Pst[knight][white][0][0] = 999;
  qelchess_set_option("NullMovePruning", "false");
  qelchess_set_option("MultiPV", "3");
  EXPECT_EQ(evals.ValueQ, 1);
  EXPECT_EQ(Pst[knight][white][0][0], 999);
  EXPECT_EQ(SearchOptions.UseNull, 0);
  EXPECT_EQ(SearchOptions.MultiPV, 3);
  // Options and piece-square tables outlive this test, so the changed values are reset for
  // whatever runs next in the same process.
  ProgramOptionsInit(&Option);
  EvalInit();
  PSTInit();
}

TEST(EvalConstants, QuadRowsMirror) {
  for (int r = 0; r < 8; r++) EXPECT_EQ(Quad[1][r], Quad[0][7 - r]) << r;
  // The mirror check alone would accept two rows that are wrong in the same way; these two entries
  // tie them to a real value.
  EXPECT_EQ(Quad[0][6], 140);
  EXPECT_EQ(Quad[1][1], 140);
}

TEST(EvalConstants, MinorOutpostSquares) {
  // White: c4-f4, b5-g5, c6-f6, d7, e7.
  const int white_squares[] = {26, 27, 28, 29, 33, 34, 35, 36, 37, 38, 42, 43, 44, 45, 51, 52};
  int expected[64] = {};
  for (int sq : white_squares) expected[sq] = 1;
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(MinorOutpost[0][sq], expected[sq]) << "white " << sq;
    // Flipping the three rank bits turns a square into its mirror on the other side: c4 (26)
    // becomes c5 (34).
    EXPECT_EQ(MinorOutpost[1][sq], expected[sq ^ 56]) << "black " << sq;
  }
}

TEST(EvalConstants, EndingKingIsSymmetricAndCentred) {
  const int rank1[8] = {0, 6, 12, 18, 18, 12, 6, 0};
  const int rank4[8] = {18, 24, 32, 48, 48, 32, 24, 18};
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(EndingKing[f], rank1[f]);
    EXPECT_EQ(EndingKing[24 + f], rank4[f]);
  }
  // Together with the literals above, the symmetry also fixes ranks 5 and 8. Ranks 2, 3, 6 and 7
  // are checked for symmetry only, not for their values.
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(EndingKing[sq], EndingKing[sq ^ 56]) << sq;  // ranks mirror
    EXPECT_EQ(EndingKing[sq], EndingKing[sq ^ 7]) << sq;   // files mirror
  }
}

TEST(EvalConstants, KBNKDrivesTowardsTheDarkCorners) {
  for (int sq = 0; sq < 64; sq++) {
    const int f = sq & 7, r = sq >> 3;
    // f + r counts the diagonals from a1. The value climbs by 10 for each, up to 70 on the
    // diagonal from a8 to h1, then falls back to 0 at h8: d4 gives 60, and so does e5 with 10 *
    // (14 - 8).
    const int expected = f + r <= 7 ? 10 * (f + r) : 10 * (14 - f - r);
    EXPECT_EQ(KBNK[sq], expected) << sq;
  }
  EXPECT_EQ(KBNK[0], 0);
  EXPECT_EQ(KBNK[63], 0);
  EXPECT_EQ(KBNK[56], 70);
  EXPECT_EQ(KBNK[7], 70);
}

TEST(EvalConstants, SmallTables) {
  // From index 2 to 9 the distance to 256 halves at each step (128, 64, 32 down to 1); from index
  // 10 on the weight stays at 256.
  const int attack[16] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256, 256, 256, 256, 256, 256};
  const int cover[9] = {-60, -30, 0, 5, 30, 30, 30, 30, 30};
  // This row is not monotonic: it peaks at 8 for indexes 1 and 2 before falling to 0, so the 7 at
  // the start is intended by the test.
  const int fac[9] = {7, 8, 8, 7, 6, 5, 4, 2, 0};
  const int dist[8] = {0, 4, 6, 7, 8, 9, 10, 10};
  for (int i = 0; i < 16; i++) EXPECT_EQ(KingAttackWeight[i], attack[i]) << i;
  for (int i = 0; i < 9; i++) EXPECT_EQ(pawncover[i], cover[i]) << i;
  for (int i = 0; i < 9; i++) EXPECT_EQ(factor[i], fac[i]) << i;
  for (int i = 0; i < 8; i++) EXPECT_EQ(dist_penalty[i], dist[i]) << i;
}

}  // namespace
