// Fuzz target for the command interpreter: every input line, whatever its
// bytes, is executed without a crash or an overrun. Commands that would run
// without end, allocate gigabytes or write outside the scratch directory are
// left out; everything else runs as typed.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/cmd.h"
#include "frontend/interp.h"
#include "record/game.h"
#include "search/ttable.h"
#include "app/init.h"
#include "record/protocol.h"
#include "base/util.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  char dir[] = "/tmp/qelcmdfuzzXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  Initialize(0, 0);
  TTableSetSize(&TTable, 2048);
  done = true;
}

std::string FirstWord(const std::string &line) {
  size_t b = 0;
  while (b < line.size() && isspace(static_cast<unsigned char>(line[b]))) b++;
  size_t e = b;
  while (e < line.size() && !isspace(static_cast<unsigned char>(line[e]))) e++;
  return line.substr(b, e - b);
}

bool Contains(const std::string &text, const char *word) {
  std::string lower;
  for (char c : text) lower.push_back(static_cast<char>(tolower(static_cast<unsigned char>(c))));
  return lower.find(word) != std::string::npos;
}

// Lines the target runs: no endless or huge work, no writes outside this directory.
bool Runnable(const std::string &line) {
  std::string word = FirstWord(line);
  static const char *const never[] = {"perftmc", "hashsize", "memory", "list", "bench", "solve",
                                      "solveepd", "solvests", "test", "dump"};
  for (const char *w : never)
    if (word == w) return false;
  if (word == "perft" || word == "perftdiv") {
    size_t at = line.find(word) + word.size();
    return StrToIntSat(line.c_str() + at) <= 2;
  }
  if (line.find('/') != std::string::npos &&
      (word == "pgnsave" || word == "epdsave" || word == "save" || word == "pgnload" ||
       word == "epdload" || word == "load" || word == "book" || word == "egtpath"))
    return false;
  if (word == "option") {
    static const char *const risky[] = {"hash", "file", "save", "log", "path", "dump", "cache"};
    for (const char *r : risky)
      if (Contains(line, r)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  GameNew(&Protocol.game);
  Protocol.state_flags.store(0);
  ProtocolSetConsole(&Protocol, 0);
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // The reader hands over a line up to its first NUL byte.
    std::string line = text.substr(start, end - start);
    line = line.c_str();
    if (Runnable(line)) {
      std::string buffer = line;
      ParseLine(Session, buffer.data());
    }
    start = end + 1;
  }
  return 0;
}
