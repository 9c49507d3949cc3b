/*
 * Checks the material table and the index arithmetic that leads to it. Strings of piece letters
 * become counts per side, the counts become an index, and the index selects a slot whose fields
 * are compared with hand-worked values. Counts above one queen, eight pawns or two of another
 * piece are clamped and moved up by MATERIAL_SIZE into neutral slots. The suite set-up fills the
 * shared table once, and the tests only read it. Later tests replay captures and promotions and
 * hold the incremental index against one rebuilt from the counts.
 */
#include "board/material.h"
#include "eval/materialfill.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <random>
#include <string>

#include "eval/eval.h"

namespace {

// Counts of a configuration written as piece letters per side, e.g. ("RP", "R").
struct counts_t {
  int c[2][8] = {};
};

// A letter's position in notation serves as the piece number. Unknown letters and a match at
// position 0 are skipped; repeated letters add up, so "RRP" gives two rooks and a pawn.
counts_t Make(const char *white_pieces, const char *black_pieces) {
  counts_t counts;
  const char *sides[2] = {white_pieces, black_pieces};
  for (int colour = 0; colour < 2; colour++)
    for (const char *p = sides[colour]; *p; p++) {
      const char *at = std::strchr(notation, *p);
      if (at != nullptr && at != notation) counts.c[colour][at - notation]++;
    }
  return counts;
}

int Index(const char *white_pieces, const char *black_pieces) {
  return MaterialToIndex(Make(white_pieces, black_pieces).c);
}

const material_slot_t &Slot(const char *white_pieces, const char *black_pieces) {
  return Material[Index(white_pieces, black_pieces)];
}

class MaterialTable : public ::testing::Test {
 protected:
  // EvalInit comes first: the table is expected to hold what the weights in evals give, so they
  // must be set before MaterialInit.
  static void SetUpTestSuite() {
    EvalInit();
    MaterialInit();
  }
};

TEST_F(MaterialTable, BuiltInTableIsTheFillFromTheEvaluationWeights) {
  material_weights_t w{};
  w.value[pawn] = evals.ValueP;
  w.value[knight] = evals.ValueN;
  w.value[bishop] = evals.ValueB;
  w.value[rook] = evals.ValueR;
  w.value[queen] = evals.ValueQ;
  w.tradepawns = evals.tradepawns;
  w.tradepiece = evals.tradepiece;
  std::vector<material_slot_t> fill(MATERIAL_TABLE_SIZE);
  MaterialFill(w, fill.data());
  for (int index = 0; index < MATERIAL_TABLE_SIZE; index++) {
    const material_slot_t &a = Material[index], &b = fill[index];
    ASSERT_TRUE(a.score == b.score && a.flags == b.flags && a.recog == b.recog && a.phase == b.phase &&
                a.phase256 == b.phase256)
        << "index " << index;
  }
}

// The counts are digits of a mixed-radix number. Queens take 0 to 1, so a rook weighs 2; rooks
// take 0 to 2, so a knight weighs 2 x 3 = 6, then a bishop 18 and a pawn 54. Pawns take 0 to 8,
// which makes 54 x 9 = 486 configurations per side, the factor between white's and black's
// weights.
TEST_F(MaterialTable, DeltasAreTheDigitWeights) {
  const int expected[2][8] = {
    {0, 54, 6, 18, 2, 1, 0, 0},
    {0, 26244, 2916, 8748, 972, 486, 0, 0},
  };
  for (int c = 0; c < 2; c++)
    for (int p = 0; p < 8; p++) EXPECT_EQ(MaterialDelta[c][p], expected[c][p]) << c << " " << p;
}

TEST_F(MaterialTable, IndexRoundTripsOverTheWholeTable) {
  for (int index = 0; index < MATERIAL_SIZE; index++) {
    int counts[2][8] = {};
    MaterialFromIndex(counts, index);
    ASSERT_EQ(MaterialToIndex(counts), index);
  }
  // A neutral index decodes to the clamped counts, which fit the table.
  for (int index = MATERIAL_SIZE; index < MATERIAL_TABLE_SIZE; index += 97) {
    int counts[2][8] = {};
    MaterialFromIndex(counts, index);
    ASSERT_EQ(MaterialToIndex(counts), index - MATERIAL_SIZE);
  }
}

TEST_F(MaterialTable, FromIndexLeavesOtherEntriesAndSurvivesBadIndexes) {
  int counts[2][8];
  // The 77s are markers: decoding writes pawn to queen only, so the king and empty entries must
  // still hold them afterwards.
  for (auto &row : counts)
    for (int &n : row) n = 77;
  MaterialFromIndex(counts, MATERIAL_SIZE - 1);
  EXPECT_EQ(counts[white][pawn], 8);
  EXPECT_EQ(counts[black][queen], 1);
  EXPECT_EQ(counts[white][king], 77);
  EXPECT_EQ(counts[black][empty], 77);
  for (int bad : {-1, MATERIAL_TABLE_SIZE, 1 << 30}) {
    MaterialFromIndex(counts, bad);
    // On the first pass the sum was 1 + 8 + 8 = 17 from the valid index above, so a call that
    // returned without writing would fail.
    EXPECT_EQ(counts[white][queen] + counts[white][pawn] + counts[black][pawn], 0) << bad;
  }
}

TEST_F(MaterialTable, StartingPositionIsTheLastEntry) {
  const char *army = "QRRBBNNPPPPPPPP";
  // A full side is 8 x 54 + 2 x 18 + 2 x 6 + 2 x 2 + 1 = 485, and both give 485 x 486 + 485 =
  // 236195.
  ASSERT_EQ(Index(army, army), MATERIAL_SIZE - 1);
  const material_slot_t &s = Material[MATERIAL_SIZE - 1];
  EXPECT_EQ(s.phase, 1);
  EXPECT_EQ(s.phase256, 0);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.flags, 0);
  EXPECT_EQ(s.recog, 0);
}

