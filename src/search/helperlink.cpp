/*
 * Coordinates the iteration depths of threads searching the same root. A thread enters a depth,
 * searches it, publishes a finished result and leaves; SmpTake hands the deepest result to a
 * thread that is behind. The lock guards the result fields, while the depth counts and completed
 * are atomics read without it.
 */
#include "search/helperlink.h"

helperlink_t HelperLinks[MAX_SEARCH_THREADS - 1];
smpshared_t SmpShared;

smpnodes_t SmpNodes;

uint64_t SmpHelperNodes() { return SmpNodes.helpers.load(std::memory_order_relaxed); }

namespace {

int Clamp(int depth) { return depth < 0 ? 0 : depth >= SMP_DEPTHS ? SMP_DEPTHS - 1 : depth; }

}  // namespace

void SmpSharedReset(smpshared_t *shared, int threads) {
  std::lock_guard<std::mutex> guard(shared->lock);
  shared->completed.store(0, std::memory_order_relaxed);
  shared->threads = threads;
  for (std::atomic<int> &n : shared->searching) n.store(0, std::memory_order_relaxed);
  shared->depth = shared->move = shared->score = shared->seldepth = 0;
  MoveSeqInit(&shared->pv);
}

int SmpEnterDepth(smpshared_t *shared, int own, bool helper, int limit) {
  limit = Clamp(limit);
  const int completed = shared->completed.load(std::memory_order_relaxed);
  int depth = (own > completed ? own : completed) + 1;
  if (depth > limit) depth = limit;
  // With 8 threads the crowd is 4: if own is 5 and completed 7, a helper starts at 8 and moves to
  // 9 when four threads are already on 8. The limit depth is taken however crowded.
  if (helper) {
    const int crowd = shared->threads / 2 > 0 ? shared->threads / 2 : 1;
    while (depth < limit && shared->searching[depth].load(std::memory_order_relaxed) >= crowd) depth++;
  }
  depth = Clamp(depth);
  shared->searching[depth].fetch_add(1, std::memory_order_relaxed);
  return depth;
}

void SmpLeaveDepth(smpshared_t *shared, int depth) {
  // Pass the depth SmpEnterDepth returned, or the counts that steer helpers drift.
  shared->searching[Clamp(depth)].fetch_sub(1, std::memory_order_relaxed);
}

void SmpPublish(smpshared_t *shared, int depth, int move, int score, int seldepth, const moveseq_t *pv) {
  std::lock_guard<std::mutex> guard(shared->lock);
  // On equal depths the first result published stays.
  if (depth <= shared->depth) return;
  shared->depth = depth;
  shared->move = move;
  shared->score = score;
  shared->seldepth = seldepth;
  shared->pv = *pv;
  shared->completed.store(depth, std::memory_order_relaxed);
}

bool SmpTake(smpshared_t *shared, int depth, int *move, int *score, int *seldepth, moveseq_t *pv, int *taken) {
  std::lock_guard<std::mutex> guard(shared->lock);
  if (shared->depth < depth) return false;
  *taken = shared->depth;
  *move = shared->move;
  *score = shared->score;
  *seldepth = shared->seldepth;
  *pv = shared->pv;
  return true;
}
