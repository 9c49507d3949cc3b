#include "search/ttable.h"

#include <atomic>
#include <bit>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/notation.h"
#include "eval/score.h"
#include "base/bigtable.h"
#include "base/log.h"
#include "base/util.h"

ttable_t TTable;

namespace {

// Scores beyond this are mates; the ply (8 bits) fits between it and MATE.
// Fewest slots a table gets (before the cluster overhang).
constexpr uint32_t MIN_SLOTS = 2048;

// Each word of a slot is read and written whole (relaxed atomics: plain
// moves on x86-64), so that threads sharing the table never see half a word.
inline uint64_t LoadWord(const uint64_t *p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
inline void StoreWord(uint64_t *p, uint64_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }
inline uint16_t LoadAge(const uint16_t *p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
inline void StoreAge(uint16_t *p, uint16_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }

inline uint64_t Pack(uint32_t move, int16_t score, uint8_t flag, uint8_t depth) {
  return static_cast<uint64_t>(move) | static_cast<uint64_t>(static_cast<uint16_t>(score)) << 32 |
         static_cast<uint64_t>(flag) << 48 | static_cast<uint64_t>(depth) << 56;
}

// Writes an entry: the check word first, so that a reader between the two
// stores sees a key of no position.
inline void Write(ttable_slot_t *slot, HashType key, uint64_t data, uint16_t age) {
  StoreWord(&slot->check, key ^ data);
  StoreWord(&slot->data, data);
  StoreAge(&slot->age, age);
}

inline HashType KeyOf(const ttable_slot_t *slot) { return LoadWord(&slot->check) ^ LoadWord(&slot->data); }

// First slot of the position's cluster; the table must have slots.
inline ttable_slot_t *ClusterOf(const ttable_t *ttable, const board_t *board) {
  return ttable->Slot + (static_cast<uint32_t>(board->HashKey) & ttable->Mask);
}

// How willingly a slot gives way: older generations first, then shallower
// entries, then weaker bound types.
inline uint32_t ReplaceQuality(const ttable_t *ttable, const ttable_entry_t &entry) {
  uint32_t age_gap = static_cast<uint16_t>(ttable->Age - entry.age);
  return age_gap * 65536u + (255u - entry.depth) * 16u + (31u - entry.flag);
}

// Stores go through here: the flag lets TTableZero skip a table never written. It is read
// first so that, once set, stores of every thread only read its cache line.
inline void MarkWritten(ttable_t *ttable) {
  std::atomic_ref<uint8_t> written(ttable->Written);
  if (!written.load(std::memory_order_relaxed)) written.store(1, std::memory_order_relaxed);
}

constexpr uint64_t MIB = 1048576u;

// After a size that cannot be had: the old table stays (and says so); without
// one the search has nothing to work with.
int KeepOldTable(const ttable_t *ttable) {
  if (ttable->Slot == nullptr) std::exit(1);
  OutputUser("Keeping the transposition table of %u MB\n", TTableGetSizeMb(ttable));
  return 0;
}

// Slots the table fill is read from, and how recent a slot's search must be
// to count: the current one or one of the three before it.
constexpr uint32_t HASHFULL_SLOTS = 1000;
constexpr uint16_t HASHFULL_AGES = 4;

}  // namespace

ttable_entry_t TTableSlotRead(const ttable_slot_t *slot) {
  const uint64_t data = LoadWord(&slot->data);
  ttable_entry_t e;
  e.key = LoadWord(&slot->check) ^ data;
  e.move = static_cast<uint32_t>(data);
  e.score = static_cast<int16_t>(static_cast<uint16_t>(data >> 32));
  e.flag = static_cast<uint8_t>(data >> 48);
  e.depth = static_cast<uint8_t>(data >> 56);
  e.age = LoadAge(&slot->age);
  return e;
}

void TTableInit(ttable_t *ttable) { std::memset(static_cast<void *>(ttable), 0, sizeof *ttable); }

int TTableSetSize(ttable_t *ttable, unsigned int size) {
  uint32_t s = size < MIN_SLOTS ? MIN_SLOTS : size;
  // The slot count is a power of two, so the cluster index is a single AND.
  uint32_t mask = std::bit_floor(s) - 1;
  uint32_t slots = mask + ClusterSize;  // mask < 2^31, so no wrap
  // Counted in 64 bits: a 32-bit size_t cannot hold every table a 32-bit
  // slot count allows, and the request must fail rather than wrap small.
  uint64_t bytes = static_cast<uint64_t>(slots) * sizeof(ttable_slot_t);
  // Refused before anything is mapped: the pages of a table larger than the
  // machine would run out in the middle of a search.
  const uint64_t memory = BigTableMemoryLimit();
  if (memory != 0 && bytes > memory) {
    OutputUser("Transposition table of %" PRIu64 " MB refused: more than the machine's memory (%" PRIu64 " MB)\n",
               bytes / MIB, memory / MIB);
    return KeepOldTable(ttable);
  }
  ttable_slot_t *fresh = nullptr;
  if (bytes <= SIZE_MAX && bytes <= static_cast<uint64_t>(PTRDIFF_MAX))
    fresh = static_cast<ttable_slot_t *>(BigTableAlloc(static_cast<size_t>(bytes)));
  if (fresh == nullptr) {
    OutputConsole("Not enough memory for transposition table,\n");
    return KeepOldTable(ttable);
  }
  TTableClear(ttable);
  ttable->Slot = fresh;
  ttable->Mask = mask;
  ttable->Size = slots;
  OutputConsole("Transposition table:  Entries=%" PRIu32 "K Size=%" PRIu64 "K\n", slots / 1024,
                bytes / 1024);
  return 1;
}

int TTableSetSizeMb(ttable_t *ttable, unsigned int size) {
  uint64_t slots = static_cast<uint64_t>(size) * 1048576u / sizeof(ttable_slot_t);
  if (slots > UINT32_MAX) slots = UINT32_MAX;
  return TTableSetSize(ttable, static_cast<unsigned int>(slots));
}

unsigned int TTableGetSizeMb(const ttable_t *ttable) {
  return static_cast<unsigned int>(static_cast<uint64_t>(ttable->Size) * sizeof(ttable_slot_t) /
                                   1048576u);
}

void TTableZero(ttable_t *ttable) {
  if (ttable->Slot == nullptr || !ttable->Written) return;
  std::memset(static_cast<void *>(ttable->Slot), 0, static_cast<size_t>(ttable->Size) * sizeof(ttable_slot_t));
  ttable->Written = 0;
}

void TTableClear(ttable_t *ttable) {
  BigTableFree(ttable->Slot, static_cast<size_t>(ttable->Size) * sizeof(ttable_slot_t));
  TTableInit(ttable);
}

void TTableResetStats(ttable_t *ttable) {
  ttable->TotalGetHashCnt = 0;
  ttable->GoodGetHashCnt = 0;
  ttable->TotalPutHashCnt = 0;
  ttable->CollHashCnt = 0;
}

int TTableHashfull(const ttable_t *ttable) {
  if (ttable->Slot == nullptr) return 0;
  const uint32_t n = ttable->Size < HASHFULL_SLOTS ? ttable->Size : HASHFULL_SLOTS;
  uint32_t used = 0;
  for (uint32_t i = 0; i < n; i++) {
    const ttable_entry_t e = TTableSlotRead(ttable->Slot + i);
    // Perft counts leave flag 0: they are no search results.
    if (e.flag != 0 && static_cast<uint16_t>(ttable->Age - e.age) < HASHFULL_AGES) used++;
  }
  return static_cast<int>(used * 1000u / n);
}

void TTableIncAge(ttable_t *ttable) { ttable->Age = static_cast<uint16_t>(ttable->Age + 1); }

void TTablePut(ttable_t *ttable, const board_t *board, uint8_t depth, uint8_t ply, int alpha,
               int beta, int under_threat, int score, int move) {
  if (ttable->Slot == nullptr) return;
  const HashType key = board->HashKey;
  ttable_slot_t *cluster = ClusterOf(ttable, board);
  int target = 0;
  ttable_entry_t entry[ClusterSize];
  entry[0] = TTableSlotRead(cluster);
  if (entry[0].key != key) {
    uint32_t best_quality = ReplaceQuality(ttable, entry[0]);
    for (int i = 1; i < ClusterSize; i++) {
      entry[i] = TTableSlotRead(cluster + i);
      if (entry[i].key == key) {
        target = i;
        break;
      }
      uint32_t quality = ReplaceQuality(ttable, entry[i]);
      // Ties keep the earlier slot.
      if (quality > best_quality) {
        best_quality = quality;
        target = i;
      }
    }
  }

  MarkWritten(ttable);
  const ttable_entry_t &old = entry[target];
  if (old.key != key && old.flag != 0 && old.age == ttable->Age) ttable->CollHashCnt++;
  ttable->TotalPutHashCnt++;

  uint8_t flag;
  if (depth == 0)
    flag = QUIESCENT;
  else if (score >= beta)
    flag = LOWERBOUND;
  else if (score > alpha)
    flag = EXACTSCORE;
  else
    flag = UPPERBOUND;
  if (under_threat) flag |= THREAT;

  // A mate is stored as its distance from this node, so that it reads back
  // right at whatever ply the position is met again.
  int stored = score;
  if (score > MATE_BOUND)
    stored = score + ply + 1;
  else if (score < -MATE_BOUND)
    stored = score - ply - 1;
  // Real scores never get here; an infinite bound must not wrap its sign.
  if (stored > INT16_MAX) stored = INT16_MAX;
  if (stored < -INT16_MAX) stored = -INT16_MAX;

  Write(cluster + target, key, Pack(static_cast<uint32_t>(move), static_cast<int16_t>(stored), flag, depth),
        ttable->Age);
}

int TTableGet(ttable_t *ttable, const board_t *board, uint8_t ply, uint8_t *depth, uint8_t *flag,
              int *score, int *move) {
  ttable->TotalGetHashCnt++;
  if (ttable->Slot == nullptr) return 0;
  const HashType key = board->HashKey;
  const ttable_slot_t *cluster = ClusterOf(ttable, board);
  for (int i = 0; i < ClusterSize; i++) {
    const ttable_entry_t slot = TTableSlotRead(cluster + i);
    if (slot.key != key) continue;
    ttable->GoodGetHashCnt++;
    int s = slot.score;
    if (s > MATE_BOUND)
      s -= ply + 1;
    else if (s < -MATE_BOUND)
      s += ply + 1;
    *move = static_cast<int>(slot.move);
    *score = s;
    *flag = slot.flag;
    *depth = slot.depth;
    return 1;
  }
  return 0;
}

void TTableRefresh(ttable_t *ttable, const board_t *board) {
  if (ttable->Slot == nullptr) return;
  const HashType key = board->HashKey;
  ttable_slot_t *cluster = ClusterOf(ttable, board);
  for (int i = 0; i < ClusterSize; i++) {
    if (KeyOf(cluster + i) == key) {
      StoreAge(&cluster[i].age, ttable->Age);
      return;
    }
  }
}

void TTablePerftPut(ttable_t *ttable, const board_t *board, uint8_t depth, uint64_t perft) {
  if (ttable->Slot == nullptr) return;
  ttable_slot_t *slot = ClusterOf(ttable, board);
  MarkWritten(ttable);
  // The count is spread over move, score and age; flag stays as zeroing left
  // it, so the search never ends a node on a perft entry.
  Write(slot, board->HashKey,
        Pack(static_cast<uint32_t>(perft >> 32), static_cast<int16_t>(static_cast<uint16_t>(perft >> 16)), 0, depth),
        static_cast<uint16_t>(perft));
}

int TTablePerftGet(ttable_t *ttable, const board_t *board, uint8_t depth, uint64_t *perft) {
  if (ttable->Slot == nullptr) return 0;
  const ttable_entry_t slot = TTableSlotRead(ClusterOf(ttable, board));
  if (slot.key != board->HashKey || slot.depth != depth) return 0;
  *perft = (static_cast<uint64_t>(slot.move) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(slot.score)) << 16) | slot.age;
  return 1;
}

perft_cache_t TTablePerftCache(ttable_t *ttable) {
  return {ttable,
          [](void *table, const board_t *board, uint8_t depth, uint64_t *count) {
            return TTablePerftGet(static_cast<ttable_t *>(table), board, depth, count);
          },
          [](void *table, const board_t *board, uint8_t depth, uint64_t count) {
            TTablePerftPut(static_cast<ttable_t *>(table), board, depth, count);
          }};
}

void TTShow(const ttable_t *ttable, const board_t *board) {
  const HashType key = board->HashKey;
  Output("Age=%u Hash=%016" PRIx64 " \n", static_cast<unsigned>(ttable->Age), key);
  if (ttable->Slot != nullptr) {
    const ttable_slot_t *cluster = ClusterOf(ttable, board);
    for (int i = 0; i < ClusterSize; i++) {
      const ttable_entry_t entry = TTableSlotRead(cluster + i);
      const ttable_entry_t *slot = &entry;
      if (slot->key != key) continue;
      if (slot->flag == 0)
        Output("NOTFOUND ");
      else if (slot->flag & QUIESCENT)
        Output("QUIESCENT ");
      else if (slot->flag & LOWERBOUND)
        Output("LOWERBOUND ");
      else if (slot->flag & UPPERBOUND)
        Output("UPPERBOUND ");
      else if (slot->flag & EXACTSCORE)
        Output("EXACTSCORE ");
      if (slot->flag & THREAT) Output("Under threat! ");
      if (slot->flag != 0)
        Output("move=%s score=%d depth=%d age=%u\n",
               AlgbrMove(board, static_cast<int>(slot->move)), static_cast<int>(slot->score),
               static_cast<int>(slot->depth), static_cast<unsigned>(slot->age));
    }
  }
  Output("\n");
}

void TTableStatsShow(const ttable_t *ttable) {
  double good = Percent(ttable->GoodGetHashCnt, ttable->TotalGetHashCnt);
  double coll = Percent(ttable->CollHashCnt, ttable->TotalPutHashCnt);
  OutputConsole("Hash: Get=%" PRIu64 "k Good=%2.0f%% Put=%" PRIu64 "k Coll=%2.0f%%\n",
                ttable->TotalGetHashCnt / 1000, good, ttable->TotalPutHashCnt / 1000, coll);
}
