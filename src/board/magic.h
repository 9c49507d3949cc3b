#pragma once

// Magic-multiplication attack tables of the sliding pieces.
//
// The index of a lookup is formed from the EMPTY squares of the relevant mask
// (~occupancy & mask), not the occupied ones; the stored multipliers only work
// for that form. Two index forms exist: the 64-bit one (one 64-bit multiply)
// and the 32-bit one (two 32-bit multiplies, for 32-bit builds). A build uses
// exactly one of them, fixed at compile time; both can be filled and checked.

#include <cstdint>

#include "board/bitboard.h"

struct board_t;

// Relevant occupancy masks (RMask, BMask), their sizes (RBits, BBits) and the multipliers
// of both index forms (RMagic64, BMagic64, RMagic32, BMagic32).
#include "board/magicdata.h"

// Square s uses the first 2^RBits[s] (2^BBits[s]) entries of its row; the rest are empty.
extern BitBoard MagicRookTable[64][4096];
extern BitBoard MagicBishopTable[64][512];

enum MagicForm { MAGIC_FORM64, MAGIC_FORM32 };

#ifdef QEL_BUILD_32BIT
inline constexpr MagicForm MagicBuildForm = MAGIC_FORM32;
#else
inline constexpr MagicForm MagicBuildForm = MAGIC_FORM64;
#endif

// Table index of the empty squares `empty` (already masked) in the 64-bit form.
constexpr unsigned MagicIndex64(BitBoard empty, uint64_t magic, int bits) {
  return static_cast<unsigned>((empty * magic) >> (64 - bits));
}

// Table index in the 32-bit form: the two halves are multiplied separately and combined.
constexpr unsigned MagicIndex32(BitBoard empty, uint64_t magic, int bits) {
  const uint32_t lo = static_cast<uint32_t>(empty) * static_cast<uint32_t>(magic);
  const uint32_t hi = static_cast<uint32_t>(empty >> 32) * static_cast<uint32_t>(magic >> 32);
  return (lo ^ hi) >> (32 - bits);
}

// Bishop attacks from sq for the occupancy occ.
inline BitBoard MagicBishopAttack(int sq, BitBoard occ) {
  const BitBoard empty = ~occ & BMask[sq];
  if constexpr (MagicBuildForm == MAGIC_FORM32)
    return MagicBishopTable[sq][MagicIndex32(empty, BMagic32[sq], BBits[sq])];
  else
    return MagicBishopTable[sq][MagicIndex64(empty, BMagic64[sq], BBits[sq])];
}

// Rook attacks from sq for the occupancy occ.
inline BitBoard MagicRookAttack(int sq, BitBoard occ) {
  const BitBoard empty = ~occ & RMask[sq];
  if constexpr (MagicBuildForm == MAGIC_FORM32)
    return MagicRookTable[sq][MagicIndex32(empty, RMagic32[sq], RBits[sq])];
  else
    return MagicRookTable[sq][MagicIndex64(empty, RMagic64[sq], RBits[sq])];
}

// Queen attacks from sq for the occupancy occ.
inline BitBoard MagicQueenAttack(int sq, BitBoard occ) {
  return MagicBishopAttack(sq, occ) | MagicRookAttack(sq, occ);
}

// Attack sets of a slider on sq for the board's occupancy (blocker).
BitBoard MagicBishopAttack_(const board_t *board, int sq);
BitBoard MagicRookAttack_(const board_t *board, int sq);
BitBoard MagicQueenAttack_(const board_t *board, int sq);

// Prints the start-up message (console runs only). The tables themselves are built with
// the program, for the build's index form.
void MagicInit();
// Fills MagicBishopTable (kind bishop) or MagicRookTable (kind rook) again at run time,
// with the same contents; ends the program on a collision. Needs BitBoardInit.
void MagicPieceInit(int kind);

// Reference attack set of a sliding kind on sq by ray scanning; empty for other kinds.
BitBoard MagicAttack(int sq, int kind, BitBoard blocker);
// The subset of mask selected by the low `bits` bits of index: bit j picks the
// j-th square of mask in ascending order.
BitBoard MagicBitBoardFromIndex(unsigned index, int bits, BitBoard mask);

// Fills the row of one square for kind (bishop or rook) with the given form and
// multiplier. The row must hold 2^bits entries; it is cleared first. Returns 1
// when every slot fits, 0 at the first collision.
int MagicSquareFill(int sq, int kind, MagicForm form, uint64_t magic, BitBoard *row);
// Fills a whole table (64 rows of `stride` entries) for kind with the given form
// and multipliers. Returns -1 when it fits, else the first colliding square.
int MagicTableFill(int kind, MagicForm form, const uint64_t magic[64], BitBoard *table, int stride);

// Development utilities: print freshly found multipliers (for the build's form,
// or for the given one) and the mask tables as source text.
void MagicFind();
void MagicFindForm(MagicForm form);
void MagicMakeMasks();
