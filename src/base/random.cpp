/*
 * Joins two rand() draws into one seed, which varies only if srand() ran before.
 */
#include "base/random.h"

#include <cstdlib>

uint64_t _Random;

void RandomInit(void) {
  uint64_t high = static_cast<uint32_t>(rand());
  uint64_t low = static_cast<uint32_t>(rand());
  _Random = (high << 32) | low;
}
