#include "suite/epd.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "board/position.h"
#include "base/fileio.h"
#include "base/log.h"
#include "record/protocol.h"

epd_iter_t EPDIter;

namespace {

// Room for the four position fields of any line worth reading.
constexpr size_t FEN_FIELDS_MAX = 255;

bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// Copies src into a text field of the record, cut to its size.
void CopyText(char *dst, const char *src) {
  strncpy(dst, src, EPD_TEXT_MAX);
  dst[EPD_TEXT_MAX] = '\0';
}

}  // namespace

void EPDIterInit(epd_iter_t *it) { it->fp = nullptr; }

int EPDIterStart(epd_iter_t *it, const char *file) {
  EPDIterClose(it);
  it->fp = file ? FileOpenRead(file) : nullptr;
  return it->fp != nullptr;
}

void EPDIterClose(epd_iter_t *it) {
  if (it->fp == nullptr) return;
  fclose(it->fp);
  it->fp = nullptr;
}

int EPDIterNext(epd_iter_t *it, epd_t *epd) {
  if (it->fp == nullptr) return 0;
  char line[EPD_LINE_MAX + 2];
  while (fgets(line, sizeof line, it->fp)) {
    const size_t n = strlen(line);
    if (n > 0 && line[n - 1] != '\n' && !feof(it->fp)) {
      // An overlong line: its tail is no record of its own.
      int c;
      while ((c = fgetc(it->fp)) != EOF && c != '\n') {
      }
    }
    if (EPDFromString(epd, line) == 0) return 1;
  }
  EPDIterClose(it);
  return 0;
}

int EPDFromString(epd_t *epd, const char *line) {
  epd->id[0] = '\0';
  epd->c0[0] = '\0';
  MoveListInit(&epd->bm);
  if (line == nullptr) return 1;

  // The first four fields are the position; the operations follow.
  char fen[FEN_FIELDS_MAX + 1];
  size_t len = 0;
  int fields = 0;
  const char *p = line;
  for (;; p++) {
    const char c = *p;
    if (IsLineEnd(c)) {
      fields++;
      break;
    }
    if (c == ' ') {
      fields++;
      if (fields == 4) {
        p++;
        break;
      }
    }
    if (len >= FEN_FIELDS_MAX) return 1;
    fen[len++] = c;
  }
  if (fields < 4) return 1;
  fen[len] = '\0';
  const char *ops = p;

  if (BoardFromFen(&epd->board, fen, Protocol.game.variant == 1) != FEN_SUCCESS) return 1;
  // A suite position is searched and may be set up as a game: it must be playable.
  if (BoardCheckPlayable(&epd->board) != PLAYABLE_OK) return 1;

  char operand[EPD_OPERAND_MAX + 1];
  if (EPDFieldFromString(operand, ops, "bm") == 0) MoveListFromString(&epd->board, &epd->bm, operand);
  EPDFieldFromString(operand, ops, "id");
  CopyText(epd->id, operand);
  EPDFieldFromString(operand, ops, "c0");
  CopyText(epd->c0, operand);
  return 0;
}

int EPDFieldFromString(char *dst, const char *src, const char *name) {
  dst[0] = '\0';
  if (src == nullptr || name == nullptr || name[0] == '\0') return 1;
  const size_t name_len = strlen(name);
  // The first occurrence outside double quotes.
  const char *found = nullptr;
  int quotes = 0;
  for (const char *p = src; !IsLineEnd(*p); p++) {
    if (*p == '"') {
      quotes++;
      continue;
    }
    if (quotes % 2 == 0 && strncmp(p, name, name_len) == 0) {
      found = p;
      break;
    }
  }
  if (found == nullptr) return 1;

  // Skip the opcode word and the blanks after it.
  const char *p = found;
  while (!IsLineEnd(*p) && *p != ' ' && *p != ';') p++;
  while (*p == ' ') p++;
  char operand[EPD_OPERAND_MAX + 1];
  size_t n = 0;
  while (n < EPD_OPERAND_MAX && !IsLineEnd(*p) && *p != ';') operand[n++] = *p++;
  operand[n] = '\0';

  const char *first = strchr(operand, '"');
  const char *second = first ? strchr(first + 1, '"') : nullptr;
  if (second) {
    const size_t inner = static_cast<size_t>(second - first - 1);
    memcpy(dst, first + 1, inner);
    dst[inner] = '\0';
  } else {
    memcpy(dst, operand, n + 1);
  }
  return 0;
}

void EPDShow(const epd_t *epd) {
  BoardShow(&epd->board);
  OutputConsole("id: %s\n", epd->id);
  // The whole listing is console output: a GUI must not see a stray line of moves.
  char moves[MOVELIST_TEXT_SIZE];
  MoveListToString(&epd->board, &epd->bm, moves, sizeof moves);
  OutputConsole("bm: %s\n", moves);
  if (epd->c0[0] != '\0') OutputConsole("c0: %s\n", epd->c0);
}
