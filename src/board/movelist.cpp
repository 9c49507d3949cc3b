#include "board/movelist.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/move.h"
#include "board/notation.h"
#include "base/log.h"

namespace {

// Prints long text in pieces that the output functions take whole.
void OutputLong(const char *text) {
  constexpr size_t kPiece = 2048;
  size_t len = strlen(text);
  char piece[kPiece + 1];
  while (len > 0) {
    const size_t n = len < kPiece ? len : kPiece;
    memcpy(piece, text, n);
    piece[n] = '\0';
    Output("%s", piece);
    text += n;
    len -= n;
  }
}

}  // namespace

int MoveListAdd(const board_t *board, movelist_t *movelist, const leaf *p) {
  (void)board;
  if (movelist->gencnt >= MAXMOVES) return 0;
  movelist->moves[movelist->gencnt++] = *p;
  return 1;
}

void MoveListCopy(movelist_t *dst, const movelist_t *src) {
  if (dst == src) return;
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

void MoveListFromString(const board_t *board, movelist_t *movelist, const char *text) {
  MoveListInit(movelist);
  if (!text) return;
  char word[64];
  while (MoveTextToken(&text, word, sizeof word)) {
    if (word[0] >= '0' && word[0] <= '9') {
      // A number is the score of the move before it.
      long long value = 0;
      for (const char *p = word; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) value = INT_MAX;
      }
      if (movelist->gencnt > 0) movelist->moves[movelist->gencnt - 1].score = static_cast<int>(value);
      continue;
    }
    int move = 0;
    if (MoveFromString(board, &move, word) && move) {
      const leaf entry = {move, MOVELIST_NO_SCORE};
      MoveListAdd(board, movelist, &entry);
    }
  }
}

void MoveListToString(const board_t *board, const movelist_t *movelist, char *out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  size_t len = 0;
  for (int i = 0; i < movelist->gencnt; i++) {
    char text[SAN_SIZE + 1];
    if (board)
      MoveToSAN(board, movelist->moves[i].move, text);
    else
      MoveToLAN(nullptr, movelist->moves[i].move, text);
    char entry[40];
    if (movelist->moves[i].score == MOVELIST_NO_SCORE)
      snprintf(entry, sizeof entry, "%s%s", i ? "  " : "", text);
    else
      snprintf(entry, sizeof entry, "%s%s=%d", i ? "  " : "", text, movelist->moves[i].score);
    const size_t n = strlen(entry);
    if (len + n + 1 > size) break;  // never cut an entry in half
    memcpy(out + len, entry, n + 1);
    len += n;
  }
}

void MoveListShow(const board_t *board, const movelist_t *movelist) {
  char text[MOVELIST_TEXT_SIZE];
  MoveListToString(board, movelist, text, sizeof text);
  OutputLong(text);
  Output("\n");
}

leaf *MoveListPickUniform(movelist_t *movelist) {
  if (movelist->gencnt <= 0) return nullptr;
  return &movelist->moves[rand() % movelist->gencnt];
}

leaf *MoveListPickRandom(movelist_t *movelist) {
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
  for (leaf *p = head + 1; p < end; p++)
    if (p->score > best->score) best = p;
  if (best != head) {
    const leaf t = *head;
    *head = *best;
    *best = t;
  }
}
