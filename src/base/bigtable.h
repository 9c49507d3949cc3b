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

// bytes of zeroed memory, or null when they cannot be had.
void *BigTableAlloc(size_t bytes);
// Gives back memory of BigTableAlloc(bytes); null is ignored.
void BigTableFree(void *table, size_t bytes);
