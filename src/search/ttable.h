#pragma once
// The transposition table: for positions met during the search, the score of
// the last search with its bound type, the remaining depth and the best move.
// Perft borrows the same slots to cache node counts.
//
// A position may sit in any of ClusterSize consecutive slots starting at
// (low 32 bits of its key) AND Mask; the whole 64-bit key is kept, so a hit
// needs no second verification.
//
// A search thread other than the main one works on a view: a copy of TTable
// sharing its slots, with its own statistics.
#include <cstdint>

#include "board/hash.h"
#include "board/perft.h"
#include "eval/score.h"

struct board_t;

// Slots a position may occupy, starting at its index.
inline constexpr int ClusterSize = 4;

// Besides the bound bits of score.h (QUIESCENT ... EXACTSCORE) a slot's flag holds:
inline constexpr uint8_t THREAT = 0x10;  // the null move failed low to a threat here

// Several search threads read and write the table at once without locks. A
// slot keeps its payload in one 64-bit word and the key XOR that word in
// another; each word is read and written whole, so an entry torn by a
// concurrent store yields a key that matches no position and is ignored.
// Aligned to 8 so that a slot takes 24 bytes in 32-bit builds too: the table
// holds the same number of slots for a given "Hash" on every build.
struct alignas(8) ttable_slot_t {
  uint64_t check;  // key XOR data
  uint64_t data;   // move | score << 32 | flag << 48 | depth << 56
  uint16_t age;    // table Age when stored or last refreshed
};

// The fields of one slot as read at one moment.
struct ttable_entry_t {
  HashType key;    // full key of the position (0 for a slot never written)
  uint32_t move;   // best or refuting move, 0 for none
  int16_t score;   // side to move's view; mate scores shifted by the ply
  uint16_t age;    // table Age when stored or last refreshed
  uint8_t flag;    // bound bits
  uint8_t depth;   // remaining depth, 0 for quiescence
};

// Reads a slot once; a torn slot reads as an entry whose key is of no position.
ttable_entry_t TTableSlotRead(const ttable_slot_t *slot);

// The statistics, bumped on every probe and store by the thread that owns
// the record, sit on a cache line of their own: the other search threads
// read Slot and Mask of the global record, and would otherwise miss on that
// line after every probe of the main thread.
struct ttable_t {
  // Statistics of the current search (64-bit: a long analysis overflows 32).
  alignas(64) uint64_t TotalGetHashCnt;  // probes
  uint64_t GoodGetHashCnt;               // probes that found the position
  uint64_t TotalPutHashCnt;              // stores
  uint64_t CollHashCnt;                  // stores that displaced a live entry of this search
  alignas(64) uint32_t Size;             // slots allocated: Mask + ClusterSize
  uint32_t Mask;                         // a power of two minus one
  ttable_slot_t *Slot;       // Size slots, owned
  uint16_t Age;              // search generation, wraps modulo 65536
  uint8_t Written;           // nonzero once a slot was stored since the table was last empty
};

extern ttable_t TTable;

// Every field zero, no slots.
void TTableInit(ttable_t *ttable);
// Resizes to the largest power of two not above max(size, 2048) plus
// ClusterSize slots; all entries are lost. The slots come zeroed from the
// operating system, which maps their pages only when they are first touched. The new slots are allocated before
// the old ones are freed: when that fails, or the size is more than the
// machine's memory (refused before anything is allocated), a table that
// already had slots keeps them (messages, return 0), while a table without
// slots (start-up) ends the program with exit code 1. Returns 1 on success.
int TTableSetSize(ttable_t *ttable, unsigned int size);
// TTableSetSize with as many slots as fit into size MiB.
int TTableSetSizeMb(ttable_t *ttable, unsigned int size);
// Memory of the slots in MiB, truncated.
unsigned int TTableGetSizeMb(const ttable_t *ttable);
// Empties every slot; sizes, counters and Age stay. A table nothing was stored in since it
// was allocated or last emptied is left alone: its pages may not even exist yet.
void TTableZero(ttable_t *ttable);
// Frees the slots and zeroes every field.
void TTableClear(ttable_t *ttable);
void TTableResetStats(ttable_t *ttable);
void TTableIncAge(ttable_t *ttable);
// How full the table is, in per mille, as GUIs show it: the share of its first
// 1000 slots that hold a result of this search or one of the last few.
int TTableHashfull(const ttable_t *ttable);

// Asks the processor to fetch the cluster of a position with this key ahead of its probe.
// A cluster (96 bytes, starting at any slot) always spans two cache lines and
// sometimes three: fetch its first and last byte.
inline void TTablePrefetch(const ttable_t *ttable, HashType key) {
  if (ttable->Slot == nullptr) return;
  const ttable_slot_t *cluster = ttable->Slot + (static_cast<uint32_t>(key) & ttable->Mask);
  __builtin_prefetch(cluster);
  __builtin_prefetch(reinterpret_cast<const char *>(cluster + ClusterSize) - 1);
}

// Stores a search result, choosing the slot by age, depth and bound type.
void TTablePut(ttable_t *ttable, const board_t *board, uint8_t depth, uint8_t ply, int alpha,
               int beta, int under_threat, int score, int move);
// 1 and the entry's fields (mate scores made relative to ply) when the
// position is in the table; 0 and the outputs untouched otherwise.
int TTableGet(ttable_t *ttable, const board_t *board, uint8_t ply, uint8_t *depth, uint8_t *flag,
              int *score, int *move);
// Marks the position's entry, if present, as belonging to the current search.
void TTableRefresh(ttable_t *ttable, const board_t *board);

// Caches a perft count in the first slot of the position's cluster.
void TTablePerftPut(ttable_t *ttable, const board_t *board, uint8_t depth, uint64_t perft);
// 1 and the count when the first slot holds this key at this depth, else 0.
int TTablePerftGet(ttable_t *ttable, const board_t *board, uint8_t depth, uint64_t *perft);

// The table as perft's count cache (TTablePerftGet and TTablePerftPut on ttable).
perft_cache_t TTablePerftCache(ttable_t *ttable);

// Prints the position's entries ("show hash").
void TTShow(const ttable_t *ttable, const board_t *board);
// Prints the one-line statistics of the last search (console runs only).
void TTableStatsShow(const ttable_t *ttable);
