#pragma once
// The search signature: the node count of fixed-depth searches over four
// positions. Two builds that search and evaluate alike give the same number,
// so any change of the search's behaviour shows up in it.
#include <cstdint>

// Depth of every signature search, plies.
inline constexpr int SIG_DEPTH = 12;

// Searches the signature positions in order to depth plies each, the
// transposition table kept between them (so the order is part of the result);
// returns the total of search and quiescence nodes.
uint64_t SigCompute(int depth = SIG_DEPTH);
