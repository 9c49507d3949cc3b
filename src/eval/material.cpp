#include "eval/material.h"

#include "eval/eval.h"

material_slot_t Material[MATERIAL_TABLE_SIZE];

// Kept initialised from the start so that positions can be indexed before
// MaterialInit has run; MaterialInit writes the same values again.
int MaterialDelta[2][8] = {
  {0, 54, 6, 18, 2, 1, 0, 0},
  {0, 26244, 2916, 8748, 972, 486, 0, 0},
};

namespace {

constexpr int kDeltas[2][8] = {
  {0, 54, 6, 18, 2, 1, 0, 0},
  {0, 26244, 2916, 8748, 972, 486, 0, 0},
};

// Digits of the index from the least significant: colour, kind, radix.
struct digit_t {
  int colour, piece, radix;
};
constexpr digit_t kDigits[10] = {
  {white, queen, 2},  {white, rook, 3},  {white, knight, 3}, {white, bishop, 3}, {white, pawn, 9},
  {black, queen, 2},  {black, rook, 3},  {black, knight, 3}, {black, bishop, 3}, {black, pawn, 9},
};

// The weights the table is built from, copied out of evals once (the byte
// fields of the entries being written could otherwise alias them).
struct weights_t {
  int value[8];
  int tradepawns, tradepiece;
};

weights_t CurrentWeights() {
  weights_t w{};
  w.value[pawn] = evals.ValueP;
  w.value[knight] = evals.ValueN;
  w.value[bishop] = evals.ValueB;
  w.value[rook] = evals.ValueR;
  w.value[queen] = evals.ValueQ;
  w.tradepawns = evals.tradepawns;
  w.tradepiece = evals.tradepiece;
  return w;
}

// Material of one side, kings excluded.
int SideMaterial(const weights_t &wt, const int count[8]) {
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
bool NoMate(const weights_t &wt, const int count[8], int material) {
  if (count[pawn] != 0) return false;
  if (material < wt.value[rook]) return true;
  return count[knight] == 2 && count[bishop] == 0 && count[rook] == 0 && count[queen] == 0;
}

material_slot_t ComputeSlot(const weights_t wt, const int count[2][8]) {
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

int MaterialToIndex(const int material[2][8]) {
  int index = 0;
  bool over = false;
  for (const digit_t &d : kDigits) {
    int n = material[d.colour][d.piece];
    if (n < 0) n = 0;
    if (n >= d.radix) {
      over = true;
      n = d.radix - 1;
    }
    index += n * kDeltas[d.colour][d.piece];
  }
  return over ? index + MATERIAL_SIZE : index;
}

void MaterialFromIndex(int material[2][8], int index) {
  // An index outside the table reads as bare kings.
  if (index < 0 || index >= MATERIAL_TABLE_SIZE) index = 0;
  if (MaterialIndexIsNeutral(index)) index -= MATERIAL_SIZE;
  for (const digit_t &d : kDigits) {
    material[d.colour][d.piece] = index % d.radix;
    index /= d.radix;
  }
}

void MaterialInit() {
  for (int c = 0; c < 2; c++)
    for (int p = 0; p < 8; p++) MaterialDelta[c][p] = kDeltas[c][p];

  // Walk the counts like an odometer, least significant digit first, so that
  // the index counts up without a division per entry.
  const weights_t weights = CurrentWeights();
  int count[2][8] = {};
  for (int index = 0; index < MATERIAL_SIZE; index++) {
    Material[index] = ComputeSlot(weights, count);

    // Over-full material keeps the phase of its clamped counts but no rule
    // that depends on the exact material.
    material_slot_t neutral{};
    neutral.phase = Material[index].phase;
    neutral.phase256 = Material[index].phase256;
    Material[MATERIAL_SIZE + index] = neutral;

    for (const digit_t &d : kDigits) {
      if (++count[d.colour][d.piece] < d.radix) break;
      count[d.colour][d.piece] = 0;
    }
  }
}
