#include "eval/wdl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../board/board_tables.h"
#include "eval/score.h"

namespace {

// One set of parameters in every bucket, so that the figures below can be
// worked out by hand.
wdl_model_t Uniform(double centre, double scale) {
  wdl_model_t m;
  for (wdl_param_t &p : m.bucket) p = {centre, scale};
  return m;
}

}  // namespace

TEST(Wdl, ScoresMapToPerMilleChancesOfTheLogisticModel) {
  const wdl_model_t m = Uniform(100, 50);
  struct {
    int score;
    wdl_t want;
  } cases[] = {
      // At the centre the side to move wins half its games; the loss is
      // 1 / (1 + e^4) = 1.8 %.
      {100, {500, 482, 18}},
      {0, {119, 762, 119}},
      {-100, {18, 482, 500}},
      {300, {982, 18, 0}},
      // Far past the centre the draw vanishes and the sum stays 1000.
      {9000, {1000, 0, 0}},
      // Mates, for and against the side to move, whatever the model says.
      {MATE - 1, {1000, 0, 0}},
      {MATE_BOUND + 1, {1000, 0, 0}},
      {-MATE + 2, {0, 0, 1000}},
  };
  for (const auto &c : cases) {
    const wdl_t got = WdlFromScore(&m, 2, c.score);
    EXPECT_EQ(got.win, c.want.win) << c.score;
    EXPECT_EQ(got.draw, c.want.draw) << c.score;
    EXPECT_EQ(got.loss, c.want.loss) << c.score;
  }
}

// Each bucket has its own parameters: a wide bucket and a narrow one give
// different chances for the same score.
TEST(Wdl, EachMaterialBucketUsesItsOwnParameters) {
  wdl_model_t m = Uniform(100, 50);
  m.bucket[0] = {200, 100};
  EXPECT_EQ(WdlFromScore(&m, 0, 200).win, 500);
  EXPECT_EQ(WdlFromScore(&m, 1, 200).win, 881);
  // A bucket out of range is clamped, never read past the table.
  EXPECT_EQ(WdlFromScore(&m, -3, 200).win, 500);
  EXPECT_EQ(WdlFromScore(&m, WDL_BUCKETS + 5, 100).win, 500);
}

// The built-in model is sound: every score's chances add up to 1000, the
// win chance never falls as the score rises, a score and its negation swap
// win and loss, and with less material a level score is more often drawn.
TEST(Wdl, BuiltInModelIsMonotoneSymmetricAndSumsTo1000) {
  const wdl_model_t *m = WdlDefaultModel();
  ASSERT_TRUE(WdlModelValid(m));
  for (int b = 0; b < WDL_BUCKETS; b++) {
    int last_win = -1;
    for (int s = -2000; s <= 2000; s += 5) {
      const wdl_t w = WdlFromScore(m, b, s);
      ASSERT_EQ(w.win + w.draw + w.loss, 1000) << b << " " << s;
      ASSERT_GE(w.draw, 0);
      ASSERT_GE(w.win, last_win) << b << " " << s;
      last_win = w.win;
      const wdl_t mirror = WdlFromScore(m, b, -s);
      ASSERT_EQ(w.win, mirror.loss) << b << " " << s;
    }
  }
  for (int b = 1; b < WDL_BUCKETS; b++)
    EXPECT_GE(WdlFromScore(m, b - 1, 0).draw, WdlFromScore(m, b, 0).draw) << b;
  wdl_model_t bad = *m;
  bad.bucket[3].scale = 0;
  EXPECT_FALSE(WdlModelValid(&bad));
  bad = *m;
  bad.bucket[0].centre = -5;
  EXPECT_FALSE(WdlModelValid(&bad));
}

// Material: minor pieces 1, rooks 2, queens 4, both sides, at most 24; pawns
// and kings count nothing.
TEST(Wdl, MaterialCountAndBuckets) {
  struct {
    const char *fen;
    int material, bucket;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 24, 5},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, 0},
      {"4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", 0, 0},
      {"r3k3/8/8/8/8/8/8/RQ2K3 w - - 0 1", 8, 2},
      {"rn2k3/8/8/8/8/8/8/RNB1K3 w - - 0 1", 7, 1},
      // Promoted queens: more than the start position still counts 24.
      {"qqqqk3/8/8/8/8/8/8/QQQQK3 w - - 0 1", 24, 5},
      {"qqq1k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1", 24, 5},
      {"r1q1k3/8/8/8/8/8/8/R1Q1K1B1 w - - 0 1", 13, 3},
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(WdlMaterial(&board), c.material) << c.fen;
    EXPECT_EQ(WdlBucket(WdlMaterial(&board)), c.bucket) << c.fen;
  }
  EXPECT_EQ(WdlBucket(-1), 0);
  EXPECT_EQ(WdlBucket(23), 5);
  EXPECT_EQ(WdlBucket(20), 5);
  EXPECT_EQ(WdlBucket(19), 4);
}
