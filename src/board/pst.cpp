/*
 * Fills Pst in two halves: White's entries are computed from profile tables and multipliers, or
 * copied from a base table, and Black's are then derived from them. PSTSetBase just records the
 * base, so PSTInit has to run before it takes effect. BuildWhite writes straight into the global
 * Pst and expects White's half zeroed, which is why PSTInit clears the array first and PSTBuiltIn
 * saves and restores it around its own build. These are plain globals without locking, so rebuild
 * them while nothing reads them.
 */
#include "board/pst.h"

#include <cstdio>
#include <cstring>

#include "board/piece.h"
#include "board/square.h"
#include "base/log.h"

int Pst[8][2][64][2];
pst_t pst;
pst_tuning_t PstTuning{};
piece_values_t PieceValues;

namespace {

pst_white_t base_tables;
bool have_base = false;

constexpr int OPENING = 0;
constexpr int ENDING = 1;

bool OnLongDiagonal(int file, int rank) { return file == rank || file + rank == 7; }

// White's entries of every piece kind; Black's are mirrored afterwards.
void BuildWhite(const pst_t &p) {
  for (int sq = 0; sq < 64; sq++) {
    const int f = sq & 7;
    const int r = sq >> 3;
    int *pawnv = Pst[pawn][white][sq];
    int *knightv = Pst[knight][white][sq];
    int *bishopv = Pst[bishop][white][sq];
    int *rookv = Pst[rook][white][sq];
    int *queenv = Pst[queen][white][sq];
    int *kingv = Pst[king][white][sq];

    // Pawns and rooks get no ending entry here, so theirs keep the zero the caller put there. A
    // pawn on d4 ends up with 1 * 5 + 20 = 25; the 20 is added after this loop because the loop
    // assigns.
    pawnv[OPENING] = PawnFile[f] * p.PawnFileOpening;

    knightv[OPENING] = (KnightLine[f] + KnightLine[r]) * p.KnightCentreOpening + KnightRank[r] * p.KnightRankOpening;
    knightv[ENDING] = (KnightLine[f] + KnightLine[r]) * p.KnightCentreEndgame;
    if (r == 0) knightv[OPENING] -= p.KnightBackRankOpening;

    bishopv[OPENING] = (BishopLine[f] + BishopLine[r]) * p.BishopCentreOpening;
    bishopv[ENDING] = (BishopLine[f] + BishopLine[r]) * p.BishopCentreEndgame;
    if (r == 0) bishopv[OPENING] -= p.BishopBackRankOpening;
    if (OnLongDiagonal(f, r)) bishopv[OPENING] += p.BishopDiagonalOpening;

    rookv[OPENING] = RookFile[f] * p.RookFileOpening;

    queenv[OPENING] = (QueenLine[f] + QueenLine[r]) * p.QueenCentreOpening;
    queenv[ENDING] = (QueenLine[f] + QueenLine[r]) * p.QueenCentreEndgame;
    if (r == 0) queenv[OPENING] -= p.QueenBackRankOpening;

    // Each quotient truncates toward zero, so the table stays symmetric.
    kingv[ENDING] = KingLine[f] * p.KingCentreEndgame / 256 + KingLine[r] * p.KingCentreEndgame / 256;
    // With the default multipliers g1 gives 4 * 10 + 1 * 10 = 50, e1 gives 10 and e4 gives -30.
    kingv[OPENING] = KingFile[f] * p.KingFileOpening + KingRank[r] * p.KingRankOpening;
  }

  // The central pawns are worth more once they have advanced.
  Pst[pawn][white][D3][OPENING] += 10;
  Pst[pawn][white][E3][OPENING] += 10;
  Pst[pawn][white][D4][OPENING] += 20;
  Pst[pawn][white][E4][OPENING] += 20;
  Pst[pawn][white][D5][OPENING] += 10;
  Pst[pawn][white][E5][OPENING] += 10;

  // A knight in a far corner is easily trapped.
  Pst[knight][white][A8][OPENING] -= p.KnightTrapped;
  Pst[knight][white][H8][OPENING] -= p.KnightTrapped;
}

pst_t DefaultMultipliers() {
  pst_t p{};
  p.PawnFileOpening = 5;
  p.KnightCentreOpening = 5;
  p.KnightCentreEndgame = 5;
  p.KnightRankOpening = 5;
  p.KnightBackRankOpening = 0;
  p.KnightTrapped = 100;
  p.BishopCentreOpening = 2;
  p.BishopCentreEndgame = 3;
  p.BishopBackRankOpening = 10;
  p.BishopDiagonalOpening = 4;
  p.RookFileOpening = 3;
  p.QueenCentreOpening = 0;
  p.QueenCentreEndgame = 4;
  p.QueenBackRankOpening = 5;
  // Scaled by 256: a king on d4 gets 17 + 17 = 34 in the ending, one on a1 gets -51 - 51 = -102.
  p.KingCentreEndgame = 4362;
  p.KingFileOpening = 10;
  p.KingRankOpening = 10;
  return p;
}

}  // namespace

