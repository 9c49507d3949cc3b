#pragma once
// Result kinds of the endgame scorers: how the evaluation must read the score
// a scorer returns.

inline constexpr int EG_NONE = 1;    // nothing known; the score is ignored
inline constexpr int EG_LOWER = 2;   // the true score is at least the returned score
inline constexpr int EG_UPPER = 4;   // the true score is at most the returned score
inline constexpr int EG_EXACT = 8;   // the returned score is the evaluation
inline constexpr int EG_SCALE = 16;  // the score is a scale factor in sixteenths

// Bound for every score an endgame scorer returns: far from the mate range
// (beyond MATE_BOUND), so that no static score can be read as a mate.
inline constexpr int EG_SCORE_LIMIT = 5000;

inline int EgClampScore(int score) {
  return score > EG_SCORE_LIMIT ? EG_SCORE_LIMIT : score < -EG_SCORE_LIMIT ? -EG_SCORE_LIMIT : score;
}
