/*
 * Keeps the weights in use and rebuilds them on demand from one of two sources: a stored base set,
 * or defaults assembled from literals and the header's constant tables. EvalSetBase only chooses
 * the source; EvalInit then overwrites the whole live record and passes the piece values on to the
 * board. Direct edits to the live record therefore last only until the next EvalInit, and do not
 * reach the board's copy by themselves.
 */
#include "eval/weights.h"

#include <cstddef>

#include "board/pst.h"

// Static storage, so every weight is zero until the first EvalInit.
eval_t evals;

namespace {

// The base set with EvalSetBase, when there is one.
eval_t base_weights;
bool have_base = false;

// Passed-pawn value of a seed at each rank: Quad scaled by seed / 64.
void DerivePasser(int16_t table[2][8], int seed) {
  // The shift rounds down: with seed 82, a Quad entry of 140 gives 11480 >> 6 = 179. Seed 64 would
  // reproduce Quad itself.
  for (int side = 0; side < 2; side++)
    for (int rank = 0; rank < 8; rank++) table[side][rank] = static_cast<int16_t>((Quad[side][rank] * seed) >> 6);
}

void CopyRow(int16_t (&dst)[7], const int16_t (&src)[7]) {
  for (int i = 0; i < 7; i++) dst[i] = src[i];
}

// N is deduced from both arrays, so tables of different lengths do not compile.
template <size_t N>
void CopyTable(int16_t (&dst)[N], const int (&src)[N]) {
  for (size_t i = 0; i < N; i++) dst[i] = static_cast<int16_t>(src[i]);
}

}  // namespace

void EvalInit() {
  // A base is taken as it stands: its passed-pawn tables are not derived again from its seeds, so
  // whoever changes a seed must also supply matching tables.
  if (have_base)
    evals = base_weights;
  else
    EvalDefaults(&evals);

  // The board's running sums read their own copy of the piece values.
  piece_values_t values{};
  for (int i = 0; i < 7; i++) {
    values.Value[i] = evals.Value[i];
    values.ValueO[i] = evals.ValueO[i];
    values.ValueE[i] = evals.ValueE[i];
  }
  values.ValueP = evals.ValueP;
  PieceValuesSet(values);
}

void EvalSetBase(const eval_t *base) {
  have_base = base != nullptr;
  // With null the old copy stays behind, but the cleared flag keeps EvalInit from reading it.
  if (base != nullptr) base_weights = *base;
}

void EvalDefaults(eval_t *out) {
  eval_t e{};

  e.stm_bonusO = 20;
  e.stm_bonusE = 10;

  // ValueP repeats Value[1], and EvalInit hands both to the board, so change them together.
  e.ValueP = 100;
  e.ValueN = 350;
  e.ValueB = 350;
  e.ValueR = 550;
  e.ValueQ = 1100;
  e.ValueK = 2000;
  CopyRow(e.Value, {0, 100, 350, 350, 550, 1100, 2000});
  CopyRow(e.ValueO, {0, 107, 357, 387, 497, 1279, 2000});
  CopyRow(e.ValueE, {0, 106, 342, 368, 631, 1087, 2000});

  e.tradepiece = 4;
  e.tradepawns = 2;

  e.rookmoved = -20;
  e.kingmoved = -20;
  e.notcastled = -8;
  e.pfactor = 550;
  e.earlyminorrepeat = -7;
  e.undevelopedminor = -8;
  e.eight_pawns = -10;
  e.stonewall = -10;
  e.earlywingpawnmove = -6;
  e.earlycenterrepeat = -6;
  e.pawnbaseattack = -18;
  e.blockedpawn = -48;
  e.connectedpp = 50;
  e.doubled_pawn = -13;
  e.isolated_pawn_open = -26;
  e.isolated_doubled_pawn_open = -24;
  e.isolated_pawn_normal = -7;
  e.isolated_doubled_pawn_normal = -12;
  e.pawn_endgame_bonus = 22;

  e.passer_seedO = 23;
  e.passer_seedE = 82;
  e.free_passer_seedO = 0;
  e.free_passer_seedE = 79;

  e.knightonrim = -13;
  e.outpostknight = 10;
  e.pinnedknight = -30;
  e.doubledbishops = 32;
  e.outpostbishop = 8;
  e.fianchetto = 8;
  e.bishoptrapped = -250;
  e.pinnedbishop = -30;
  e.rook7rank = 30;
  e.rooks7rank = 30;
  e.rookhalffile = 5;
  e.rookopenfile = 6;
  e.rookbehindpp = 6;
  e.rookinfrontpp = -10;
  e.pinnedrook = -50;
  e.rooktrapped = -10;
  e.rookliberated = 40;
  e.earlyqueenmove = -40;
  e.pinnedqueen = -90;
  e.queen_not_present = 0;
  e.king_defender_deficit = -50;
  e.king_back_rank_weak = -40;
  e.rupture = -20;

  CopyRow(e.mobilityO, {0, 0, 97, 28, 77, 53, 0});
  CopyRow(e.mobilityE, {0, 0, 82, 40, 115, 117, 0});
  CopyRow(e.attackenemyking, {0, 0, 31, 24, 43, 39, 0});
  CopyRow(e.centercontrol, {0, 0, 68, 126, 16, 0, 0});

  // The seeds must be assigned before this point, since the tables are computed from them here.
  DerivePasser(e.passerO, e.passer_seedO);
  DerivePasser(e.passerE, e.passer_seedE);
  // A free passer is worth nothing extra in the opening.
  for (int side = 0; side < 2; side++)
    for (int rank = 0; rank < 8; rank++) e.free_passerO[side][rank] = 0;
  DerivePasser(e.free_passerE, e.free_passer_seedE);

  e.pawn_mobility = 10;
  e.backward_pawn = -8;
  e.backward_pawn_phase = -1;
  e.pawn_storm = 50;
  e.pawn_storm_distance = -10;
  e.king_passer_distance = -3;
  for (int side = 0; side < 2; side++) CopyTable(e.Quad[side], Quad[side]);
  CopyTable(e.KingAttackWeight, KingAttackWeight);
  CopyTable(e.pawncover, pawncover);
  CopyTable(e.factor, factor);
  CopyTable(e.dist_penalty, dist_penalty);
  CopyTable(e.EndingKing, EndingKing);
  CopyTable(e.KBNK, KBNK);

  *out = e;
}
