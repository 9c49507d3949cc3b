#pragma once
// EPD test positions: one record per line, the first four FEN fields followed
// by operations ("bm" best moves, "id" name, "c0" comment).
#include <cstddef>
#include <cstdio>

#include "board/board.h"
#include "board/movelist.h"

// Texts of a record hold at most this many characters.
inline constexpr size_t EPD_TEXT_MAX = 254;
// An operand is read up to this many characters; dst of EPDFieldFromString needs one more.
inline constexpr size_t EPD_OPERAND_MAX = 63;
// Longest line read from a file; the rest of a longer line is skipped.
inline constexpr size_t EPD_LINE_MAX = 4094;

struct epd_t {
  board_t board;      // the position (half-move clock 0, move number 1)
  movelist_t bm;      // the best moves, each with score MOVELIST_NO_SCORE
  char c0[EPD_TEXT_MAX + 1];
  char id[EPD_TEXT_MAX + 1];
};

// An open EPD file.
struct epd_iter_t {
  FILE *fp;  // null when no file is open
};

// The iterator of "epdload".
extern epd_iter_t EPDIter;

// Marks the iterator as holding no file.
void EPDIterInit(epd_iter_t *it);
// Closes any open file and opens file for reading: 1 on success, 0 otherwise.
int EPDIterStart(epd_iter_t *it, const char *file);
// Closes the file, if one is open.
void EPDIterClose(epd_iter_t *it);
// Reads the next line that is a record: 1 when one was read; 0 at the end of
// the file (which is then closed) or when no file is open.
int EPDIterNext(epd_iter_t *it, epd_t *epd);
// Parses one line: 0 on success, 1 when the line is no record (too few fields,
// a rejected position or one no game can be played from).
int EPDFromString(epd_t *epd, const char *line);
// Copies the operand of the first operation name outside double quotes into
// dst (at most EPD_OPERAND_MAX characters, quotes removed): 0 when found, 1
// when absent (dst is then empty).
int EPDFieldFromString(char *dst, const char *src, const char *name);
// Prints the position, its id, best moves and comment.
void EPDShow(const epd_t *epd);
