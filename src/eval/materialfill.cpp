#include "eval/materialfill.h"

// Also compiled into the build-time generator (tools/gen_material_table.cpp): nothing
// here may depend on the rest of the engine.

namespace {

// Material of one side, kings excluded.
int SideMaterial(const material_weights_t &wt, const int count[8]) {
  return count[pawn] * wt.value[pawn] + count[knight] * wt.value[knight] + count[bishop] * wt.value[bishop] +
         count[rook] * wt.value[rook] + count[queen] * wt.value[queen];
}

int Pieces(const int count[8]) { return count[knight] + count[bishop] + count[rook] + count[queen]; }

bool OnlyPawns(const int count[8]) { return Pieces(count) == 0; }

bool Bare(const int count[8]) { return OnlyPawns(count) && count[pawn] == 0; }

// The endgame scorer for side against other, 0 when none applies. The rows
// are tested in order and the last match wins.
int Recogniser(const int side[8], const int other[8]) {
  int code = RECOG_NONE;
  if (OnlyPawns(side) && side[pawn] == 1 && Bare(other)) code = RECOG_KPK;
  if (OnlyPawns(side) && side[pawn] >= 2 && Bare(other)) code = RECOG_KPPP_K;
  if (OnlyPawns(side) && side[pawn] >= 2 && OnlyPawns(other) && other[pawn] >= 1) code = RECOG_KPPP_KPP_;
  // A lone bishop against a bare king is a dead draw, not a KBPK ending.
  if (side[bishop] == 1 && Pieces(side) == 1 && OnlyPawns(other) && !(side[pawn] == 0 && Bare(other)))
    code = RECOG_KBPK;
  if (side[rook] == 1 && Pieces(side) == 1 && side[pawn] == 1 && other[rook] == 1 && Pieces(other) == 1 &&
      other[pawn] == 0)
    code = RECOG_KRPKR;
  if (side[rook] == 1 && Pieces(side) == 1 && side[pawn] == 0 && OnlyPawns(other) && other[pawn] == 1)
    code = RECOG_KRKP;
  return code;
}

// No pawns and too little to force mate: less than a rook, or two knights.
bool NoMate(const material_weights_t &wt, const int count[8], int material) {
  if (count[pawn] != 0) return false;
  if (material < wt.value[rook]) return true;
  return count[knight] == 2 && count[bishop] == 0 && count[rook] == 0 && count[queen] == 0;
}

material_slot_t ComputeSlot(const material_weights_t &wt, const int count[2][8]) {
  material_slot_t slot{};
  const int *w = count[white];
  const int *b = count[black];
  const int mw = SideMaterial(wt, w);
  const int mb = SideMaterial(wt, b);
  const int weight = (w[knight] + w[bishop] + 2 * w[rook] + 4 * w[queen]) +
                     (b[knight] + b[bishop] + 2 * b[rook] + 4 * b[queen]);

  int phase = 8 - (mw + mb) / 1150;
  slot.phase = static_cast<uint8_t>(phase < 0 ? 0 : phase);
  // 255 * (24 - weight) / 24, rounded to nearest.
  slot.phase256 = static_cast<uint8_t>((6132 - 255 * weight) / 24);

  // The side ahead by two pawns or more wants to trade pieces and keep pawns.
  const int pw = wt.tradepawns * (w[pawn] + b[pawn]) - wt.tradepiece * (Pieces(w) + Pieces(b));
  if (mw - mb > 199)
    slot.score = static_cast<int16_t>(pw);
  else if (mw - mb < -199)
    slot.score = static_cast<int16_t>(-pw);

  uint8_t flags = 0;
  if (OnlyPawns(w) && OnlyPawns(b)) flags |= PAWN_ENDING;
  if (NoMate(wt, w, mw)) flags |= WHITE_NO_MATE;
  if (NoMate(wt, b, mb)) flags |= BLACK_NO_MATE;
  // Sacrificing the minor for the last pawn leaves the other side without mating material.
  if (w[pawn] == 0 && b[pawn] == 1) {
    if (w[knight] + w[bishop] >= 1 && mb - mw <= wt.value[pawn]) flags |= WHITE_CAN_SAC;
  } else if (b[pawn] == 0 && w[pawn] == 1) {
    if (b[knight] + b[bishop] >= 1 && mw - mb <= wt.value[pawn]) flags |= BLACK_CAN_SAC;
  }
  slot.flags = flags;

  const int white_code = Recogniser(w, b);
  const int black_code = Recogniser(b, w);
  slot.recog = static_cast<uint8_t>(black_code != RECOG_NONE ? black_code : white_code);
  return slot;
}

}  // namespace

void MaterialFill(const material_weights_t &wt, material_slot_t *table) {
  // Walk the counts like an odometer, least significant digit first, so that
  // the index counts up without a division per entry.
  int count[2][8] = {};
  for (int index = 0; index < MATERIAL_SIZE; index++) {
    table[index] = ComputeSlot(wt, count);

    // Over-full material keeps the phase of its clamped counts but no rule
    // that depends on the exact material.
    material_slot_t neutral{};
    neutral.phase = table[index].phase;
    neutral.phase256 = table[index].phase256;
    table[MATERIAL_SIZE + index] = neutral;

    for (const material_digit_t &d : MATERIAL_DIGITS) {
      if (++count[d.colour][d.piece] < d.radix) break;
      count[d.colour][d.piece] = 0;
    }
  }
}
