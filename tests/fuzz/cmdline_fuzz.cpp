// Splits the input at NUL bytes into command-line arguments and parses them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> words(1, "qelchess");
  std::string current;
  for (size_t i = 0; i < size && words.size() < 64; i++) {
    if (data[i] == 0) {
      words.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) words.push_back(current);
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  cmdline_t cmd;
  CmdLineParse(static_cast<int>(words.size()), argv.data(), &cmd);
  if (cmd.hashsize < 0 || cmd.hashsize > 67108863) abort();
  // A usage request does not stop the reading, so an earlier unknown word may stand beside
  // a bad hash size (which then wins); nothing after a bad hash size is read.
  if (cmd.config != nullptr) {
    // The settings file name must be one of the arguments.
    bool found = false;
    for (size_t i = 1; i < words.size(); i++) found |= (argv[i] == cmd.config);
    if (!found) abort();
  }
  return 0;
}
