// Fuzz target for the move-text readers and the move-word checks: any bytes
// read as a move, a move list or a line in a few positions must be handled
// without a crash or an overrun; a move that is read must be legal and be
// read back from its own SAN and coordinate text; a word that MoveValidate
// accepts must make and unmake cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/moveseq.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/eval.h"

namespace {

const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1",
    "1r3k1r/8/8/8/8/8/8/1R3KR1 w KQkq - 0 1",
    "k7/4P3/8/8/8/8/8/4K3 w - - 0 1",
};
constexpr int COUNT = sizeof(POSITIONS) / sizeof(POSITIONS[0]);

board_t boards[COUNT];

void InitTables() {
  static bool done = false;
  if (done) return;
  // The readers print ambiguity reports; keep the fuzzer's output readable.
  if (!freopen("/dev/null", "w", stdout)) std::abort();
  EngineTablesInit();
  for (int i = 0; i < COUNT; i++)
    if (BoardFromFen(&boards[i], POSITIONS[i], i == COUNT - 2) != FEN_SUCCESS) std::abort();
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InitTables();
  if (size == 0) return 0;
  const board_t &board = boards[data[0] % COUNT];
  char text[1024];
  const size_t n = size - 1 < sizeof(text) - 1 ? size - 1 : sizeof(text) - 1;
  std::memcpy(text, data + 1, n);
  text[n] = '\0';

  movelist_t legal;
  GenMoves(&board, &legal);

  int move = -1;
  const int result = MoveFromString(&board, &move, text);
  if (result != move) std::abort();
  if (move) {
    if (!MoveListContains(&legal, move)) std::abort();
    char san[SAN_SIZE], lan[LAN_SIZE];
    MoveToSAN(&board, move, san);
    MoveToLAN(&board, move, lan);
    int back = 0;
    if (MoveFromString(&board, &back, san) != move) std::abort();
    if (MoveFromString(&board, &back, lan) != move) std::abort();
  }
  MoveLookAlike(text);

  movelist_t list;
  MoveListFromString(&board, &list, text);
  if (list.gencnt < 0 || list.gencnt > MAXMOVES) std::abort();
  char listtext[MOVELIST_TEXT_SIZE];
  MoveListToString(&board, &list, listtext);

  moveseq_t line;
  MoveSeqFromString(&board, &line, text);
  if (line.gencnt < 0 || line.gencnt > MOVESEQ_SIZE) std::abort();
  char linetext[MOVESEQ_TEXT_SIZE];
  MoveSeqToSAN(&board, &line, linetext);
  if (!MoveSeqValidate(&board, &line)) std::abort();

  // The bytes as move words: whatever passes validation makes and unmakes cleanly.
  for (size_t i = 1; i + 4 <= size && i < 64; i += 4) {
    int word;
    std::memcpy(&word, data + i, 4);
    char san[SAN_SIZE];
    MoveToSAN(&board, word, san);
    if (MoveValidate(&board, word) == MV_OK) {
      board_t copy = board;
      undo_t undo;
      int made = word;
      MoveMakeS(&copy, &made, &undo);
      if (BoardValidate(&copy) != 0) std::abort();
      MoveUnMakeS(&copy, &undo);
      if (BoardIsEqual(&copy, &board) != 0) std::abort();
    }
  }
  return 0;
}
