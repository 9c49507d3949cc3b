#include "board/material.h"

// Material is computed at build time (tools/gen_material_table.cpp) and comes with the binary.

// Kept initialised from the start so that positions can be indexed before
// MaterialInit has run; MaterialInit writes the same values again.
int MaterialDelta[2][8] = {
  {0, 54, 6, 18, 2, 1, 0, 0},
  {0, 26244, 2916, 8748, 972, 486, 0, 0},
};

namespace {

constexpr int DELTAS[2][8] = {
  {0, 54, 6, 18, 2, 1, 0, 0},
  {0, 26244, 2916, 8748, 972, 486, 0, 0},
};

}  // namespace

int MaterialToIndex(const int material[2][8]) {
  int index = 0;
  bool over = false;
  for (const material_digit_t &d : MATERIAL_DIGITS) {
    int n = material[d.colour][d.piece];
    if (n < 0) n = 0;
    if (n >= d.radix) {
      over = true;
      n = d.radix - 1;
    }
    index += n * DELTAS[d.colour][d.piece];
  }
  return over ? index + MATERIAL_SIZE : index;
}

void MaterialFromIndex(int material[2][8], int index) {
  // An index outside the table reads as bare kings.
  if (index < 0 || index >= MATERIAL_TABLE_SIZE) index = 0;
  if (MaterialIndexIsNeutral(index)) index -= MATERIAL_SIZE;
  for (const material_digit_t &d : MATERIAL_DIGITS) {
    material[d.colour][d.piece] = index % d.radix;
    index /= d.radix;
  }
}

void MaterialInit() {
  for (int c = 0; c < 2; c++)
    for (int p = 0; p < 8; p++) MaterialDelta[c][p] = DELTAS[c][p];
}
