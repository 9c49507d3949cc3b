#pragma once
// Scores: centipawns (a pawn about 100) from the side to move's point of view.
// Shared by the evaluation, the search, the transposition table and the
// tablebases; includes nothing.
#include <cstdint>

// A side mated at ply p from the root scores -MATE + p.
inline constexpr int MATE = 10000;
// Beyond it a score announces a mate: MATE less the 256 plies a mate can be away.
inline constexpr int MATE_BOUND = 9744;
// The open bounds of a full window: every score lies strictly inside them.
inline constexpr int INFINITE_SCORE = 99999;
// Below every score and both bounds: no score is known yet.
inline constexpr int NO_SCORE = -100000;

// True for a score that announces a mate, for either side.
inline constexpr bool IsMateScore(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

// What a stored score says (the flag of a transposition table or evaluation cache
// entry); 0 marks an entry never written.
inline constexpr uint8_t QUIESCENT = 0x01;   // depth 0: a quiescence result, no bound
inline constexpr uint8_t LOWERBOUND = 0x02;  // score >= beta (fail high)
inline constexpr uint8_t UPPERBOUND = 0x04;  // score <= alpha (fail low)
inline constexpr uint8_t EXACTSCORE = 0x08;  // alpha < score < beta
