/*
 * Maps a position to one slot by the low bits of its hash key and tells positions sharing that
 * slot apart by the key's upper half. A caller takes the slot from ETableGet, reads it with
 * ETableRead and later hands the same pointer to ETableStore. ETableSetSize must run before the
 * first lookup, since ETableGet does not test for a missing array.
 */
#include "eval/etable.h"

#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "base/bigtable.h"
#include "base/log.h"
#include "base/util.h"

etable_t ETable;

namespace {

inline uint32_t KeyHigh(const board_t *board) { return static_cast<uint32_t>(board->HashKey >> 32); }

}  // namespace

void ETableInit(etable_t *etable) { memset(etable, 0, sizeof *etable); }

void ETableSetSize(etable_t *etable, int size) {
  // Must come first: the old array is freed by the old Size, which is overwritten below.
  ETableClear(etable);
  constexpr int MIN_SLOTS = 1 << 20;
  // A power of two lets slots - 1 serve as the index mask: size 3000000 gives 2097152 slots.
  const uint32_t slots = std::bit_floor(static_cast<uint32_t>(size < MIN_SLOTS ? MIN_SLOTS : size));
  etable->EHashMask = slots - 1;
  etable->Size = slots;
  // Zeroed by the operating system, page by page as the search first touches them.
  etable->Slot = static_cast<etable_slot_t *>(BigTableAlloc(static_cast<size_t>(slots) * sizeof(etable_slot_t)));
  if (etable->Slot == nullptr) {
    OutputConsole("Not enough memory for eval cache, goodbye.\n");
    exit(1);
  }
  const uint64_t bytes = static_cast<uint64_t>(slots) * sizeof(etable_slot_t);
  OutputConsole("Eval cache table: Entries=%" PRIu32 "K Size=%" PRIu64 "K\n", slots / 1024, bytes / 1024);
}

void ETableClear(etable_t *etable) {
  BigTableFree(etable->Slot, static_cast<size_t>(etable->Size) * sizeof(etable_slot_t));
  etable->Slot = nullptr;
}

void ETableZero(etable_t *etable) {
  if (etable->Slot) memset(etable->Slot, 0, static_cast<size_t>(etable->Size) * sizeof(etable_slot_t));
}

etable_slot_t *ETableGet(etable_t *etable, const board_t *board) {
  etable_slot_t *slot = &etable->Slot[etable->EHashMask & static_cast<uint32_t>(board->HashKey)];
  etable->TotalEvalHashCnt++;
  // An unwritten slot has ekey 0, so a key with a zero upper half counts as a hit there.
  if (ETableRead(slot).ekey == KeyHigh(board)) etable->GoodEvalHashCnt++;
  return slot;
}

etable_slot_t ETableRead(const etable_slot_t *slot) {
  etable_slot_t copy;
  __atomic_load(slot, &copy, __ATOMIC_RELAXED);
  return copy;
}

void ETableStore(etable_slot_t *slot, const board_t *board, int score, int flags) {
  etable_slot_t fresh;
  fresh.ekey = KeyHigh(board);
  // Only 16 bits are kept, so the caller must bound the score first.
  fresh.score = static_cast<int16_t>(score);
  fresh.flags = static_cast<int16_t>(flags);
  __atomic_store(slot, &fresh, __ATOMIC_RELAXED);
}

void ETableStatsShow(const etable_t *etable) {
  OutputConsole("EHash: Get=%" PRIu64 "k Good=%2.0f%%\n", etable->TotalEvalHashCnt / 1000,
                Percent(etable->GoodEvalHashCnt, etable->TotalEvalHashCnt));
}
