// Feeds any bytes to the settings-file line parser, and checks that a value written by
// the settings writer reads back to itself whenever the writer says it can.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ini.h"

namespace {

char section[INI_LINE_SIZE], name[INI_LINE_SIZE], value[INI_LINE_SIZE];

void ParseLines(const std::string &text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line_type_t t = IniLineParse(line.c_str(), section, name, value);
    if (t < SYNTAX_ERROR || t > SECTION) abort();
    if (strlen(section) >= INI_LINE_SIZE || strlen(name) >= INI_LINE_SIZE || strlen(value) >= INI_LINE_SIZE) abort();
    start = end + 1;
  }
}

void RoundTrip(const std::string &v) {
  char line[INI_LINE_SIZE];
  if (!IniFormatLine(line, sizeof line, "Name", v.c_str())) return;
  // The writer promised an exact read-back: hold it to that.
  if (IniLineParse(line, section, name, value) != NAME_VALUE) abort();
  if (strcmp(name, "Name") != 0 || v != value) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  // The parser sees C strings: the bytes up to the first NUL.
  IniLineParse(text.c_str(), section, name, value);
  ParseLines(text.c_str());
  RoundTrip(std::string(text.c_str()).substr(0, 200));
  return 0;
}
