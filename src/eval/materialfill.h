#pragma once
// Computing the material table from the piece values and trade-down weights. The engine
// carries the table computed at build time for its default weights; this fill is what
// the generator runs and what the tests compare the built-in table with.
#include "board/material.h"

// The weights the table depends on.
struct material_weights_t {
  int value[8];  // by Piece: pawn ... queen
  int tradepawns, tradepiece;
};

// Fills all MATERIAL_TABLE_SIZE entries of table (both blocks).
void MaterialFill(const material_weights_t &weights, material_slot_t *table);
