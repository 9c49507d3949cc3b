#pragma once
// What the search threads share while they search: each helper's stop flag
// and published node count, and the record of the iterations the threads
// have finished. It sits below the search, so that the clock look and the
// statistics can reach the helpers without knowing the thread pool.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/moveseq.h"

// Bytes of a cache line: records written by different threads sit on lines
// of their own, so that one thread's writes do not evict another's reads.
inline constexpr int CACHE_LINE = 64;

// What the main thread and one helper share during a search.
struct alignas(CACHE_LINE) helperlink_t {
  std::atomic<int> stop;         // set by the main thread: abandon the search
  std::atomic<uint64_t> nodes;   // the helper's node count, published now and then
};

// Most search threads, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 128;

// One link per possible helper, handed out by the thread pool by helper
// index (helper 1 has the first).
extern helperlink_t HelperLinks[MAX_SEARCH_THREADS - 1];

// The node count of a search on several threads, for its node limit, which
// counts the nodes of every thread: each helper adds what it has searched at
// every look at its stop flag, and the main thread publishes its own count at
// its looks at the clock. A helper that sees the limit reached stops; the
// main thread stops once its own count and the helpers' reach it.
struct alignas(CACHE_LINE) smpnodes_t {
  std::atomic<uint64_t> helpers;  // nodes the helpers have published
  std::atomic<uint64_t> main;     // the main thread's count at its last look
  std::atomic<uint64_t> limit;    // the search's node limit; 0 for none (and with one thread)
};

extern smpnodes_t SmpNodes;

// Nodes between two looks of a thread while a node limit holds on several
// threads: each thread then goes at most this far past the limit before it
// stops (the helpers twice as far, since the others' counts reach them late).
inline constexpr int SMP_NODE_LIMIT_CHECK = 128;

// The nodes the helpers have published so far (0 between searches: the pool
// clears the count once it has added it to the main thread's statistics).
uint64_t SmpHelperNodes();

// Iteration depths the shared record keeps count of.
inline constexpr int SMP_DEPTHS = 256;

// The iterations of one search on several threads. A thread that finishes an
// iteration first publishes it; every thread still searching that depth or a
// shallower one gives up its iteration at its next look at the clock and goes
// on deeper, the main thread taking over the published result as its own: a
// finished iteration of any thread is a complete search of the same root to
// that depth through the same table. Helpers choose their depths so that the
// threads spread over the next two depths rather than all search the same.
struct smpshared_t {
  alignas(CACHE_LINE) std::atomic<int> completed;  // deepest iteration finished in this search
  int threads;                                     // threads searching, the main one included
  std::atomic<int> searching[SMP_DEPTHS];          // threads working on each depth now
  alignas(CACHE_LINE) std::mutex lock;             // guards the result
  int depth, move, score, seldepth;                // the deepest finished iteration's result
  moveseq_t pv;
};

extern smpshared_t SmpShared;

// Empties the record for a search on threads threads.
void SmpSharedReset(smpshared_t *shared, int threads);
// The depth a thread searches next after own: one beyond both its own and
// the deepest finished, at most limit. A helper passes over depths on which
// half of the threads already work. Counts the thread in on that depth.
int SmpEnterDepth(smpshared_t *shared, int own, bool helper, int limit);
// Counts the thread out of depth again.
void SmpLeaveDepth(smpshared_t *shared, int depth);
// A thread has finished iteration depth with this result; kept when it is
// the deepest yet.
void SmpPublish(smpshared_t *shared, int depth, int move, int score, int seldepth, const moveseq_t *pv);
// The deepest finished iteration's result, when it is at least depth deep.
bool SmpTake(smpshared_t *shared, int depth, int *move, int *score, int *seldepth, moveseq_t *pv, int *taken);
