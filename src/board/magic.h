#pragma once

// Magic-multiplication attack tables of the sliding pieces.
//
// The index of a lookup is formed from the EMPTY squares of the relevant mask
// (~occupancy & mask), not the occupied ones; the stored multipliers only work
// for that form. Two index forms exist: the 64-bit one (one 64-bit multiply)
// and the 32-bit one (two 32-bit multiplies, for 32-bit builds). A build uses
// exactly one of them, fixed at compile time; both can be filled and checked.

#include <cstdint>

#ifdef QEL_MAGIC_PEXT
#include <immintrin.h>
#endif

#include "board/bitboard.h"

struct board_t;

// Relevant occupancy masks (RMask, BMask), their sizes (RBits, BBits) and the multipliers
// of both index forms (RMagic64, BMagic64, RMagic32, BMagic32).
#include "board/magicdata.h"

// Square s uses the first 2^RBits[s] (2^BBits[s]) entries of its row; the rest are empty.
extern BitBoard MagicRookTable[64][4096];
extern BitBoard MagicBishopTable[64][512];

// The PEXT form needs no multiplier: the instruction packs the mask's empty squares
// into the index directly (x86-64-v3 builds, cmake/isa.cmake).
enum magic_form_t { MAGIC_FORM64, MAGIC_FORM32, MAGIC_FORM_PEXT };

#if defined(QEL_BUILD_32BIT)
inline constexpr magic_form_t MAGIC_BUILD_FORM = MAGIC_FORM32;
#elif defined(QEL_MAGIC_PEXT)
inline constexpr magic_form_t MAGIC_BUILD_FORM = MAGIC_FORM_PEXT;
#else
inline constexpr magic_form_t MAGIC_BUILD_FORM = MAGIC_FORM64;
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

// Table index in the PEXT form: bit j of the index is the j-th lowest bit of mask in empty.
inline unsigned MagicIndexPext(BitBoard empty, BitBoard mask) {
#ifdef QEL_MAGIC_PEXT
  return static_cast<unsigned>(_pext_u64(empty, mask));
#else
  unsigned index = 0;
  for (unsigned bit = 1; mask; mask &= mask - 1, bit <<= 1)
    if (empty & mask & (~mask + 1)) index |= bit;
  return index;
#endif
}

// Bishop attacks from sq for the occupancy occ.
inline BitBoard MagicBishopAttack(int sq, BitBoard occ) {
  const BitBoard empty = ~occ & BMask[sq];
  if constexpr (MAGIC_BUILD_FORM == MAGIC_FORM_PEXT)
    return MagicBishopTable[sq][MagicIndexPext(empty, BMask[sq])];
  else if constexpr (MAGIC_BUILD_FORM == MAGIC_FORM32)
    return MagicBishopTable[sq][MagicIndex32(empty, BMagic32[sq], BBits[sq])];
  else
    return MagicBishopTable[sq][MagicIndex64(empty, BMagic64[sq], BBits[sq])];
}

// Rook attacks from sq for the occupancy occ.
inline BitBoard MagicRookAttack(int sq, BitBoard occ) {
  const BitBoard empty = ~occ & RMask[sq];
  if constexpr (MAGIC_BUILD_FORM == MAGIC_FORM_PEXT)
    return MagicRookTable[sq][MagicIndexPext(empty, RMask[sq])];
  else if constexpr (MAGIC_BUILD_FORM == MAGIC_FORM32)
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
// multiplier (which the PEXT form ignores). The row must hold 2^bits entries; it is cleared first. Returns 1
// when every slot fits, 0 at the first collision.
int MagicSquareFill(int sq, int kind, magic_form_t form, uint64_t magic, BitBoard *row);
// Fills a whole table (64 rows of `stride` entries) for kind with the given form
// and multipliers. Returns -1 when it fits, else the first colliding square.
int MagicTableFill(int kind, magic_form_t form, const uint64_t magic[64], BitBoard *table, int stride);

// Development utilities: print freshly found multipliers (for the build's form,
// or for the given one) and the mask tables as source text.
void MagicFind();
void MagicFindForm(magic_form_t form);
void MagicMakeMasks();
