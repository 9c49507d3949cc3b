// Fuzz target for the check of tablebase files: any file contents must be
// judged without a crash or an overrun, and a file too short for the header
// and its index is never passed as sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tablebase/gtb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static char path[] = "/tmp/qelgtbfuzzXXXXXX";
  static int fd = mkstemp(path);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const char *why = GTBCheckFile(path);
  // Header (40 bytes) and an index of at least two offsets.
  if (why == nullptr && size < 48) std::abort();
  return 0;
}
