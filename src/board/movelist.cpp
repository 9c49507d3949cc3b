/*
 * Fills, copies, searches and picks from a list of scored moves, of which only the first gencnt
 * array entries are in use. The functions that return an entry point into the list itself, so it
 * can be rescored in place, but the pointer names another move once entries are swapped or
 * overwritten.
 */
#include "board/movelist.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/move.h"
#include "base/log.h"

int MoveListAdd(const board_t *board, movelist_t *movelist, const leaf *p) {
  (void)board;
  if (movelist->gencnt >= MAXMOVES) return 0;
  movelist->moves[movelist->gencnt++] = *p;
  return 1;
}

void MoveListCopy(movelist_t *dst, const movelist_t *src) {
  if (dst == src) return;
  // A negative count would become a huge size in memcpy, and one above MAXMOVES would overrun both
  // arrays.
  const int n = src->gencnt < 0 ? 0 : (src->gencnt > MAXMOVES ? MAXMOVES : src->gencnt);
  memcpy(dst->moves, src->moves, sizeof(leaf) * n);
  dst->gencnt = n;
}

int MoveListContains(const movelist_t *movelist, int move) {
  for (int i = 0; i < movelist->gencnt; i++)
    if ((movelist->moves[i].move & MOVEMASK) == (move & MOVEMASK)) return 1;
  return 0;
}

leaf *MoveListFind(movelist_t *movelist, int move) {
  for (int i = 0; i < movelist->gencnt; i++)
    if ((movelist->moves[i].move & MOVEMASK) == (move & MOVEMASK)) return &movelist->moves[i];
  return nullptr;
}

leaf *MoveListPickUniform(movelist_t *movelist) {
  if (movelist->gencnt <= 0) return nullptr;
  return &movelist->moves[rand() % movelist->gencnt];
}

leaf *MoveListPickRandom(movelist_t *movelist) {
  // An empty list still uses up one rand() draw, as the other paths do, so the random sequence
  // advances equally.
  if (movelist->gencnt <= 0) {
    (void)rand();
    return nullptr;
  }
  int64_t sum = 0;
  for (int i = 0; i < movelist->gencnt; i++) sum += movelist->moves[i].score;
  int64_t r = rand();
  if (sum <= 0) return nullptr;
  r %= sum;
  int64_t running = 0;
  // Scores 3, 0, 5 sum to 8: r from 0 to 2 takes the first entry, 3 to 7 the third; a zero score
  // is never picked.
  for (int i = 0; i < movelist->gencnt; i++) {
    running += movelist->moves[i].score;
    if (running > r) return &movelist->moves[i];
  }
  return nullptr;
}

leaf *MoveListPickBest(movelist_t *movelist) {
  if (movelist->gencnt <= 0) return nullptr;
  leaf *best = &movelist->moves[0];
  int best_score = -MOVELIST_NO_SCORE;
  for (int i = 0; i < movelist->gencnt; i++) {
    if (movelist->moves[i].score > best_score) {
      best = &movelist->moves[i];
      best_score = best->score;
    }
  }
  return best;
}

void MoveListPickSel(movelist_t *movelist, leaf *head) {
  leaf *end = movelist->moves + movelist->gencnt;
  if (head < movelist->moves || head >= end) return;
  leaf *best = head;
  // Calling this with head one entry further each time sorts the list only as far as the caller
  // gets.
  for (leaf *p = head + 1; p < end; p++)
    if (p->score > best->score) best = p;
  if (best != head) {
    const leaf t = *head;
    *head = *best;
    *best = t;
  }
}
