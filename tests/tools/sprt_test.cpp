// The match statistics: Elo and its interval on fixtures worked out by hand,
// the test's bounds, the sign and symmetry of the log-likelihood ratio, and
// the error rates the test keeps on simulated matches.
#include "play/sprt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(MatchStats, EloOfKnownScores) {
  // 75 % is 400 log10(3) Elo; the scale is antisymmetric around 50 %.
  EXPECT_NEAR(EloFromScore(0.75), 190.849, 1e-3);
  EXPECT_NEAR(EloFromScore(0.25), -190.849, 1e-3);
  EXPECT_NEAR(EloFromScore(0.5), 0.0, 1e-12);
  EXPECT_NEAR(ScoreFromElo(EloFromScore(0.6)), 0.6, 1e-12);
  EXPECT_TRUE(std::isinf(EloFromScore(1.0)) && EloFromScore(1.0) > 0);
  EXPECT_TRUE(std::isinf(EloFromScore(0.0)) && EloFromScore(0.0) < 0);
}

TEST(MatchStats, EloIntervalOnFixtures) {
  // 60 wins, 100 draws, 40 losses: score 0.55, per-game variance 0.1475 / 2 ... worked out:
  // variance = (60*0.45^2 + 100*0.05^2 + 40*0.55^2) / 200 = 0.1475, deviation 1.96 sqrt(0.1475/200).
  struct fixture_t {
    wdl_t wdl;
    double elo, low, high;
  } const cases[] = {
      {{60, 100, 40}, 34.860, 1.038, 69.356},
      {{40, 100, 60}, -34.860, -69.356, -1.038},
      {{300, 400, 300}, 0.0, -16.693, 16.693},
  };
  for (const fixture_t &c : cases) {
    const elo_estimate_t e = EloEstimate(c.wdl);
    EXPECT_NEAR(e.elo, c.elo, 2e-3) << c.wdl.wins << "/" << c.wdl.draws << "/" << c.wdl.losses;
    EXPECT_NEAR(e.low, c.low, 2e-3);
    EXPECT_NEAR(e.high, c.high, 2e-3);
    EXPECT_NEAR(e.error, (c.high - c.low) / 2, 2e-3);
  }
  // No games, or games of one result only: nothing bounds the interval.
  for (const wdl_t &w : {wdl_t{0, 0, 0}, wdl_t{5, 0, 0}, wdl_t{0, 7, 0}}) EXPECT_TRUE(std::isinf(EloEstimate(w).error));
}

TEST(MatchStats, SprtBoundsAndLlr) {
  const sprt_t t{0, 10, 0.05, 0.05};
  EXPECT_NEAR(SprtLowerBound(t), -2.944439, 1e-6);
  EXPECT_NEAR(SprtUpperBound(t), 2.944439, 1e-6);
  const sprt_t skew{0, 5, 0.05, 0.10};
  EXPECT_NEAR(SprtLowerBound(skew), std::log(0.10 / 0.95), 1e-12);
  EXPECT_NEAR(SprtUpperBound(skew), std::log(0.90 / 0.05), 1e-12);
  // LLR: N (s1 - s0)(2s - s0 - s1) / (2 var); 60/100/40: 200 * 0.014389 * 0.085611 / 0.295 = 1.0055.
  EXPECT_NEAR(SprtLlr({60, 100, 40}, t), 1.00549, 1e-4);
  EXPECT_NEAR(SprtLlr({300, 400, 300}, t), -0.68997, 1e-4);
  // Evidence grows with the games at the same score, and a score above the midpoint of
  // the hypotheses (5 Elo) speaks for H1, one below it for H0.
  EXPECT_NEAR(SprtLlr({120, 200, 80}, t), 2 * SprtLlr({60, 100, 40}, t), 1e-9);
  EXPECT_LT(SprtLlr({40, 100, 60}, t), 0);
  EXPECT_EQ(SprtLlr({0, 0, 0}, t), 0);
  EXPECT_EQ(SprtDecision(3.0, t), "H1 accepted");
  EXPECT_EQ(SprtDecision(-3.0, t), "H0 accepted");
  EXPECT_EQ(SprtDecision(0.0, t), "");
}

// Simulated matches at a true Elo with 40 % draws, until the test decides.
double AcceptanceRate(double true_elo, const sprt_t &t, int runs, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const double draw = 0.4;
  const double s = ScoreFromElo(true_elo);
  const double win = s - draw / 2;
  int accepted = 0;
  for (int r = 0; r < runs; r++) {
    wdl_t wdl;
    for (int g = 0; g < 200000; g++) {
      const double x = u(rng);
      if (x < win) wdl.wins++;
      else if (x < win + draw) wdl.draws++;
      else wdl.losses++;
      const std::string d = SprtDecision(SprtLlr(wdl, t), t);
      if (!d.empty()) {
        accepted += d == "H1 accepted";
        break;
      }
    }
  }
  return static_cast<double>(accepted) / runs;
}

TEST(MatchStats, SprtKeepsItsErrorRates) {
  const sprt_t t{0, 10, 0.05, 0.05};
  // At elo0 H1 is accepted about alpha of the time, at elo1 about 1 - beta of the time.
  EXPECT_LT(AcceptanceRate(0, t, 200, 1), 0.10);
  EXPECT_GT(AcceptanceRate(10, t, 200, 2), 0.90);
  // Far from the hypotheses the answer is plain.
  EXPECT_GT(AcceptanceRate(30, t, 50, 3), 0.99);
  EXPECT_LT(AcceptanceRate(-20, t, 50, 4), 0.01);
}

}  // namespace
