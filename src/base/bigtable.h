#pragma once
// Memory for the large tables the search probes at random (the transposition
// table and the evaluation cache).
//
// The pages come zeroed from the operating system and exist only once touched,
// so a table costs nothing until the search uses it. They are aligned to 2 MiB
// and the kernel is asked to back them with huge pages: a probe then rarely
// misses the address translation cache, which otherwise costs about as much
// as the probe's own cache miss.
#include <cstddef>
#include <cstdint>

// bytes of zeroed memory, or null when they cannot be had.
void *BigTableAlloc(size_t bytes);
// Gives back memory of BigTableAlloc(bytes); null is ignored.
void BigTableFree(void *table, size_t bytes);

// The most memory one table may take: the machine's physical memory (0 when
// it cannot be told). The pages of a table are only mapped when first
// touched, so a table larger than that would not fail when allocated but
// later, in the middle of a search, with the kernel ending the process.
uint64_t BigTableMemoryLimit();
// Puts another limit in place of the physical memory (0: the physical memory again).
void BigTableSetMemoryLimit(uint64_t bytes);
