#pragma once
// The pawn table: per side, the part of the pawn-structure term that depends
// only on the pawns and the game phase, cached by pawn key. Direct-mapped,
// replaced on every store.
#include <cstdint>

#include "board/bitboard.h"

struct board_t;

// The sets are aligned to 8 as in 64-bit builds, so a slot has one size on every build.
struct ptable_slot_t {
  uint32_t pkey;                // upper 32 bits of the board's PawnHashKey
  alignas(8) BitBoard passed;   // the side's passed pawns
  BitBoard weak;        // backward pawns and pawns of isolated files
  BitBoard backward;    // backward pawns
  BitBoard attacked;    // squares attacked by the side's pawns
  BitBoard blocked;     // the side's pawns with an enemy pawn in front
  int real_pawns;       // pawn count minus the extra pawns of isolated files
  int score;            // the cached part of the side's pawn score
  int phase;            // the board's phase when written
};

struct ptable_t {
  ptable_slot_t *PawnTab[2];  // one array per colour, PHashMask + 1 slots each
  uint64_t GoodPawnHashCnt;   // lookups that found the position's entry (64-bit: never wraps)
  uint64_t TotalPawnHashCnt;  // all lookups
  uint32_t PHashMask;
  uint32_t Size;              // slots of both arrays together
};

extern ptable_t PTable;

// No arrays, counters zero.
void PTableInit(ptable_t *ptable);
// Sizes the table to size slots rounded down to a power of two, at least
// 1024, zeroed; prints the size (console runs). A failed allocation ends the
// program with exit code 1.
void PTableSetSize(ptable_t *ptable, int size);
// The same without the message, and false instead of the exit when memory is
// short (a search thread's own table).
bool PTableAllocate(ptable_t *ptable, int size);
// Frees the arrays.
void PTableClear(ptable_t *ptable);
// Empties every slot; counters, mask and size stay.
void PTableZero(ptable_t *ptable);
void PTableResetStats(ptable_t *ptable);
// The side's slot for the position, whether it holds the position or not.
// Counts the lookup, and a hit when phase and key match.
ptable_slot_t *PTableGet(ptable_t *ptable, const board_t *board, int side);
// Whether slot holds the pawn structure of board.
bool PTableSlotMatches(const ptable_slot_t *slot, const board_t *board);
// Prints the lookup count in thousands and the share of hits (console runs).
void PTableStatsShow(const ptable_t *ptable);
