// Fuzz target for BoardFromFen: any bytes must be handled without a crash or an
// overrun, and every accepted text must give a position whose printed FEN sets
// up to the same key. Playable positions must pass the full consistency check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/position.h"
#include "eval/eval.h"

namespace {

void InitTables() { EngineTablesInit(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InitTables();
  if (size == 0) return 0;
  // The first byte chooses the variant, the rest is the text.
  const int frc = data[0] & 1;
  char text[512];
  const size_t n = size - 1 < sizeof(text) - 1 ? size - 1 : sizeof(text) - 1;
  std::memcpy(text, data + 1, n);
  text[n] = '\0';

  board_t board;
  if (BoardFromFen(&board, text, frc) != FEN_SUCCESS) return 0;
  if (board.material_index < 0 || board.material_index >= MATERIAL_TABLE_SIZE) std::abort();
  if (board.Game50 > board.GameCnt) std::abort();
  if (board.ep < -1 || board.ep > 63) std::abort();

  char fen[FEN_SIZE];
  BoardToFen(&board, fen, sizeof(fen));
  if (std::strlen(fen) >= sizeof(fen) - 1) std::abort();  // the buffer must always suffice
  board_t again;
  if (BoardFromFen(&again, fen, frc) != FEN_SUCCESS) std::abort();
  if (again.HashKey != board.HashKey) std::abort();

  BoardRepeat(&board);
  if (BoardCheckPlayable(&board) == PLAYABLE_OK) {
    if (BoardValidate(&board) != 0) std::abort();
    BoardState(&board);
  }
  return 0;
}
