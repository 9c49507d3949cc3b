#pragma once
// The statistics of a match: the Elo difference its score shows with a 95 %
// interval, and a sequential probability ratio test between two Elo
// hypotheses on the trinomial (win/draw/loss) results.
#include <string>

struct wdl_t {
  int wins = 0, draws = 0, losses = 0;  // from the first engine's view
  int Games() const { return wins + draws + losses; }
};

// The score fraction: (wins + draws / 2) / games; 0.5 without games.
double WdlScore(const wdl_t &wdl);
// The Elo difference of a score fraction (logistic model); +-inf at 1 and 0.
double EloFromScore(double score);
// The score fraction an Elo difference predicts.
double ScoreFromElo(double elo);

struct elo_estimate_t {
  double elo = 0;     // point estimate
  double error = 0;   // half the width of the 95 % interval; inf when it cannot be bounded
  double low = 0, high = 0;  // the interval's ends
};
// The Elo of the result with its 95 % interval from the games' variance
// (normal approximation). Without games, or with every game won or lost, the
// interval is unbounded.
elo_estimate_t EloEstimate(const wdl_t &wdl);

struct sprt_t {
  double elo0 = 0, elo1 = 10, alpha = 0.05, beta = 0.05;
};
// The bounds of the log-likelihood ratio: accept H0 below lower, H1 above upper.
double SprtLowerBound(const sprt_t &sprt);
double SprtUpperBound(const sprt_t &sprt);
// The log-likelihood ratio of H1 (elo1) against H0 (elo0) for the result, in
// the generalised SPRT's normal approximation of the trinomial: the per-game
// score variance is estimated from the games. 0 while the games show no
// variance (none played, or all with one result and fewer than two of them).
double SprtLlr(const wdl_t &wdl, const sprt_t &sprt);
// "H1 accepted", "H0 accepted" or "" (continue) for an LLR.
std::string SprtDecision(double llr, const sprt_t &sprt);
