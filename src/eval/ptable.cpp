/*
 * Caches pawn results in two zeroed arrays, one per colour, indexed by the low bits of the pawn
 * hash key and checked by its high 32 bits plus the game phase. Allocation sets the mask and size
 * that lookups and zeroing rely on, so it has to come first. A lookup hands back the slot on a hit
 * and on a miss alike and leaves the match test to the caller.
 */
#include "eval/ptable.h"

#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "base/log.h"
#include "base/util.h"

ptable_t PTable;

namespace {

inline uint32_t PawnKeyHigh(const board_t *board) { return static_cast<uint32_t>(board->PawnHashKey >> 32); }

}  // namespace

// Has to come before the first allocation when the memory is uninitialised, because allocating
// begins by freeing whatever the two pointers hold.
void PTableInit(ptable_t *ptable) { memset(ptable, 0, sizeof *ptable); }

bool PTableAllocate(ptable_t *ptable, int size) {
  PTableClear(ptable);
  // Half of size goes to each colour, rounded down: 3000 gives 1500, then 1024 slots per colour.
  const uint32_t per_colour = std::bit_floor(static_cast<uint32_t>(size < 1024 ? 1024 : size) / 2);
  ptable->PHashMask = per_colour - 1;
  ptable->Size = 2 * per_colour;
  for (int side = 0; side < 2; side++) {
    ptable->PawnTab[side] = static_cast<ptable_slot_t *>(calloc(per_colour, sizeof(ptable_slot_t)));
    if (ptable->PawnTab[side] == nullptr) {
      // Also releases the first colour's array when the second fails, so both pointers end up
      // null.
      PTableClear(ptable);
      return false;
    }
  }
  return true;
}

void PTableSetSize(ptable_t *ptable, int size) {
  if (!PTableAllocate(ptable, size)) {
    OutputConsole("Not enough memory for pawn table, goodbye.\n");
    exit(1);
  }
  const uint64_t bytes = static_cast<uint64_t>(ptable->Size) * sizeof(ptable_slot_t);
  OutputConsole("Pawn hash table: Entries=%" PRIu32 "K Size=%" PRIu64 "K\n", ptable->Size / 1024, bytes / 1024);
}

void PTableClear(ptable_t *ptable) {
  for (int side = 0; side < 2; side++) {
    free(ptable->PawnTab[side]);
    ptable->PawnTab[side] = nullptr;
  }
}

void PTableZero(ptable_t *ptable) {
  const size_t per_colour = static_cast<size_t>(ptable->Size / 2);
  for (int side = 0; side < 2; side++)
    if (ptable->PawnTab[side]) memset(ptable->PawnTab[side], 0, per_colour * sizeof(ptable_slot_t));
}

void PTableResetStats(ptable_t *ptable) {
  ptable->GoodPawnHashCnt = 0;
  ptable->TotalPawnHashCnt = 0;
}

bool PTableSlotMatches(const ptable_slot_t *slot, const board_t *board) {
  return slot->phase == board->phase && slot->pkey == PawnKeyHigh(board);
}

ptable_slot_t *PTableGet(ptable_t *ptable, const board_t *board, int side) {
  ptable_slot_t *slot = &ptable->PawnTab[side][ptable->PHashMask & static_cast<uint32_t>(board->PawnHashKey)];
  ptable->TotalPawnHashCnt++;
  if (PTableSlotMatches(slot, board)) ptable->GoodPawnHashCnt++;
  return slot;
}

void PTableStatsShow(const ptable_t *ptable) {
  OutputConsole("PHash: Get=%" PRIu64 "k Good=%2.0f%%\n", ptable->TotalPawnHashCnt / 1000,
                Percent(ptable->GoodPawnHashCnt, ptable->TotalPawnHashCnt));
}
