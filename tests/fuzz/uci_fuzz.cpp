// Fuzz target for the UCI command parser: any bytes, taken line by line as
// the GUI's commands, are parsed into one command record without a crash or
// an overrun. After every line the record's position is a sound one (a
// rejected set-up or move list leaves a position that passes the full check),
// the "searchmoves" list holds only legal moves of it, and "setoption" leaves
// a name and, when given, a value without surrounding blanks.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/genmove.h"
#include "board/movelist.h"
#include "board/position.h"
#include "frontend/uci.h"
#include "search/ttable.h"
#include "app/init.h"
#include "base/log.h"
#include "base/option.h"

namespace {

uci_t uci;

void Setup() {
  static bool done = false;
  if (done) return;
  char dir[] = "/tmp/qelucifuzzXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  Initialize(0, 0);
  TTableSetSize(&TTable, 2048);
  UciInit(&uci);
  done = true;
}

bool Blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

void CheckText(const char *text) {
  if (text == nullptr) return;
  size_t n = strlen(text);
  if (n > 0 && (Blank(text[0]) || Blank(text[n - 1]))) std::abort();
}

void CheckRecord() {
  if (BoardValidate(&uci.board) != 0) std::abort();
  if (uci.type == UCI_GO) {
    movelist_t legal;
    GenMoves(&uci.board, &legal);
    if (uci.movelist.gencnt < 0 || uci.movelist.gencnt > legal.gencnt) std::abort();
    for (int i = 0; i < uci.movelist.gencnt; i++)
      if (!MoveListContains(&legal, uci.movelist.moves[i].move)) std::abort();
    if (uci.wtime < 0 || uci.btime < 0 || uci.depth < 0 || uci.nodes < 0 || uci.movetime < 0) std::abort();
  }
  if (uci.type == UCI_SETOPTION) {
    if (uci.name == nullptr) std::abort();
    CheckText(uci.name);
    CheckText(uci.value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  // Each run starts afresh, sometimes under Fischer Random castling rules.
  qelchess_set_option("UCI_Chess960", size > 0 && (data[0] & 1) ? "true" : "false");
  UciInit(&uci);
  std::string all(reinterpret_cast<const char *>(data), size);
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    UciFromString(&uci, line.c_str());
    CheckRecord();
    at = end + 1;
  }
  return 0;
}