TEST_F(MaterialTable, BareKings) {
  ASSERT_EQ(Index("", ""), 0);
  const material_slot_t &s = Material[0];
  EXPECT_EQ(s.phase, 8);
  EXPECT_EQ(s.phase256, 255);
  EXPECT_EQ(s.flags, PAWN_ENDING | WHITE_NO_MATE | BLACK_NO_MATE);
  EXPECT_EQ(s.recog, 0);
  EXPECT_EQ(s.score, 0);
}

// One piece or pawn more can end recognition: RP v R has a scorer, RPP v R has none. The bishop
// scorer accepts pawns of either colour but needs at least one.
TEST_F(MaterialTable, Recognisers) {
  struct case_t {
    const char *white, *black;
    int recog;
  };
  const case_t cases[] = {
    {"P", "", RECOG_KPK},
    {"", "P", RECOG_KPK},
    {"PP", "", RECOG_KPPP_K},
    {"", "PPPPP", RECOG_KPPP_K},
    {"PPP", "P", RECOG_KPPP_KPP_},
    {"PP", "PP", RECOG_KPPP_KPP_},
    {"P", "P", RECOG_NONE},
    {"BP", "P", RECOG_KBPK},
    {"BP", "", RECOG_KBPK},
    {"B", "P", RECOG_KBPK},
    {"PP", "BPPP", RECOG_KBPK},
    {"B", "", RECOG_NONE},  // lone bishop: a dead draw, no scorer
    {"", "B", RECOG_NONE},
    {"N", "", RECOG_NONE},
    {"NP", "", RECOG_NONE},
    {"BB", "", RECOG_NONE},
    {"BP", "B", RECOG_NONE},
    {"RP", "R", RECOG_KRPKR},
    {"R", "RP", RECOG_KRPKR},
    {"RPP", "R", RECOG_NONE},
    {"R", "P", RECOG_KRKP},
    {"P", "R", RECOG_KRKP},
    {"R", "PP", RECOG_NONE},
    {"R", "", RECOG_NONE},
  };
  for (const case_t &c : cases) EXPECT_EQ(Slot(c.white, c.black).recog, c.recog) << c.white << " v " << c.black;
}

