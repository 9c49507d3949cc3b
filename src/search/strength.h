#pragma once
// Playing below full strength for human opponents: a rating sets how many
// nodes a move may take and how freely the choice strays from the best of
// a few lines searched side by side.
#include <cstdint>

// The ratings the limit is calibrated for.
inline constexpr int ELO_MIN = 1000;
inline constexpr int ELO_MAX = 2400;
inline constexpr int ELO_DEFAULT = 1500;
// Lines a limited search keeps to choose its move from.
inline constexpr int STRENGTH_LINES = 4;

// The rating within the calibrated range.
int StrengthClampElo(int elo);
// Nodes one move may search at this rating.
uint64_t StrengthNodes(int elo);
// Centipawns of random preference a line may gain over the best: none at
// the top rating, the most at the lowest.
int StrengthSpread(int elo);
// The line to play, out of count lines with these scores (best first):
// the line whose score plus a random share of the spread is largest.
// draw() returns values uniform in [0, 1).
int StrengthPick(const int *scores, int count, int elo, double (*draw)());
