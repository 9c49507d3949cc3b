#pragma once
// The evaluation cache: the result of Evaluate for whole positions, as an
// exact score or a bound. Direct-mapped, replaced on every store. A search
// thread other than the main one works on a view: a copy of ETable sharing
// its slots, with its own statistics.
#include <cstdint>

struct board_t;

// A slot is one 64-bit word, read and written whole, so that search threads
// can share the cache without locks and never see half an entry.
struct alignas(8) etable_slot_t {
  uint32_t ekey;  // upper 32 bits of the board's HashKey
  int16_t score;
  int16_t flags;  // LOWERBOUND, UPPERBOUND or EXACTSCORE; 0 when never written
};

// The counters, bumped on every lookup by the thread that owns the record,
// sit on a cache line of their own: the other search threads read Slot and
// EHashMask of the global record, and would otherwise miss on that line
// after every lookup of the main thread.
struct etable_t {
  alignas(64) etable_slot_t *Slot;
  alignas(64) uint64_t GoodEvalHashCnt;  // lookups that found the position's key (64-bit: never reset, never wraps)
  uint64_t TotalEvalHashCnt;             // all lookups
  alignas(64) uint32_t EHashMask;
  uint32_t Size;                         // slots
};

extern etable_t ETable;

// No array, counters zero.
void ETableInit(etable_t *etable);
// Sizes the cache to size slots rounded down to a power of two, at least
// 2^20, zeroed; prints the size (console runs). A failed allocation ends the
// program with exit code 1.
void ETableSetSize(etable_t *etable, int size);
// Frees the array.
void ETableClear(etable_t *etable);
// Empties every slot.
void ETableZero(etable_t *etable);
// The position's slot, whether it holds the position or not. Counts the
// lookup, and a hit when the key matches.
etable_slot_t *ETableGet(etable_t *etable, const board_t *board);
// Asks the processor to fetch the slot of a position with this key ahead of its lookup.
inline void ETablePrefetch(const etable_t *etable, uint64_t key) {
  if (etable->Slot != nullptr) __builtin_prefetch(etable->Slot + (etable->EHashMask & static_cast<uint32_t>(key)));
}
// The slot's fields as read at one moment.
etable_slot_t ETableRead(const etable_slot_t *slot);
// Writes key, score and bound flag of the position into slot.
void ETableStore(etable_slot_t *slot, const board_t *board, int score, int flags);
// Prints the lookup count in thousands and the share of hits (console runs).
void ETableStatsShow(const etable_t *etable);
