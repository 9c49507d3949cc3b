#pragma once
// The numbers the board's running sums add up: the piece values and the piece-square
// tables (the positional value of each piece kind on each square in the opening and in the
// ending, built at start-up from small profile tables). The evaluation decides the values;
// the board only adds them up, so they live here, below both.

#include <cstdint>

// Material values by Piece (empty, pawn ... king): plain, opening and ending, and the pawn's
// plain value on its own. Copies of the evaluation's weights (evals.Value, ValueO, ValueE and
// ValueP), written by EvalInit through PieceValuesSet whenever the weights change.
struct piece_values_t {
  int16_t Value[7];
  int16_t ValueO[7];
  int16_t ValueE[7];
  int16_t ValueP;
};

extern piece_values_t PieceValues;

void PieceValuesSet(const piece_values_t &values);

// Pst[piece][colour][square][stage]: stage 0 opening, 1 ending. White entries
// are positive when good for White; each Black entry is the negated White
// entry of the vertically mirrored square, so a sum over all pieces on the
// board is from White's point of view. The empty and bpawn rows stay 0.
extern int Pst[8][2][64][2];

// The multipliers from which PSTInit builds Pst.
struct pst_t {
  int PawnFileOpening;
  int KnightCentreOpening;
  int KnightCentreEndgame;
  int KnightRankOpening;
  int KnightBackRankOpening;
  int KnightTrapped;
  int BishopCentreOpening;
  int BishopCentreEndgame;
  int BishopBackRankOpening;
  int BishopDiagonalOpening;
  int RookFileOpening;
  int QueenCentreOpening;
  int QueenCentreEndgame;
  int QueenBackRankOpening;
  int KingCentreEndgame;  // in 1/256
  int KingFileOpening;
  int KingRankOpening;
  int T1, T2, T3, T4, T5;  // tuning values from the options "T1" ... "T5"
};

extern pst_t pst;

// Profile tables, indexed by file a ... h or by rank 1 ... 8.
inline constexpr int PawnFile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
inline constexpr int KnightLine[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
inline constexpr int KnightRank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
inline constexpr int BishopLine[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
inline constexpr int RookFile[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
inline constexpr int QueenLine[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
inline constexpr int KingLine[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
inline constexpr int KingFile[8] = {3, 4, 2, 0, 0, 2, 4, 3};
inline constexpr int KingRank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// The tuning values as the options "T1" ... "T5" set them (zero before they are declared).
struct pst_tuning_t {
  int T1, T2, T3, T4, T5;
};

extern pst_tuning_t PstTuning;

// Copies PstTuning into pst, restores the other multipliers and rebuilds Pst: from the
// profile tables, or from the base set with PSTSetBase.
void PSTInit();

// White's piece-square values by Piece (pawn ... king; the empty and bpawn rows
// unused), square and stage: the half of Pst that a weights file gives.
struct pst_white_t {
  int16_t v[8][64][2];
};

// The White entries PSTInit builds Pst from from now on: a copy of *base, or the
// profile tables when base is null. Pst itself changes at the next PSTInit.
void PSTSetBase(const pst_white_t *base);
// White's entries as the profile tables make them, whatever the base.
void PSTBuiltIn(pst_white_t *out);
// White's entries of Pst as they are now.
void PSTWhite(pst_white_t *out);

// Prints Pst[piece][color][.][stage] as eight lines, rank 8 first, files a to h
// as "%5d". Nothing is printed for a stage other than 0 or 1 or a piece kind
// outside pawn ... king.
void PSTShow(int piece, int color, int stage);
