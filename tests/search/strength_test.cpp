// The strength limit: node budget and spread from the rating, and the pick among lines.
#include "search/strength.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

double draw_value = 0.0;
double Draw() { return draw_value; }

TEST(StrengthTest, BudgetAndSpreadFollowTheRatingWithinItsRange) {
  // Below and above the range the ends apply.
  EXPECT_EQ(StrengthNodes(0), StrengthNodes(ELO_MIN));
  EXPECT_EQ(StrengthNodes(5000), StrengthNodes(ELO_MAX));
  EXPECT_EQ(StrengthSpread(ELO_MAX), 0);
  EXPECT_EQ(StrengthSpread(-7), StrengthSpread(ELO_MIN));
  // More rating: never fewer nodes, never more spread.
  for (int elo = ELO_MIN; elo < ELO_MAX; elo += 50) {
    SCOPED_TRACE(elo);
    EXPECT_LT(StrengthNodes(elo), StrengthNodes(elo + 50));
    EXPECT_GE(StrengthSpread(elo), StrengthSpread(elo + 50));
    EXPECT_GT(StrengthNodes(elo), 0u);
  }
  EXPECT_GT(StrengthSpread(ELO_MIN), 0);
}

TEST(StrengthTest, PickStaysWithTheBestWithoutSpreadAndOnlyStraysByTheSpread) {
  const int scores[] = {50, 49, -20, -400};
  struct case_t {
    int elo;
    double draw;
    int pick;
  } cases[] = {
      {ELO_MAX, 0.9, 0},  // no spread: the best, even on a tie of draws
      {ELO_MAX, 0.0, 0},
      {ELO_MIN, 0.0, 0},  // equal draws: the first of the best scores
  };
  for (const case_t &c : cases) {
    draw_value = c.draw;
    EXPECT_EQ(StrengthPick(scores, 4, c.elo, Draw), c.pick) << c.elo << " " << c.draw;
  }
  // A draw sequence that favours the later lines: the pick goes as far as the spread reaches.
  static int calls;
  static double sequence[4];
  auto seq = []() { return sequence[calls++ % 4]; };
  const double favour_last[] = {0.0, 0.0, 0.0, 0.999};
  std::copy(favour_last, favour_last + 4, sequence);
  calls = 0;
  // Spread at the lowest rating covers 70 but not 450 centipawns.
  int spread = StrengthSpread(ELO_MIN);
  ASSERT_GT(spread, 70);
  ASSERT_LT(spread, 450);
  EXPECT_EQ(StrengthPick(scores, 4, ELO_MIN, seq), 0);
  const double favour_third[] = {0.0, 0.0, 0.999, 0.0};
  std::copy(favour_third, favour_third + 4, sequence);
  calls = 0;
  EXPECT_EQ(StrengthPick(scores, 4, ELO_MIN, seq), 2);
  // One line: nothing to choose.
  EXPECT_EQ(StrengthPick(scores, 1, ELO_MIN, seq), 0);
}

}  // namespace