void PSTInit() {
  pst_t p = DefaultMultipliers();
  p.T1 = PstTuning.T1;
  p.T2 = PstTuning.T2;
  p.T3 = PstTuning.T3;
  p.T4 = PstTuning.T4;
  p.T5 = PstTuning.T5;
  pst = p;

  for (auto &piece : Pst)
    for (auto &colour : piece)
      for (auto &square : colour) square[OPENING] = square[ENDING] = 0;

  // A base replaces the built-in values whole; the advanced-pawn and trapped-knight terms are not
  // added on top of it.
  if (have_base) {
    for (int piece = pawn; piece <= king; piece++)
      for (int sq = 0; sq < 64; sq++)
        for (int stage = OPENING; stage <= ENDING; stage++) Pst[piece][white][sq][stage] = base_tables.v[piece][sq][stage];
  } else {
    BuildWhite(pst);
  }

  // XOR with 56 flips the rank and keeps the file: Black's pawn on e5 (36) reads White's e4 (28)
  // and gets -25.
  for (int piece = pawn; piece <= king; piece++)
    for (int sq = 0; sq < 64; sq++)
      for (int stage = OPENING; stage <= ENDING; stage++)
        Pst[piece][black][sq][stage] = -Pst[piece][white][sq ^ 56][stage];
}

void PSTSetBase(const pst_white_t *base) {
  have_base = base != nullptr;
  if (base != nullptr) base_tables = *base;
}

void PSTBuiltIn(pst_white_t *out) {
  // White's half alone is cleared and rebuilt, since PSTWhite reads nothing else; it must run
  // before the saved copy goes back. The buffer is static, so two calls must not overlap.
  static int saved[8][2][64][2];
  memcpy(saved, Pst, sizeof saved);
  for (auto &piece : Pst)
    for (auto &square : piece[white]) square[OPENING] = square[ENDING] = 0;
  BuildWhite(DefaultMultipliers());
  PSTWhite(out);
  memcpy(Pst, saved, sizeof saved);
}

void PSTWhite(pst_white_t *out) {
  *out = pst_white_t{};
  for (int piece = pawn; piece <= king; piece++)
    for (int sq = 0; sq < 64; sq++)
      for (int stage = OPENING; stage <= ENDING; stage++)
        out->v[piece][sq][stage] = static_cast<int16_t>(Pst[piece][white][sq][stage]);
}

void PSTShow(int piece, int color, int stage) {
  if (stage != OPENING && stage != ENDING) return;
  if (piece < pawn || piece > king || (color != white && color != black)) return;
  for (int rank = 7; rank >= 0; rank--) {
    char line[8 * 16 + 2];
    int len = 0;
    for (int file = 0; file < 8; file++)
      len += std::snprintf(line + len, sizeof line - len, "%5d", Pst[piece][color][rank * 8 + file][stage]);
    Output("%s\n", line);
  }
}

void PieceValuesSet(const piece_values_t &values) { PieceValues = values; }
