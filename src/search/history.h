#pragma once
// The history table: how often each quiet move (by piece, colour and target
// square) raised alpha in the current search, weighted by the square of the
// remaining depth and aged so that the counters stay below 2^20.
//
// Kept free of anything above the board: the search-data record points to it.
#include <cstdint>

struct board_t;

// Counters of the table: to-square x 12 + side x 6 + (piece kind - 1).
inline constexpr int HISTORY_SIZE = 768;
// Ceiling of every counter; history_max starts here after every rescale.
inline constexpr int32_t HISTORY_CEILING = 1048576;

struct history_t {
  int32_t history[HISTORY_SIZE];
  int32_t history_max;   // falls with every reward; a rescale runs when the largest counter meets it
  int32_t history_fill;  // the largest counter since the last rescale
};

// The table of the running search.
extern history_t History;

// Zeroes every counter and history_fill; history_max = HISTORY_CEILING.
void HistoryInit(history_t *history);
// Rewards a quiet move that raised alpha at the given remaining depth.
// Promotions, captures (by the captured-piece bits or an occupied target)
// and moves whose from-square does not hold a piece of the side to move are
// ignored.
void HistoryGood(history_t *history, const board_t *board, int move, int depth);
// The move's counter / 64 (below 16384); 0 when the from-square holds no
// piece of the side to move.
int HistoryGet(const history_t *history, const board_t *board, int move);