// In these rows a side with a pawn is not marked as unable to mate. Without pawns, a lone minor or
// two knights are marked; bishop and knight, two bishops or a rook are not. CAN_SAC needs a minor
// and an enemy pawn to give it for, and is off in N v RP, 350 against 650.
TEST_F(MaterialTable, Flags) {
  struct case_t {
    const char *white, *black;
    int flags;
  };
  const case_t cases[] = {
    {"N", "P", WHITE_NO_MATE | WHITE_CAN_SAC},
    {"P", "N", BLACK_NO_MATE | BLACK_CAN_SAC},
    {"B", "P", WHITE_NO_MATE | WHITE_CAN_SAC},
    {"BN", "RP", WHITE_CAN_SAC},                 // white ahead: the minor can still be given for the pawn
    {"N", "RP", WHITE_NO_MATE},                  // black ahead by 300
    {"R", "P", 0},                               // a rook is no minor
    {"NN", "", WHITE_NO_MATE | BLACK_NO_MATE},   // two knights cannot force mate
    {"NNP", "", BLACK_NO_MATE},
    {"BN", "", BLACK_NO_MATE},
    {"BB", "", BLACK_NO_MATE},
    {"R", "", BLACK_NO_MATE},
    {"PP", "PPP", PAWN_ENDING},
    {"P", "", PAWN_ENDING | BLACK_NO_MATE},
    {"Q", "Q", 0},
  };
  for (const case_t &c : cases) EXPECT_EQ(Slot(c.white, c.black).flags, c.flags) << c.white << " v " << c.black;
}

// The side ahead gets 2 per pawn and minus 4 per piece, counted over both colours. PP v RPP gives
// 2 x 4 - 4 x 1 = 4, negated because black leads.
TEST_F(MaterialTable, TradeDownScore) {
  struct case_t {
    const char *white, *black;
    int score;
  };
  const case_t cases[] = {
    {"R", "P", -2},          // 2 x 1 pawn - 4 x 1 piece
    {"QPPP", "PPP", 8},      // 2 x 6 - 4 x 1
    {"PP", "RPP", -4},       // black ahead: the sign turns
    {"N", "PP", 0},          // ahead by 150 only
    {"PPP", "P", 8},         // ahead by exactly two pawns
    {"RRPPPP", "RPPPP", 4},  // 2 x 8 - 4 x 3
  };
  for (const case_t &c : cases) EXPECT_EQ(Slot(c.white, c.black).score, c.score) << c.white << " v " << c.black;
}

TEST_F(MaterialTable, Phase) {
  struct case_t {
    const char *white, *black;
    int phase, phase256;
  };
  // phase depends on total value, pawns included: four rooks and ten pawns make 4 x 550 + 10 x 100
  // = 3200. phase256 ignores pawns, as sixteen of them leave the 255 of bare kings, and it rates
  // two queens like four rooks, 170 in both rows.
  const case_t cases[] = {
    {"Q", "Q", 7, 170},
    {"RRPPPPP", "RRPPPPP", 6, 170},  // 3200 < 3450: an ending
    {"QRRBBNNPPPPPPPP", "QRRBBNN", 2, 0},
    {"PPPPPPPP", "PPPPPPPP", 7, 255},
    {"N", "", 8, 244},
  };
  for (const case_t &c : cases) {
    EXPECT_EQ(Slot(c.white, c.black).phase, c.phase) << c.white << " v " << c.black;
    EXPECT_EQ(Slot(c.white, c.black).phase256, c.phase256) << c.white << " v " << c.black;
  }
}

