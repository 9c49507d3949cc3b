// Fuzz target for the native book reader: any file must load without a crash,
// an endless probe or a write past the table; the query must answer only legal
// moves, and the converter's Polyglot book must read back with legal moves only.
// With the low bit of the first byte set, every record is given the key of one
// of a few positions, so that the moves meet real boards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "book/book.h"
#include "book_fuzz_util.h"

namespace {

const char *const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
    "1n5k/P7/8/8/8/8/8/4K3 w - - 0 1",
};
constexpr int POSITIONS = sizeof FENS / sizeof FENS[0];
board_t boards[POSITIONS + 1];  // the last: the first castling position under Fischer Random rules
std::string src, dst;

void Setup() {
  static bool done = false;
  if (done) return;
  BookFuzzBoards(boards, FENS, POSITIONS);
  src = BookFuzzTempFile("/tmp/qel-book-fuzz-XXXXXX");
  dst = src + ".bin";
  // The converter reports what it writes; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  std::atexit([] { remove(src.c_str()); remove(dst.c_str()); });
  done = true;
}

// Every answer is a legal move, in the legal list's own word.
void CheckQuery(book_t *book, const board_t *board) {
  movelist_t legal, found;
  GenMoves(board, &legal);
  BookQuery(book, board, &found);
  if (found.gencnt < 0 || found.gencnt > legal.gencnt) std::abort();
  for (int i = 0; i < found.gencnt; i++) {
    const leaf *match = MoveListFind(&legal, found.moves[i].move);
    if (match == nullptr || match->move != found.moves[i].move || found.moves[i].score < 0) std::abort();
  }
  const leaf *pick = BookPickMove(&found, false);
  if (pick && !MoveListFind(&legal, pick->move)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  if ((data[0] & 1) && bytes.size() >= 9) {
    for (size_t at = 9; at + 18 <= bytes.size(); at += 18) {
      const HashType key = boards[static_cast<uint8_t>(bytes[at]) % (POSITIONS + 1)].HashKey;
      for (int b = 0; b < 8; b++) bytes[at + 6 + b] = static_cast<char>(key >> (56 - 8 * b));
    }
  }
  BookFuzzWriteFile(src, bytes);

  book_t book;
  BookInit(&book);
  BookSetFile(&book, src.c_str());
  for (const board_t &board : boards) CheckQuery(&book, &board);
  if (book.type == BOOK_NATIVE && book.bookcnt < 0) std::abort();
  BookClear(&book);

  // Whatever converts must read back as legal moves.
  remove(dst.c_str());
  BookConvert(dst.c_str(), src.c_str());
  BookSetFile(&book, dst.c_str());
  for (const board_t &board : boards) CheckQuery(&book, &board);
  BookClear(&book);
  return 0;
}
