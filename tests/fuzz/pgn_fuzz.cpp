// Fuzz target for the PGN reader: any bytes must be read without a crash, an
// overrun or a write past the game record, game after game until the input is
// used up; every game read must replay from its start position, and a clean
// game written as PGN must read back to the same moves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pgn_fuzz_util.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/position.h"
#include "eval/eval.h"
#include "record/game.h"
#include "record/lexpgn.h"
#include "base/log.h"

namespace {

// Reads one game from text, into a fresh record.
int ReadOne(const char *text, size_t size, game_t *game) {
  FILE *fp = fmemopen(const_cast<char *>(text), size, "r");
  if (fp == nullptr) std::abort();
  pgn_scanner_t *scanner = PGNScannerCreate();
  PGNScannerSetInput(scanner, fp);
  GameNew(game);
  const int result = PGNScanGame(scanner, game);
  PGNScannerDestroy(scanner);
  fclose(fp);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  PgnFuzzSetup();
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  pgn_scanner_t *scanner = PGNScannerCreate();
  PGNScannerSetInput(scanner, fp);
  game_t *game = PgnFuzzNewGame();
  game_t *again = PgnFuzzNewGame();
  // Every call consumes input or ends it, so the loop ends; the bound is a guard.
  for (size_t calls = 0; calls <= size + 1; calls++) {
    GameNew(game);
    const int result = PGNScanGame(scanner, game);
    if (result == PGN_SCAN_END) break;
    if (result != PGN_SCAN_GAME && result != PGN_SCAN_ERROR) std::abort();
    const int plies = GameLength(game);
    if (plies < 0 || plies > GAME_MAX_PLY) std::abort();
    board_t board;
    BoardFromGame(&board, game, -2);
    if (BoardValidate(&board) != 0) std::abort();

    char *text = GameToString(game);
    const size_t len = strlen(text);
    if (len == 0 || text[len - 1] != '\n') std::abort();
    if (result == PGN_SCAN_GAME && game->initial_comments == nullptr) {
      if (ReadOne(text, len, again) != PGN_SCAN_GAME) std::abort();
      if (GameLength(again) != plies || again->InitialGameCnt != game->InitialGameCnt) std::abort();
      for (int i = 0; i < plies; i++)
        if (again->boards[i].move != game->boards[i].move) std::abort();
    }
    free(text);
  }
  PgnFuzzFreeGame(game);
  PgnFuzzFreeGame(again);
  PGNScannerDestroy(scanner);
  fclose(fp);
  return 0;
}
