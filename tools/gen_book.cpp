// Build-time generator of the default opening book: reads an opening
// classification in Scid's ECO format (Debian's scid-data ships
// /usr/share/scid/data/scid.eco) and writes a native book with the engine's
// own book builder, keeping the moves that enough established lines continue
// with and weighting them by how many do.
//
// Usage: gen_book ECO-FILE BOOK-FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "board/bitboard.h"
#include "board/hash.h"
#include "board/magic.h"
#include "book/book.h"
#include "book/eco.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/pst.h"
#include "base/util.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gen_book ECO-FILE BOOK-FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "gen_book: cannot read the opening classification %s (Debian's scid-data provides it)\n",
            argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  BitBoardInit();
  HashKeyInit();
  MagicInit();
  EvalInit();
  PSTInit();
  MaterialInit();

  eco_read_t eco;
  EcoRead(text.data(), text.size(), &eco);
  for (const std::string &e : eco.errors) fprintf(stderr, "gen_book: %s: %s (left out)\n", argv[1], e.c_str());
  if (eco.lines.size() < 100) {
    fprintf(stderr, "gen_book: %s holds only %zu readable lines: not an opening classification\n", argv[1],
            eco.lines.size());
    return 1;
  }

  // Write beside the target and rename, so a failed run leaves no half book.
  const std::string temp = std::string(argv[2]) + ".tmp";
  remove(temp.c_str());
  book_t book;
  BookInit(&book);
  BookSetFile(&book, temp.c_str());
  if (BookBuilderOpen(&book) != BOOK_OK) return 1;
  eco_book_stats_t stats;
  const int code = EcoBookBuild(&book, eco.lines, ECO_BOOK_DEFAULTS, &stats);
  if (code != BOOK_OK) {
    fprintf(stderr, "gen_book: the book builder stopped with code %d\n", code);
    BookClear(&book);
    remove(temp.c_str());
    return 1;
  }
  if (BookBuilderClose(&book) != BOOK_OK || rename(temp.c_str(), argv[2]) != 0) {
    fprintf(stderr, "gen_book: cannot write %s\n", argv[2]);
    remove(temp.c_str());
    return 1;
  }
  printf("gen_book: %zu lines read, %d positions with %d book moves, deepest at ply %d\n", eco.lines.size(),
         stats.positions, stats.moves, stats.deepest);
  return 0;
}
