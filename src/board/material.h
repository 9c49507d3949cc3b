#pragma once
// The material table: everything the evaluation decides from the piece counts
// alone (game phase, tapering weight, trade-down bonus, no-mate and sacrifice
// flags, the endgame scorer that applies), precomputed for every combination
// of counts and found through a mixed-radix index that the board keeps
// incrementally.
//
// This header sits below the board, so it includes nothing from the board
// except the piece kinds.
#include <cstdint>

#include "board/piece.h"

// One entry of the table.
struct material_slot_t {
  int16_t score;     // trade-down bonus, from White's point of view
  uint8_t flags;     // PAWN_ENDING, WHITE_NO_MATE, ...
  uint8_t recog;     // endgame scorer that applies (RECOG_...), 0 for none
  uint8_t phase;     // 0 (all material on the board) ... 8 (bare kings)
  uint8_t phase256;  // 0 (opening values only) ... 255 (ending values only)
};

// Bits of material_slot_t::flags.
inline constexpr uint8_t PAWN_ENDING = 0x02;    // nothing but pawns (or nothing) on either side
inline constexpr uint8_t WHITE_NO_MATE = 0x08;  // White has too little to mate
inline constexpr uint8_t BLACK_NO_MATE = 0x10;  // Black has too little to mate
inline constexpr uint8_t WHITE_CAN_SAC = 0x20;  // Black can win at best by queening its only pawn against White's minor
inline constexpr uint8_t BLACK_CAN_SAC = 0x40;  // the same with colours exchanged

// Codes of material_slot_t::recog.
enum {
  RECOG_NONE = 0,
  RECOG_KPK = 1,         // one pawn against a bare king
  RECOG_KBPK = 2,        // one bishop and pawns against pawns only
  RECOG_KPPP_K = 11,     // two or more pawns against a bare king
  RECOG_KPPP_KPP_ = 12,  // two or more pawns against pawns only
  RECOG_KRPKR = 13,      // rook and pawn against rook
  RECOG_KRKP = 14        // rook against pawn
};

// Configurations within the digit limits below: the product of the radices.
inline constexpr int MATERIAL_SIZE = 236196;

// Largest count of each piece kind that its digit of the index holds (pawn 8,
// knight, bishop and rook 2, queen 1). Kings and the other kinds are not counted.
inline constexpr int MATERIAL_LIMIT[8] = {0, 8, 2, 2, 2, 1, 0, 0};

// Positions beyond the digit limits (two queens after a promotion, three
// knights) have no entry of their own. Rather than letting the index alias
// another configuration, they use a second block of neutral entries:
//
//   index = MATERIAL_SIZE + (index of the counts clamped to MATERIAL_LIMIT)
//
// A neutral entry has flags 0, recog 0 and score 0 (no draw, no-mate or
// endgame rule applies to a position the table does not describe) and the
// phase and phase256 of the clamped counts. The whole table therefore has
// 2 * MATERIAL_SIZE entries and every index the functions below produce lies
// inside it.
inline constexpr int MATERIAL_TABLE_SIZE = 2 * MATERIAL_SIZE;

// Digits of the index from the least significant: colour, kind, radix.
struct material_digit_t {
  int colour, piece, radix;
};
inline constexpr material_digit_t MATERIAL_DIGITS[10] = {
  {white, queen, 2},  {white, rook, 3},  {white, knight, 3}, {white, bishop, 3}, {white, pawn, 9},
  {black, queen, 2},  {black, rook, 3},  {black, knight, 3}, {black, bishop, 3}, {black, pawn, 9},
};

// Built with the program for the default weights (see MaterialInit), and
// refilled (MaterialFill) when a weights file brings other piece values or
// trade-down weights.
extern material_slot_t Material[MATERIAL_TABLE_SIZE];

// MaterialDelta[colour][piece]: the weight of one piece in the index (0 for
// empty, king and bpawn).
extern int MaterialDelta[2][8];

// Fills MaterialDelta. The entries of Material need no set-up: they are computed
// when the program is built, from the default piece values and trade-down weights
// (which EvalInit always restores).
void MaterialInit();

// The index of the counts material[colour][piece] (pawn ... queen; other
// entries ignored). Counts beyond MATERIAL_LIMIT give a neutral entry's index,
// negative counts are read as 0.
int MaterialToIndex(const int material[2][8]);

// Writes the ten counts of index into material (other entries untouched). For
// a neutral entry these are the clamped counts.
void MaterialFromIndex(int material[2][8], int index);

// Whether index is one of the neutral entries.
inline bool MaterialIndexIsNeutral(int index) { return index >= MATERIAL_SIZE; }

// Incremental updates for make/unmake. A capture removes a piece; a promotion
// removes a pawn and adds a piece. count_after is the number of pieces of that
// colour and kind on the board after the change.

// Index after one piece of colour and kind piece joined the board.
inline int MaterialIndexAdd(int index, int colour, int piece, int count_after) {
  if (piece < pawn || piece > queen) return index;
  // The digit is full already: the clamped index stays, the position leaves the table.
  if (count_after > MATERIAL_LIMIT[piece]) return MaterialIndexIsNeutral(index) ? index : index + MATERIAL_SIZE;
  return index + MaterialDelta[colour][piece];
}

// Returned by MaterialIndexRemove when the index must be recomputed from all
// counts with MaterialToIndex.
inline constexpr int MATERIAL_RECOMPUTE = -1;

// Index after one piece of colour and kind piece left the board, or
// MATERIAL_RECOMPUTE when a neutral index may now fit into the table again
// (only possible when this kind was over its limit; the caller then calls
// MaterialToIndex with the counts after the removal).
inline int MaterialIndexRemove(int index, int colour, int piece, int count_after) {
  if (piece < pawn || piece > queen) return index;
  if (MaterialIndexIsNeutral(index) && count_after >= MATERIAL_LIMIT[piece]) return MATERIAL_RECOMPUTE;
  return index - MaterialDelta[colour][piece];
}