// Colour-swapped configurations mirror each other.
TEST_F(MaterialTable, ColourSymmetry) {
  // 7 shares no factor with 486, so the samples still run through each white configuration.
  for (int index = 0; index < MATERIAL_SIZE; index += 7) {
    int counts[2][8] = {};
    MaterialFromIndex(counts, index);
    int swapped[2][8] = {};
    for (int p = 0; p < 8; p++) {
      swapped[white][p] = counts[black][p];
      swapped[black][p] = counts[white][p];
    }
    const material_slot_t &a = Material[index];
    const material_slot_t &b = Material[MaterialToIndex(swapped)];
    ASSERT_EQ(a.score, -b.score) << index;
    ASSERT_EQ(a.phase, b.phase) << index;
    ASSERT_EQ(a.phase256, b.phase256) << index;
    ASSERT_EQ(a.recog, b.recog) << index;
    // The white and black flags are different bits, so !! reduces both sides to 0 or 1 before they
    // are compared.
    ASSERT_EQ(!!(a.flags & WHITE_NO_MATE), !!(b.flags & BLACK_NO_MATE)) << index;
    ASSERT_EQ(!!(a.flags & WHITE_CAN_SAC), !!(b.flags & BLACK_CAN_SAC)) << index;
    ASSERT_EQ(a.flags & PAWN_ENDING, b.flags & PAWN_ENDING) << index;
  }
}

// An excess on one side or on both adds MATERIAL_SIZE once: QQ clamps to Q, index 1, and becomes
// 236196 + 1 = 236197. QQ and QQQ share that slot, so it keeps only the phases of the clamped
// counts.
TEST_F(MaterialTable, OverFullMaterialUsesNeutralEntries) {
  struct case_t {
    const char *white, *black;
    const char *clamped_white, *clamped_black;
  };
  const case_t cases[] = {
    {"QQ", "", "Q", ""},
    {"QQRR", "", "QRR", ""},
    {"NNN", "P", "NN", "P"},
    {"PPPPPPPPP", "", "PPPPPPPP", ""},
    {"K", "BBBPPPPPPPP", "", "BBPPPPPPPP"},
    {"QQQ", "RRR", "Q", "RR"},
  };
  for (const case_t &c : cases) {
    const int index = Index(c.white, c.black);
    ASSERT_GE(index, MATERIAL_SIZE) << c.white << " v " << c.black;
    ASSERT_LT(index, MATERIAL_TABLE_SIZE);
    EXPECT_TRUE(MaterialIndexIsNeutral(index));
    EXPECT_EQ(index - MATERIAL_SIZE, Index(c.clamped_white, c.clamped_black));
    const material_slot_t &s = Material[index];
    const material_slot_t &clamped = Slot(c.clamped_white, c.clamped_black);
    EXPECT_EQ(s.flags, 0) << c.white << " v " << c.black;
    EXPECT_EQ(s.recog, 0) << c.white << " v " << c.black;
    EXPECT_EQ(s.score, 0) << c.white << " v " << c.black;
    EXPECT_EQ(s.phase, clamped.phase);
    EXPECT_EQ(s.phase256, clamped.phase256);
  }
  // Summed digit weights would alias two queens and two rooks to a lone
  // knight, a configuration that cannot mate.
  const counts_t qqrr = Make("QQRR", "");
  int raw = 0;
  for (int c = 0; c < 2; c++)
    for (int p = 0; p < 8; p++) raw += qqrr.c[c][p] * MaterialDelta[c][p];
  ASSERT_EQ(raw, Index("N", ""));
  // The knight's slot has to carry the flag, or the last check could not tell a clamped index from
  // the summed one, 2 x 1 + 2 x 2 = 6.
  ASSERT_NE(Material[raw].flags & WHITE_NO_MATE, 0);
  EXPECT_EQ(Material[Index("QQRR", "")].flags & WHITE_NO_MATE, 0);
}

// Applies one change as make/unmake would and checks it against a fresh index.
class IncrementalIndex {
 public:
  explicit IncrementalIndex(const counts_t &start) : counts_(start), index_(MaterialToIndex(start.c)) {}

  void Add(int colour, int piece) {
    counts_.c[colour][piece]++;
    index_ = MaterialIndexAdd(index_, colour, piece, counts_.c[colour][piece]);
  }
  // The piece must be present, as the count is not checked. A neutral index holds clamped counts,
  // in which RR and RRR look alike, so it cannot always tell whether another kind is still over
  // its limit. MATERIAL_RECOMPUTE reports that, and the index is rebuilt from the full counts.
  void Remove(int colour, int piece) {
    counts_.c[colour][piece]--;
    index_ = MaterialIndexRemove(index_, colour, piece, counts_.c[colour][piece]);
    if (index_ == MATERIAL_RECOMPUTE) index_ = MaterialToIndex(counts_.c);
  }
  int index() const { return index_; }
  int fresh() const { return MaterialToIndex(counts_.c); }
  const counts_t &counts() const { return counts_; }

