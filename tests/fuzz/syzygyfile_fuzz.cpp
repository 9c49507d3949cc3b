// Fuzz target for the checks made before Syzygy files reach the probing
// library: any file name, path text and file contents must be judged without a
// crash or an overrun, and nothing the library would misread is passed as sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tablebase/syzygy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The file name (or path) up to the first line end, the file's bytes after it.
  const uint8_t *end = static_cast<const uint8_t *>(memchr(data, '\n', size));
  const size_t name_len = end ? static_cast<size_t>(end - data) : size;
  const std::string name(reinterpret_cast<const char *>(data), name_len);
  const uint8_t *bytes = end ? end + 1 : data + size;
  const size_t length = static_cast<size_t>(data + size - bytes);

  std::string parts[8];
  const int n = SyzygySplitPath(name.c_str(), parts, 8);
  for (int i = 0; i < n && i < 8; i++)
    if (parts[i].empty() || parts[i].find_first_of(":;") != std::string::npos) std::abort();

  const int pieces = SyzygyTableName(name.c_str());
  if (pieces != 0 && (pieces < 2 || pieces > SYZYGY_MAX_PIECES)) std::abort();
  const size_t head = length < 16 ? length : 16;
  const char *why = SyzygyCheckTable(name.c_str(), bytes, head, length);
  if (why == nullptr && (pieces == 0 || length < 80 || length % 64 != 16)) std::abort();
  return 0;
}
