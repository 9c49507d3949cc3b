#pragma once
// What the main search thread shares with each helper thread while they
// search: a stop flag and the helper's published node count. It sits below
// the search, so that the clock look and the statistics can reach the
// helpers without knowing the thread pool.
#include <atomic>
#include <cstdint>

// What the main thread and one helper share during a search.
struct helperlink_t {
  std::atomic<int> stop;         // set by the main thread: abandon the search
  std::atomic<uint64_t> nodes;   // the helper's node count, published now and then
};

// Most search threads, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 128;

// One link per possible helper, handed out by the thread pool by helper
// index (helper 1 has the first).
extern helperlink_t HelperLinks[MAX_SEARCH_THREADS - 1];

// The nodes the helpers have published so far (0 between searches: the pool
// clears a count once it has added it to the main thread's statistics).
uint64_t SmpHelperNodes();