 private:
  counts_t counts_;
  int index_;
};

TEST_F(MaterialTable, ThreeQueensCapturedOneByOne) {
  IncrementalIndex board(Make("QQQ", "RP"));
  struct step_t {
    bool neutral;
    int flags, recog;
  };
  // After each capture of a white queen: two left, one left, none left.
  const step_t steps[] = {
    {true, 0, 0},
    {false, 0, 0},
    {false, WHITE_NO_MATE, 0},
  };
  ASSERT_TRUE(MaterialIndexIsNeutral(board.index()));
  EXPECT_EQ(Material[board.index()].flags, 0);
  for (const step_t &step : steps) {
    board.Remove(white, queen);
    const int index = board.index();
    ASSERT_GE(index, 0);
    ASSERT_LT(index, MATERIAL_TABLE_SIZE);
    ASSERT_EQ(index, board.fresh());
    EXPECT_EQ(MaterialIndexIsNeutral(index), step.neutral);
    EXPECT_EQ(Material[index].flags, step.flags);
    EXPECT_EQ(Material[index].recog, step.recog);
  }
  EXPECT_EQ(board.index(), Index("", "RP"));
}

TEST_F(MaterialTable, PromotionsPastTheLimitAndBack) {
  IncrementalIndex board(Make("QPPP", "NN"));
  // Promote all three pawns to queens, then unmake in reverse order.
  for (int i = 0; i < 3; i++) {
    // Queens go to 2, 3 and 4, so the index turns neutral on the first pass and the later pawn
    // removals start from a neutral one.
    board.Remove(white, pawn);
    board.Add(white, queen);
    ASSERT_EQ(board.index(), board.fresh()) << i;
    ASSERT_TRUE(MaterialIndexIsNeutral(board.index()));
    EXPECT_EQ(Material[board.index()].flags, 0);
  }
  for (int i = 0; i < 3; i++) {
    // On the last pass the queens drop from 2 to 1 and the index must leave the neutral range
    // before the pawn is added.
    board.Remove(white, queen);
    board.Add(white, pawn);
    ASSERT_EQ(board.index(), board.fresh()) << i;
  }
  EXPECT_EQ(board.index(), Index("QPPP", "NN"));
  EXPECT_FALSE(MaterialIndexIsNeutral(board.index()));
}

TEST_F(MaterialTable, KingsAreNotCounted) {
  const int index = Index("RP", "");
  EXPECT_EQ(MaterialIndexAdd(index, white, king, 1), index);
  EXPECT_EQ(MaterialIndexRemove(index, black, king, 0), index);
  EXPECT_EQ(MaterialIndexAdd(index, black, empty, 1), index);
}

// Random captures and promotions, also far beyond the digit limits: the
// incremental index always equals the fresh one and stays inside the table.
TEST_F(MaterialTable, RandomWalkMatchesFreshIndex) {
  std::mt19937 rng(20240611);
  IncrementalIndex board(Make("QRRBBNNPPPPPPPP", "QRRBBNNPPPPPPPP"));
  for (int step = 0; step < 200000; step++) {
    const int colour = static_cast<int>(rng() % 2);
    const int piece = pawn + static_cast<int>(rng() % 5);
    const int n = board.counts().c[colour][piece];
    const int cap = piece == pawn ? 10 : 4;
    // A kind at 0 can only be added and one at its cap only removed, so counts stay within 0 to 10
    // pawns and 0 to 4 of the others, beyond the limits but bounded.
    if (n > 0 && (n >= cap || rng() % 2))
      board.Remove(colour, piece);
    else
      board.Add(colour, piece);
    ASSERT_GE(board.index(), 0) << step;
    ASSERT_LT(board.index(), MATERIAL_TABLE_SIZE) << step;
    ASSERT_EQ(board.index(), board.fresh()) << step;
  }
}

}  // namespace
