#include "search/helperlink.h"

helperlink_t HelperLinks[MAX_SEARCH_THREADS - 1];

uint64_t SmpHelperNodes() {
  uint64_t sum = 0;
  for (const helperlink_t &link : HelperLinks) sum += link.nodes.load(std::memory_order_relaxed);
  return sum;
}
