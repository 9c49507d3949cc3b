/*
 * Turns win, draw and loss counts into an Elo estimate with its interval and into a sequential
 * test verdict. Both rest on the mean score and the per-game variance. SprtDecision takes the
 * ratio SprtLlr computes and needs the same sprt_t.
 */
#include "sprt.h"

#include <cmath>
#include <limits>

namespace {

// The score variance of one game, estimated from the results.
double GameVariance(const wdl_t &wdl) {
  const double n = wdl.Games();
  if (n <= 0) return 0;
  const double s = WdlScore(wdl);
  // 6 wins, 2 draws and 2 losses give s = 0.7 and (0.54 + 0.08 + 0.98) / 10 = 0.16.
  return (wdl.wins * (1 - s) * (1 - s) + wdl.draws * (0.5 - s) * (0.5 - s) + wdl.losses * s * s) / n;
}

}  // namespace

double WdlScore(const wdl_t &wdl) {
  const int n = wdl.Games();
  return n > 0 ? (wdl.wins + 0.5 * wdl.draws) / n : 0.5;
}

double EloFromScore(double score) {
  if (score <= 0) return -std::numeric_limits<double>::infinity();
  if (score >= 1) return std::numeric_limits<double>::infinity();
  return -400.0 * std::log10(1.0 / score - 1.0);
}

double ScoreFromElo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

elo_estimate_t EloEstimate(const wdl_t &wdl) {
  elo_estimate_t e;
  const double inf = std::numeric_limits<double>::infinity();
  const int n = wdl.Games();
  const double s = WdlScore(wdl);
  e.elo = n > 0 ? EloFromScore(s) : 0;
  const double var = GameVariance(wdl);
  if (n == 0 || var <= 0) {
    e.low = -inf;
    e.high = inf;
    e.error = inf;
    return e;
  }
  const double dev = 1.959963984540054 * std::sqrt(var / n);
  // The ends are converted separately, so the interval is generally not symmetric around elo; an
  // end at or past 0 or 1 becomes infinite, and error with it.
  e.low = EloFromScore(s - dev);
  e.high = EloFromScore(s + dev);
  e.error = (e.high - e.low) / 2;
  return e;
}

double SprtLowerBound(const sprt_t &sprt) { return std::log(sprt.beta / (1 - sprt.alpha)); }

double SprtUpperBound(const sprt_t &sprt) { return std::log((1 - sprt.beta) / sprt.alpha); }

double SprtLlr(const wdl_t &wdl, const sprt_t &sprt) {
  const double var = GameVariance(wdl);
  if (var <= 0) return 0;
  const double s = WdlScore(wdl);
  const double s0 = ScoreFromElo(sprt.elo0), s1 = ScoreFromElo(sprt.elo1);
  // With elo1 above elo0 this is positive when the score lies above the midpoint of s0 and s1; for
  // 0 and 10 Elo that is about 0.507.
  return wdl.Games() * (s1 - s0) * (2 * s - s0 - s1) / (2 * var);
}

std::string SprtDecision(double llr, const sprt_t &sprt) {
  if (llr >= SprtUpperBound(sprt)) return "H1 accepted";
  if (llr <= SprtLowerBound(sprt)) return "H0 accepted";
  return "";
}
