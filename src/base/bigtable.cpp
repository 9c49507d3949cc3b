#include "base/bigtable.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;

// The mapping of a table: its size rounded up to whole huge pages.
size_t MappedSize(size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }

uint64_t memory_limit = 0;  // 0: the physical memory

}  // namespace

void *BigTableAlloc(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * HUGE_PAGE) return nullptr;
  const size_t size = MappedSize(bytes);
  // Map one huge page more than needed and trim both ends to an aligned block.
  void *raw = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + size + HUGE_PAGE;
  if (end > aligned + size) munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
  void *table = reinterpret_cast<void *>(aligned);
  // Only a hint: without huge pages the table works the same, a little slower.
  madvise(table, size, MADV_HUGEPAGE);
  return table;
}

void BigTableFree(void *table, size_t bytes) {
  if (table != nullptr) munmap(table, MappedSize(bytes));
}

uint64_t BigTableMemoryLimit() {
  if (memory_limit != 0) return memory_limit;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

void BigTableSetMemoryLimit(uint64_t bytes) { memory_limit = bytes; }
