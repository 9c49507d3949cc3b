#pragma once
// Evaluation weights: the record of every number the static evaluation adds
// up (evals), the derived passed-pawn tables and the constant tables read by
// the evaluation terms.
//
// This header sits below the board, which keeps running sums of the material
// values, so it includes nothing.
#include <cstdint>


// ---------------------------------------------------------------------------
// Weights
// ---------------------------------------------------------------------------

// All weights in centipawns, from the point of view of the side they are
// computed for. O/E suffixes are the opening and ending values of a tapered term.
struct eval_t {
  int16_t stm_bonusO, stm_bonusE;
  int16_t ValueP, ValueN, ValueB, ValueR, ValueQ, ValueK;
  int16_t Value[7];   // piece value by Piece: empty, pawn ... king
  int16_t ValueO[7];  // opening material value by Piece
  int16_t ValueE[7];  // ending material value by Piece
  int16_t tradepiece, tradepawns;
  int16_t rookmoved, kingmoved, notcastled;
  int16_t pfactor;
  int16_t earlyminorrepeat, undevelopedminor;
  int16_t eight_pawns, stonewall;
  int16_t earlywingpawnmove, earlycenterrepeat;
  int16_t pawnbaseattack, blockedpawn, connectedpp;
  int16_t doubled_pawn;
  int16_t isolated_pawn_open, isolated_doubled_pawn_open;
  int16_t isolated_pawn_normal, isolated_doubled_pawn_normal;
  int16_t pawn_endgame_bonus;
  int16_t passer_seedO, passer_seedE;
  int16_t passerO[2][8], passerE[2][8];  // passed pawn by side and rank index
  int16_t free_passer_seedO, free_passer_seedE;
  int16_t free_passerO[2][8], free_passerE[2][8];  // passed pawn that can advance safely
  int16_t knightonrim, outpostknight, pinnedknight;
  int16_t doubledbishops, outpostbishop, fianchetto;
  int16_t bishoptrapped;
  int16_t pinnedbishop;
  int16_t rook7rank, rooks7rank;
  int16_t rookhalffile, rookopenfile;
  int16_t rookbehindpp, rookinfrontpp;
  int16_t pinnedrook;
  int16_t rooktrapped;
  int16_t rookliberated;
  int16_t earlyqueenmove;
  int16_t pinnedqueen, queen_not_present;
  int16_t king_defender_deficit, king_back_rank_weak, rupture;
  int16_t mobilityO[7];       // per attacked square by Piece, 1/16 centipawn, opening
  int16_t mobilityE[7];       // the same, ending
  int16_t attackenemyking[7]; // weight of an attack next to the enemy king, by Piece
  int16_t centercontrol[7];   // per attacked centre square by Piece, 1/16 centipawn

  // Numbers of the pawn and king terms that have no name of their own above.
  int16_t pawn_mobility;        // per own pawn whose square in front is empty
  int16_t backward_pawn;        // backward pawn ...
  int16_t backward_pawn_phase;  // ... plus this per step of the game phase
  int16_t pawn_storm;           // own pawn near the enemy king, kings on opposite wings ...
  int16_t pawn_storm_distance;  // ... plus this per step of distance to that king
  int16_t king_passer_distance; // ending: per step between the king and a passer's front square

  // The tables the terms read, indexed as the built-in tables below. Black's
  // row of Quad is White's read from the other end.
  int16_t Quad[2][8];
  int16_t KingAttackWeight[16];
  int16_t pawncover[9];
  int16_t factor[9];
  int16_t dist_penalty[8];
  int16_t EndingKing[64];
  int16_t KBNK[64];
};

// The weights in use; filled by EvalInit.
extern eval_t evals;

// Restores every weight to its base: the built-in defaults (with the
// passed-pawn tables derived from their seeds), or the weights set with
// EvalSetBase, and hands the piece values to the board (PieceValuesSet).
// Called at start-up, when a search starts and when the weights change.
void EvalInit();

// The built-in defaults.
void EvalDefaults(eval_t *e);

// The weights EvalInit restores from now on: a copy of *base, or the built-in
// defaults when base is null. evals itself changes at the next EvalInit.
void EvalSetBase(const eval_t *base);

// ---------------------------------------------------------------------------
// Built-in tables (the defaults of the tables in eval_t, and the outpost squares)
// ---------------------------------------------------------------------------

// Passed-pawn progress by side and rank index (0 = first rank).
inline constexpr int Quad[2][8] = {
  {0, 20, 20, 32, 56, 92, 140, 0},
  {0, 140, 92, 56, 32, 20, 20, 0},
};

// 1 on the squares where a knight or bishop of that side can be an outpost.
inline constexpr int MinorOutpost[2][64] = {
  {
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,  // rank 4
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 0, 0, 1, 1, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
  },
  {
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    0, 0, 0, 1, 1, 0, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 1, 1, 1, 1, 0, 0,  // rank 5
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
  },
};

// Scale of the king attack by number of attacking pieces, in 1/256.
inline constexpr int KingAttackWeight[16] = {0, 0, 128, 192, 224, 240, 248, 252,
                                             254, 255, 256, 256, 256, 256, 256, 256};

// Bonus by number of own pawns in the king's cover zone.
inline constexpr int pawncover[9] = {-60, -30, 0, 5, 30, 30, 30, 30, 30};

// King-safety scale by game phase 0 ... 8, in eighths.
inline constexpr int factor[9] = {7, 8, 8, 7, 6, 5, 4, 2, 0};

// Penalty by king distance.
inline constexpr int dist_penalty[8] = {0, 4, 6, 7, 8, 9, 10, 10};

// Centralisation of a king in the ending.
inline constexpr int EndingKing[64] = {
   0,  6, 12, 18, 18, 12,  6,  0,  // rank 1
   6, 12, 18, 24, 24, 18, 12,  6,
  12, 18, 24, 32, 32, 24, 18, 12,
  18, 24, 32, 48, 48, 32, 24, 18,
  18, 24, 32, 48, 48, 32, 24, 18,
  12, 18, 24, 32, 32, 24, 18, 12,
   6, 12, 18, 24, 24, 18, 12,  6,
   0,  6, 12, 18, 18, 12,  6,  0,  // rank 8
};

// Mating with bishop and knight: the lone king must be driven to a corner of
// the bishop's colour; 0 on a1 and h8, highest on the a8-h1 diagonal.
inline constexpr int KBNK[64] = {
   0, 10, 20, 30, 40, 50, 60, 70,  // rank 1
  10, 20, 30, 40, 50, 60, 70, 60,
  20, 30, 40, 50, 60, 70, 60, 50,
  30, 40, 50, 60, 70, 60, 50, 40,
  40, 50, 60, 70, 60, 50, 40, 30,
  50, 60, 70, 60, 50, 40, 30, 20,
  60, 70, 60, 50, 40, 30, 20, 10,
  70, 60, 50, 40, 30, 20, 10,  0,  // rank 8
};
