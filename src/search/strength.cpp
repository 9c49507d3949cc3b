#include "search/strength.h"

#include <cmath>

namespace {

// Nodes per move at ELO_MIN, and the rating points that double them.
constexpr double BASE_NODES = 400.0;
constexpr double DOUBLING = 150.0;
// Spread at ELO_MIN, falling linearly to 0 at ELO_MAX.
constexpr int MAX_SPREAD = 300;

}  // namespace

int StrengthClampElo(int elo) { return elo < ELO_MIN ? ELO_MIN : elo > ELO_MAX ? ELO_MAX : elo; }

uint64_t StrengthNodes(int elo) {
  double steps = static_cast<double>(StrengthClampElo(elo) - ELO_MIN) / DOUBLING;
  return static_cast<uint64_t>(BASE_NODES * std::exp2(steps));
}

int StrengthSpread(int elo) { return MAX_SPREAD * (ELO_MAX - StrengthClampElo(elo)) / (ELO_MAX - ELO_MIN); }

int StrengthPick(const int *scores, int count, int elo, double (*draw)()) {
  const double spread = StrengthSpread(elo);
  int pick = 0;
  double best = 0;
  for (int i = 0; i < count; i++) {
    double value = scores[i] + spread * draw();
    if (i == 0 || value > best) {
      pick = i;
      best = value;
    }
  }
  return pick;
}
