#include "search/history.h"

#include <algorithm>

#include "board/board.h"
#include "board/move.h"
#include "search/switches.h"

history_t History;

namespace {

// The counter of the piece of the side to move on the move's from-square, or
// -1 when the square does not hold one (a stale or colliding hash move).
int HistoryIndex(const board_t *board, int move) {
  const int from = MoveFrom(move);
  const int side = board->side;
  const int kind = board->cboard[from];
  if (kind < pawn || kind > king) return -1;
  if (!(board->friends[side] & bitboards.BitPosArray[from])) return -1;
  return MoveTo(move) * 12 + side * 6 + (kind - 1);
}

}  // namespace

void HistoryInit(history_t *history) {
  std::fill(history->history, history->history + HISTORY_SIZE, 0);
  history->history_max = HISTORY_CEILING;
  history->history_fill = 0;
}

void HistoryGood(history_t *history, const board_t *board, int move, int depth) {
  if (move & (PROMOTION_MASK | CAPTURE_MASK)) return;
  if (board->cboard[MoveTo(move)] != empty) return;
  const int index = HistoryIndex(board, move);
  if (index < 0) return;
  int32_t &counter = history->history[index];
  counter += depth * depth * search.HistoryGood;
  history->history_fill = std::max(history->history_fill, counter);
  history->history_max -= search.HistoryBad;
  if (history->history_fill < history->history_max) return;
  // The falling ceiling has met the largest counter: lift every counter by
  // what the ceiling lost, cap and halve. Old rewards fade, the order stays.
  const int32_t shift = HISTORY_CEILING - history->history_max;
  history->history_max = HISTORY_CEILING;
  history->history_fill = 0;
  for (int32_t &c : history->history) {
    c = std::min(c + shift, HISTORY_CEILING) / 2;
    history->history_fill = std::max(history->history_fill, c);
  }
}

int HistoryGet(const history_t *history, const board_t *board, int move) {
  const int index = HistoryIndex(board, move);
  if (index < 0) return 0;
  return history->history[index] >> 6;
}
