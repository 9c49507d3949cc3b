/*
 * Converts lines of moves to and from text, edits them at the front and checks them. Reading,
 * writing and checking replay the line on a local copy of the board, because each move has to be
 * judged in the position reached by the moves before it. The front edits only shift move words and
 * test no legality.
 */
#include "board/moveseq.h"

#include <cstring>

#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/null.h"
#include "base/log.h"

namespace {

// Writes the line into out, each move as SAN (san) or coordinates, replaying
// it on a copy of the board. A move that cannot be played in its position
// stops the replay; it and the rest are written as plain coordinates.
void MoveSeqToText(const board_t *board, const moveseq_t *moveseq, char *out, size_t size,
                   bool san) {
  if (size == 0) return;
  out[0] = '\0';
  board_t copy = *board;
  bool playable = true;
  size_t len = 0;
  const int n = moveseq->gencnt < MOVESEQ_SIZE ? moveseq->gencnt : MOVESEQ_SIZE;
  for (int i = 0; i < n; i++) {
    const int move = moveseq->moves[i];
    // MoveIsPseudoLegal rejects NULLMOVE, whose bit is not among the fields it accepts, so null
    // moves skip it and get their own test on the next line.
    if (playable && move != NULLMOVE && !MoveIsPseudoLegal(&copy, move)) playable = false;
    if (playable && move == NULLMOVE && copy.in_check) playable = false;

    char text[SAN_SIZE + 1];
    // From the first unplayable move on, copy no longer follows the line, so no board is passed
    // and the squares come from the word alone.
    if (!playable)
      MoveToLAN(nullptr, move, text);
    else if (san)
      MoveToSAN(&copy, move, text);
    else
      MoveToLAN(&copy, move, text);
    const size_t need = strlen(text) + (i ? 1 : 0);
    // Only whole moves are written: after "e4", adding " e5" takes 2 + 3 + 1 = 6 bytes, so a size
    // of 5 ends the text at "e4".
    if (len + need + 1 > size) break;
    if (i) out[len++] = ' ';
    memcpy(out + len, text, strlen(text) + 1);
    len += strlen(text);

    if (!playable) continue;
    if (move == NULLMOVE)
      NullMoveMake(&copy);
    else
      MoveMake(&copy, move);
  }
}

}  // namespace

void MoveSeqInit(moveseq_t *moveseq) { moveseq->gencnt = 0; }

void MoveSeqToSAN(const board_t *board, const moveseq_t *moveseq, char *out, size_t size) {
  MoveSeqToText(board, moveseq, out, size, true);
}

void MoveSeqToLAN(const board_t *board, const moveseq_t *moveseq, char *out, size_t size) {
  MoveSeqToText(board, moveseq, out, size, false);
}

void MoveSeqShow(const board_t *board, const moveseq_t *moveseq) {
  char text[MOVESEQ_TEXT_SIZE];
  MoveSeqToSAN(board, moveseq, text, sizeof text);
  Output("%s\n", text);
}

void MoveSeqShowLAN(const board_t *board, const moveseq_t *moveseq) {
  char text[MOVESEQ_TEXT_SIZE];
  MoveSeqToLAN(board, moveseq, text, sizeof text);
  Output("%s\n", text);
}

void MoveSeqFromString(const board_t *board, moveseq_t *moveseq, const char *text) {
  MoveSeqInit(moveseq);
  if (!text) return;
  board_t copy = *board;
  char word[64];
  while (moveseq->gencnt < MOVESEQ_SIZE && MoveTextToken(&text, word, sizeof word)) {
    int move = 0;
    // Words are matched against the legal moves of copy, which is why each move read is made on it
    // before the next word.
    if (!MoveFromString(&copy, &move, word) || !move) break;
    moveseq->moves[moveseq->gencnt++] = move;
    MoveMake(&copy, move);
  }
}

void MoveSeqPrependMove(moveseq_t *dst, const moveseq_t *src, int move) {
  int n = src->gencnt < 0 ? 0 : src->gencnt;
  if (n > MOVESEQ_SIZE - 1) n = MOVESEQ_SIZE - 1;
  // memmove copes with overlap, and slot 0 is written only after the shift, so dst may be src.
  memmove(dst->moves + 1, src->moves, sizeof(int) * n);
  dst->moves[0] = move;
  dst->gencnt = n + 1;
}

int MoveSeqShiftLeft(moveseq_t *dst, const moveseq_t *src) {
  int n = src->gencnt - 1;
  if (n < 0) n = 0;
  if (n > MOVESEQ_SIZE - 1) n = MOVESEQ_SIZE - 1;
  memmove(dst->moves, src->moves + 1, sizeof(int) * n);
  dst->gencnt = n;
  return n;
}

int MoveSeqValidate(const board_t *board, const moveseq_t *moveseq) {
  board_t copy = *board;
  for (int i = 0; i < moveseq->gencnt && i < MOVESEQ_SIZE; i++) {
    const int move = moveseq->moves[i];
    // Set when the move before left its own king attacked; on the first pass it tests the position
    // passed in.
    if (copy.xin_check) return 0;
    if (move == NULLMOVE) {
      if (copy.in_check) return 0;
      NullMoveMake(&copy);
      continue;
    }
    if (!MoveIsPseudoLegal(&copy, move)) return 0;
    MoveMake(&copy, move);
  }
  // The last move must not leave its own king attacked either.
  return copy.xin_check ? 0 : 1;
}
