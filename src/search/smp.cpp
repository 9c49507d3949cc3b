#include "search/smp.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "eval/etable.h"
#include "eval/ptable.h"
#include "search/history.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/ttable.h"
#include "base/log.h"
#include "base/timer.h"

namespace {

// A helper's pawn table: small, as the main thread's.
constexpr int HELPER_PAWN_SLOTS = 1024;
// A helper's stack: the search path of the main thread with room to spare
// (sanitizer builds have larger frames).
constexpr size_t HELPER_STACK_BYTES = 32u << 20;

// One helper thread and the record of everything its search writes.
struct helper_t {
  pthread_t thread;
  int index;                  // 1, 2, ...: the main thread is 0
  helperlink_t *link;         // its slot in HelperLinks
  helper_search_t search;     // what it runs (set with each start)
  bool quit;                  // end the thread (guarded by the pool's lock)
  bool running;               // a search was started and has not finished (guarded)
  uint64_t generation_seen;   // the last search started (guarded)
  board_t root, board;
  searchparams_t params;
  searchdata_t data;
  searchstats_t stats;
  history_t history;
  ttable_t tt;                // a view of TTable with its own counters
  etable_t et;                // a view of ETable with its own counters
  ptable_t pt;                // its own pawn table
  movelist_t movelist;
  int root_score;
};

struct pool_t {
  std::mutex lock;
  std::condition_variable wake;  // a search starts or a helper must end
  std::condition_variable done;  // a helper finished its search
  std::vector<helper_t *> helpers;
  uint64_t generation = 0;
  bool running = false;          // between SmpStart and SmpStop (main thread only)

  ~pool_t() { Shrink(0); }
  void Shrink(size_t count);
};

pool_t pool;

void RunSearch(helper_t *h) {
  SearchDataInitSafe(&h->data, &h->history);
  h->data.ttable = &h->tt;
  h->data.etable = &h->et;
  h->data.ptable = &h->pt;
  h->data.helper = h->link;
  h->data.RootBoard = &h->root;
  SearchStatsInit(&h->stats);
  TimerStart(&h->data.timer);
  PTableResetStats(&h->pt);
  h->data.RootScore = h->stats.RootPVScore = h->root_score;
  h->stats.RootPV = h->movelist.moves[0].move;
  // The threads spread themselves over the depths through the shared record.
  h->data.shared = &SmpShared;
  h->data.RootDepth = 0;
  h->search(&h->board, &h->root, &h->params, &h->data, &h->stats, &h->movelist);
}

void *HelperMain(void *arg) {
  helper_t *h = static_cast<helper_t *>(arg);
  std::unique_lock<std::mutex> guard(pool.lock);
  for (;;) {
    pool.wake.wait(guard, [h] { return h->quit || h->generation_seen != pool.generation; });
    if (h->quit) return nullptr;
    h->generation_seen = pool.generation;
    guard.unlock();
    // A search stopped before this thread woke up is not started at all.
    if (!h->link->stop.load(std::memory_order_relaxed)) RunSearch(h);
    guard.lock();
    h->running = false;
    pool.done.notify_all();
  }
}

void pool_t::Shrink(size_t count) {
  if (helpers.size() <= count) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = count; i < helpers.size(); i++) {
      helpers[i]->link->stop.store(1, std::memory_order_relaxed);
      helpers[i]->quit = true;
    }
  }
  wake.notify_all();
  for (size_t i = count; i < helpers.size(); i++) {
    pthread_join(helpers[i]->thread, nullptr);
    PTableClear(&helpers[i]->pt);
    delete helpers[i];
  }
  helpers.resize(count);
}

bool Grow(size_t count) {
  while (pool.helpers.size() < count) {
    helper_t *h = new (std::nothrow) helper_t();
    if (h == nullptr) return false;
    h->index = static_cast<int>(pool.helpers.size()) + 1;
    h->link = &HelperLinks[h->index - 1];
    h->link->stop.store(0, std::memory_order_relaxed);
    h->link->nodes.store(0, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> guard(pool.lock);
      h->generation_seen = pool.generation;
    }
    PTableInit(&h->pt);
    if (!PTableAllocate(&h->pt, HELPER_PAWN_SLOTS)) {
      delete h;
      return false;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, HELPER_STACK_BYTES);
    const int rc = pthread_create(&h->thread, &attr, HelperMain, h);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      PTableClear(&h->pt);
      delete h;
      return false;
    }
    pool.helpers.push_back(h);
  }
  return true;
}

// The pages of a table the threads share, mapped before they search: pages
// first touched by several threads at once make them queue in the kernel for
// the page tables and stop each other's processors to flush stale mappings,
// which costs more than the search of the first hundred milliseconds. The
// contents stay as they are.
void Prefault(void *start, size_t bytes) {
  if (start == nullptr || bytes == 0) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
#ifdef MADV_POPULATE_WRITE
  if (madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE) == 0) return;
