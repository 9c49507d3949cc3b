// Fuzz target for what annotate writes from outside text: every game read from any bytes is
// written with annotations (marks, comments and variations chosen from the bytes), and the
// text must read back to the same moves; its players' names, escaped for the evaluation
// curve, must give a drawing of valid UTF-8 without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pgn_fuzz_util.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "record/curve.h"
#include "record/game.h"
#include "record/lexpgn.h"
#include "base/log.h"

namespace {

int ReadOne(const char *text, size_t size, pgn_scanner_t **scanner, FILE **fp, game_t *game) {
  *fp = fmemopen(const_cast<char *>(text), size, "r");
  if (*fp == nullptr) std::abort();
  *scanner = PGNScannerCreate();
  PGNScannerSetInput(*scanner, *fp);
  GameNew(game);
  return PGNScanGame(*scanner, game);
}

// Bytes of the input, reused round and round, choose the annotations.
struct chooser_t {
  const uint8_t *data;
  size_t size, at = 0;
  unsigned Next() { return size ? data[at++ % size] : 0; }
};

// A line of up to a few legal moves from board, chosen by the bytes.
game_note_line_t Line(board_t board, chooser_t &choose) {
  game_note_line_t line{};
  const int n = static_cast<int>(choose.Next() % 6);
  for (int k = 0; k < n; k++) {
    movelist_t legal;
    GenMoves(&board, &legal);
    if (legal.gencnt == 0) break;
    const int move = legal.moves[choose.Next() % legal.gencnt].move;
    line.moves[line.count++] = move;
    MoveMake(&board, move);
  }
  return line;
}

bool CleanUtf8(const std::string &s) {
  const auto *p = reinterpret_cast<const unsigned char *>(s.data());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = p[i];
    if (c < 0x20 && c != '\n' && c != '\t') return false;
    size_t len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; k++)
      if ((p[i + k] & 0xc0) != 0x80) return false;
    i += len;
  }
  return true;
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
  chooser_t choose{data, size};
  for (size_t calls = 0; calls <= size + 1; calls++) {
    GameNew(game);
    const int result = PGNScanGame(scanner, game);
    if (result == PGN_SCAN_END) break;
    const int plies = GameLength(game);
    std::vector<game_note_t> notes(static_cast<size_t>(plies) + 1);
    board_t board;
    BoardFromGame(&board, game, -1);
    for (int i = 0; i < plies; i++) {
      game_note_t &note = notes[static_cast<size_t>(i)];
      static constexpr int NAGS[] = {0, 2, 4, 6};
      note.nag = NAGS[choose.Next() % 4];
      if (choose.Next() % 2) snprintf(note.text, sizeof note.text, "%+.2f/%u", (choose.Next() - 128) / 10.0, choose.Next());
      note.lines[0] = Line(board, choose);
      if (choose.Next() % 3 == 0) note.lines[1] = Line(board, choose);
      MoveMake(&board, game->boards[i].move);
    }
    char *text = GameToString(game, notes.data());
    const size_t len = strlen(text);
    if (len == 0 || text[len - 1] != '\n') std::abort();
    if (result == PGN_SCAN_GAME && game->initial_comments == nullptr) {
      pgn_scanner_t *back = nullptr;
      FILE *in = nullptr;
      if (ReadOne(text, len, &back, &in, again) != PGN_SCAN_GAME) std::abort();
      if (GameLength(again) != plies || again->InitialGameCnt != game->InitialGameCnt) std::abort();
      for (int i = 0; i < plies; i++)
        if (again->boards[i].move != game->boards[i].move) std::abort();
      // Nothing may be left over: the whole text was one game.
      GameNew(again);
      if (PGNScanGame(back, again) != PGN_SCAN_END) std::abort();
      PGNScannerDestroy(back);
      fclose(in);
    }
    free(text);
    std::vector<curve_point_t> curve;
    for (int i = 0; i < plies; i++)
      curve.push_back({i, CurveClamp(static_cast<int>(choose.Next() * 80) - 10000, 9744),
                       notes[static_cast<size_t>(i)].nag, game->event ? game->event : ""});
    const std::string svg = CurveToSvg(game->white_name, game->black_name, game->result_str, curve);
    if (!CleanUtf8(svg)) std::abort();
  }
  PgnFuzzFreeGame(game);
  PgnFuzzFreeGame(again);
  PGNScannerDestroy(scanner);
  fclose(fp);
  return 0;
}
