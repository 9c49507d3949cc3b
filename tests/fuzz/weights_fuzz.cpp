// Feeds any bytes to the weights-file reader. Whatever it accepts must satisfy
// every range it promises, and must write back to a text that reads to the same
// weights; whatever it refuses must leave the record untouched and say where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/engine_tables.h"
#include "eval/weightsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  EngineTablesInit();
  static weights_t out, before;
  memset(&out, 0x5a, sizeof out);
  before = out;
  std::string error;
  const bool ok = WeightsParse(reinterpret_cast<const char *>(data), size, "f", &out, &error);
  if (!ok) {
    if (memcmp(&out, &before, sizeof out) != 0) abort();
    if (error.compare(0, 2, "f:") != 0) abort();
    return 0;
  }
  int line = 0;
  if (!WeightsCheckSums(&out, &line).empty()) abort();
  for (int l = 0; l < WeightLineCount(); l++) {
    const weight_line_t &w = WeightLine(l);
    for (int i = 0; i < w.count; i++) {
      const int v = *w.at(&out, i);
      if (v < w.min || v > w.max) abort();
    }
  }
  const std::string text = WeightsFormat(&out);
  static weights_t back;
  if (!WeightsParse(text.data(), text.size(), "g", &back, &error)) abort();
  if (memcmp(&back, &out, sizeof out) != 0) abort();
  return 0;
}
