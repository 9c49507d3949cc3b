// Fuzz target for the Polyglot reader: any file (any size, any order of keys)
// must be searched without a crash or a read past the file; a query returns at
// most 200 converted moves, the book query only legal ones, and no Polyglot
// move word converts into stray bits. With the low bit of the first byte set,
// every entry is given the key of one of a few positions (in key order), so
// that the moves meet real boards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "book_fuzz_util.h"

namespace {

const char *const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
    "1n5k/P7/8/8/8/8/8/4K3 w - - 0 1",
    "1n2k3/8/8/8/8/8/p7/4K3 b - - 0 1",
};
constexpr int POSITIONS = sizeof FENS / sizeof FENS[0];
board_t boards[POSITIONS + 1];  // the last: a castling position under Fischer Random rules
std::string path;

void Setup() {
  static bool done = false;
  if (done) return;
  BookFuzzBoards(boards, FENS, POSITIONS);
  path = BookFuzzTempFile("/tmp/qel-polyglot-fuzz-XXXXXX");
  std::atexit([] { remove(path.c_str()); });
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (data[0] & 1) {
    std::vector<HashType> keys;
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16)
      keys.push_back(boards[static_cast<uint8_t>(bytes[at]) % (POSITIONS + 1)].HashKey);
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); i++)
      for (int b = 0; b < 8; b++) bytes[16 * i + b] = static_cast<char>(keys[i] >> (56 - 8 * b));
  }
  BookFuzzWriteFile(path, bytes);

  book_t raw, book;
  BookInit(&raw);
  BookInit(&book);
  BookSetFile(&raw, path.c_str());
  BookSetFile(&book, path.c_str());
  for (const board_t &board : boards) {
    movelist_t list, legal, found;
    PolyglotBookQuery(&raw, &board, &list);
    if (list.gencnt < 0 || list.gencnt > PG_MAX_MOVES) std::abort();
    for (int i = 0; i < list.gencnt; i++)
      if (list.moves[i].move & ~MOVEMASK) std::abort();
    GenMoves(&board, &legal);
    BookQuery(&book, &board, &found);
    for (int i = 0; i < found.gencnt; i++) {
      const leaf *match = MoveListFind(&legal, found.moves[i].move);
      if (match == nullptr || match->move != found.moves[i].move) std::abort();
    }
    for (size_t at = 0; at + 2 <= bytes.size() && at < 64; at += 2) {
      const int move = (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
      if (qelchess_move(&board, move) & ~MOVEMASK) std::abort();
    }
  }
  BookClear(&raw);
  BookClear(&book);
  return 0;
}
