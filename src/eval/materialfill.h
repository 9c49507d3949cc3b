#pragma once
// Computing the material table from the piece values and trade-down weights. The engine
// carries the table computed at build time for its default weights; this fill is what
// the generator runs and what the tests compare the built-in table with.
#include "eval/material.h"

// The weights the table depends on.
struct material_weights_t {
  int value[8];  // by Piece: pawn ... queen
  int tradepawns, tradepiece;
};

// Digits of the index from the least significant: colour, kind, radix.
struct material_digit_t {
  int colour, piece, radix;
};
inline constexpr material_digit_t MaterialDigits[10] = {
  {white, queen, 2},  {white, rook, 3},  {white, knight, 3}, {white, bishop, 3}, {white, pawn, 9},
  {black, queen, 2},  {black, rook, 3},  {black, knight, 3}, {black, bishop, 3}, {black, pawn, 9},
};

// Fills all MATERIAL_TABLE_SIZE entries of table (both blocks).
void MaterialFill(const material_weights_t &weights, material_slot_t *table);
