#pragma once
// Opening classifications in Scid's ECO format (Debian's scid-data ships one
// with some ten thousand named lines) and the opening book made from them.
//
// The file is a list of entries, each a code, a quoted name and a line of SAN
// moves ending in "*"; lines starting with '#' are comments:
//     C60 "Ruy Lopez (Spanish Opening)"  1.e4 e5 2.Nf3 Nc6 3.Bb5 *
// A classification lists each line once, however often it is played, and
// also lists the odd tries of both sides; what makes a move established is
// how many of the named lines continue with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/book.h"

// The longest line read: longer ones are no opening lines.
inline constexpr int ECO_MAX_PLIES = 100;

// One named line, its moves from the standard start position.
struct eco_line_t {
  std::string code;             // "C60", "B90a"
  std::string name;             // "Ruy Lopez (Spanish Opening)"
  std::vector<uint32_t> moves;  // move words under MOVEMASK
};

// Everything read from a classification text.
struct eco_read_t {
  std::vector<eco_line_t> lines;    // the readable entries, in file order
  std::vector<std::string> errors;  // one message per entry left out ("line N: ...")
};

// Reads a classification text of `size` bytes (any bytes; it need not end in
// a zero). An entry that has no name, no "*" before the end of the text, or a
// move that is not legal where it stands is left out and named in errors.
void EcoRead(const char *text, size_t size, eco_read_t *out);

// How the book is cut from the classification.
struct eco_book_params_t {
  int min_lines;     // a move needs at least this many lines continuing with it ...
  int min_permille;  // ... and this share (in 1/1000) of the lines continuing from its position
  int max_plies;     // no book moves in positions deeper than this
  int top_weight;    // book weight of the most established move in each position (1000 to 30000)
};
inline constexpr eco_book_params_t ECO_BOOK_DEFAULTS = {3, 12, 20, 20000};

// What EcoBookBuild added.
struct eco_book_stats_t {
  int positions;  // positions with book moves
  int moves;      // book entries (position and move)
  int deepest;    // plies before the deepest position with book moves
};

// Counts, for every position the lines pass through (transpositions meet), how
// many lines continue with each move; then walks from the start position along
// the moves that pass both thresholds and adds each to the open builder book
// (BookBuilderOpen) with a weight proportional to its line count, the most
// established move getting top_weight: a move is chosen as often as theory
// follows it, and moves too rare to pass the thresholds (the odd tries of
// either side, 1.g4 or 1.e4 g5) are never in the book.
// Returns BOOK_OK or the builder's first error.
int EcoBookBuild(book_t *book, const std::vector<eco_line_t> &lines, const eco_book_params_t &params,
                 eco_book_stats_t *stats);