#endif
  // An older kernel: write each page with what it holds.
  for (uintptr_t p = reinterpret_cast<uintptr_t>(start); p < end; p = (p & ~(page - 1)) + page) {
    unsigned char *byte = reinterpret_cast<unsigned char *>(p);
    __atomic_store_n(byte, __atomic_load_n(byte, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
  }
}

// The tables last mapped in, so that each is mapped once per allocation.
const void *prefaulted_tt = nullptr;
const void *prefaulted_et = nullptr;

void PrefaultShared() {
  if (TTable.Slot != prefaulted_tt) {
    Prefault(TTable.Slot, static_cast<size_t>(TTable.Size) * sizeof(ttable_slot_t));
    prefaulted_tt = TTable.Slot;
  }
  if (ETable.Slot != prefaulted_et) {
    Prefault(ETable.Slot, static_cast<size_t>(ETable.Size) * sizeof(etable_slot_t));
    prefaulted_et = ETable.Slot;
  }
}

}  // namespace

void SmpSetThreads(int threads) {
  if (threads < 1) threads = 1;
  if (threads > MAX_SEARCH_THREADS) threads = MAX_SEARCH_THREADS;
  const size_t wanted = static_cast<size_t>(threads - 1);
  if (wanted < pool.helpers.size()) pool.Shrink(wanted);
  if (!Grow(wanted))
    OutputConsole("Could not start more than %d search threads.\n", static_cast<int>(pool.helpers.size()) + 1);
  if (!pool.helpers.empty()) PrefaultShared();
}

int SmpHelpers() { return static_cast<int>(pool.helpers.size()); }

void SmpZeroPawnTables() {
  for (helper_t *h : pool.helpers) PTableZero(&h->pt);
}

void SmpStart(const board_t *root, const searchparams_t *searchparams, const movelist_t *movelist,
              int root_score, helper_search_t search) {
  if (pool.helpers.empty()) return;
  SmpSharedReset(&SmpShared, static_cast<int>(pool.helpers.size()) + 1);
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    for (helper_t *h : pool.helpers) {
      BoardCopy(&h->root, root);
      BoardCopy(&h->board, root);
      h->params = *searchparams;
      // Only the main thread listens, watches the clock and the limits.
      h->params.listen = 0;
      h->params.infinite = 1;
      h->params.ponder = 0;
      h->params.post = 0;
      h->params.nodes = 0;
      h->params.SearchDepth = 0;
      MoveListCopy(&h->movelist, movelist);
      h->tt = TTable;
      TTableResetStats(&h->tt);
      h->et = ETable;
      h->et.GoodEvalHashCnt = h->et.TotalEvalHashCnt = 0;
      h->root_score = root_score;
      h->search = search;
      h->link->stop.store(0, std::memory_order_relaxed);
      h->link->nodes.store(0, std::memory_order_relaxed);
      h->running = true;
    }
    SmpNodes.helpers.store(0, std::memory_order_relaxed);
    SmpNodes.main.store(0, std::memory_order_relaxed);
    SmpNodes.limit.store(searchparams->nodes, std::memory_order_relaxed);
    pool.generation++;
  }
  pool.running = true;
  pool.wake.notify_all();
}

void SmpStop(searchstats_t *searchstats) {
  if (!pool.running) return;
  for (helper_t *h : pool.helpers) h->link->stop.store(1, std::memory_order_relaxed);
  std::unique_lock<std::mutex> guard(pool.lock);
  for (helper_t *h : pool.helpers) {
    pool.done.wait(guard, [h] { return !h->running; });
    SearchStatsAdd(searchstats, &h->stats);
    TTable.TotalGetHashCnt += h->tt.TotalGetHashCnt;
    TTable.GoodGetHashCnt += h->tt.GoodGetHashCnt;
    TTable.TotalPutHashCnt += h->tt.TotalPutHashCnt;
    TTable.CollHashCnt += h->tt.CollHashCnt;
    if (h->tt.Written) TTable.Written = 1;
    ETable.TotalEvalHashCnt += h->et.TotalEvalHashCnt;
    ETable.GoodEvalHashCnt += h->et.GoodEvalHashCnt;
    PTable.TotalPawnHashCnt += h->pt.TotalPawnHashCnt;
    PTable.GoodPawnHashCnt += h->pt.GoodPawnHashCnt;
    // Counted into searchstats now.
    h->link->nodes.store(0, std::memory_order_relaxed);
  }
  SmpNodes.helpers.store(0, std::memory_order_relaxed);
  SmpNodes.main.store(0, std::memory_order_relaxed);
  SmpNodes.limit.store(0, std::memory_order_relaxed);
  pool.running = false;
}

bool SmpRunning() { return pool.running; }


