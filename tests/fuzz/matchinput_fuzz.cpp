// Fuzz target for what the game-playing tools read from outside: opening
// files (EPD and PGN) and the lines engines print (UCI info, xboard thinking,
// move texts). Any bytes must be read without a crash or an overrun; every
// opening read must replay legally from its position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/engine_tables.h"
#include "board/board.h"
#include "board/position.h"
#include "board/move.h"
#include "play/openings.h"
#include "play/player.h"
#include "play/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    EngineTablesInit();
    // The PGN reader reports what it finds wrong; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  if (mode < 2) {
    std::vector<std::string> errors;
    const std::vector<opening_t> openings =
        OpeningsFromText(text, mode == 0 ? OPENINGS_EPD : OPENINGS_PGN, mode == 1 ? 12 : 0, &errors);
    for (const opening_t &o : openings) {
      board_t board;
      if (BoardFromFen(&board, o.fen.c_str(), o.frc ? 1 : 0) != FEN_SUCCESS) std::abort();
      for (const std::string &m : o.moves) {
        const int move = RulesMoveFromLAN(&board, m);
        if (move == 0) std::abort();
        MoveMake(&board, move);
      }
      if (RulesState(&board) != END_NONE) std::abort();
    }
    return 0;
  }
  // Engine output, line by line, and each word as a move in the start position.
  board_t board;
  BoardFromFen(&board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    reply_t reply;
    ParseUciInfo(line, &reply);
    ParseXboardThinking(line, &reply);
    if (reply.score > 30000 || reply.score < -30000) std::abort();
    const int move = RulesMoveFromText(&board, line);
    if (move != 0 && RulesMoveFromLAN(&board, RulesMoveToLAN(&board, move)) != move) std::abort();
    start = end + 1;
  }
  return 0;
}
