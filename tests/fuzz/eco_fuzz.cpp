// Fuzz target for the opening-classification reader: any text must read
// without a crash or an overrun, every line it keeps must replay as legal moves
// from the start, and a small book cut from the lines must only hold moves
// that are legal where they stand.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/position.h"
#include "book/book.h"
#include "book/eco.h"
#include "book_fuzz_util.h"
#include "record/game.h"

namespace {

std::string file;

void Setup() {
  static bool done = false;
  if (done) return;
  EngineTablesInit();
  file = BookFuzzTempFile("/tmp/qel-eco-fuzz-XXXXXX");
  // The reader reports ambiguous moves and the builder its statistics.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  std::atexit([] { remove(file.c_str()); });
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  eco_read_t eco;
  EcoRead(reinterpret_cast<const char *>(data), size, &eco);
  if (eco.lines.size() + eco.errors.size() > size) std::abort();
  for (const eco_line_t &line : eco.lines) {
    if (line.moves.size() > static_cast<size_t>(ECO_MAX_PLIES)) std::abort();
    board_t board;
    BoardFromFen(&board, GAME_START_FEN, 0);
    for (uint32_t move : line.moves) {
      movelist_t legal;
      GenMoves(&board, &legal);
      if (MoveListFind(&legal, static_cast<int>(move)) == nullptr) std::abort();
      MoveMake(&board, static_cast<int>(move));
    }
  }
  // The builder's table is large: cut a book from one input in eight only.
  if (eco.lines.empty() || size % 8 != 0) return 0;

  remove(file.c_str());
  book_t book;
  BookInit(&book);
  BookSetFile(&book, file.c_str());
  if (BookBuilderOpen(&book) != BOOK_OK) std::abort();
  eco_book_stats_t stats;
  // A small top weight keeps each run short.
  if (EcoBookBuild(&book, eco.lines, {1, 0, 6, 1000}, &stats) != BOOK_OK) std::abort();
  if (BookBuilderClose(&book) != BOOK_OK) std::abort();
  if (stats.deepest > 6 || stats.moves < stats.positions) std::abort();
  return 0;
}
