/*
 * Breaks a position's evaluation into groups of weight coefficients, so the score can be
 * recomputed for another weight vector, and differentiated, without the board. TraceBuild refuses
 * positions that special endgame rules score, runs the evaluation once for the sets the terms
 * share, and then has a helper per term add coefficients to a builder. TraceScore repeats the
 * integer rounding group by group, while TraceScoreReal and TraceGradient work in real arithmetic.
 * The readers walk the coefficient array with one running pointer, so groups must be read in
 * stored order, each consuming exactly its own coefficients. Some choices, such as free passers
 * and the pawn race, are fixed by the weights in force while building.
 */
#include "eval/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/magic.h"
#include "board/material.h"
#include "board/move.h"
#include "board/pin.h"
#include "board/square.h"
#include "eval/egflags.h"
#include "eval/etable.h"
#include "eval/evalctx.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/evalsteps.h"
#include "eval/ptable.h"
#include "eval/score.h"
#include "eval/swap.h"
#include "eval/weightsfile.h"

namespace {

inline int FileOf(int sq) { return sq & 7; }
inline int RankOf(int sq) { return sq >> 3; }

// Removes and returns the square leadz finds first; the set must not be empty, so the loops test
// it before each call.
inline int PopSquare(BitBoard *set) {
  const int sq = leadz(*set);
  *set &= bitboards.NotBitPosArray[sq];
  return sq;
}

// A white pawn on square 52 gives 60; a pawn already on its last rank gives -1, which has to be
// tested before the result is used as a bit or an index.
inline int AheadOf(int side, int sq) {
  const int to = side == white ? sq + 8 : sq - 8;
  return to >= 0 && to < 64 ? to : -1;
}

// Square 0 is the highest bit of a set, so a step up the board for White is a right shift. Pawns
// on the last rank drop out of the word.
inline BitBoard PawnFronts(int side, BitBoard pawns) { return side == white ? pawns >> 8 : pawns << 8; }

// Flat indices of the lines the trace refers to, looked up once.
struct index_t {
  // For a weight that is an array this is the index of its first element; the uses add the piece
  // kind, rank row, distance, phase or count to it.
  int stm_bonusO, stm_bonusE, ValueO, ValueE, tradepiece, tradepawns, rookmoved, kingmoved, notcastled,
      earlyminorrepeat, undevelopedminor, eight_pawns, stonewall, earlywingpawnmove, earlycenterrepeat,
      pawnbaseattack, blockedpawn, connectedpp, doubled_pawn, isolated_pawn_open, isolated_doubled_pawn_open,
      isolated_pawn_normal, isolated_doubled_pawn_normal, pawn_endgame_bonus, passerO, passerE, free_passerO,
      free_passerE, knightonrim, outpostknight, pinnedknight, doubledbishops, outpostbishop, fianchetto, bishoptrapped,
      pinnedbishop, rook7rank, rooks7rank, rookhalffile, rookopenfile, rookbehindpp, rookinfrontpp, pinnedrook,
      rooktrapped, rookliberated, earlyqueenmove, pinnedqueen, queen_not_present, king_defender_deficit,
      king_back_rank_weak, rupture, mobilityO, mobilityE, attackenemyking, centercontrol, pawn_mobility,
      backward_pawn, backward_pawn_phase, pawn_storm, pawn_storm_distance, king_passer_distance, KingAttackWeight,
      pawncover, factor, dist_penalty;
  // Indexed by piece kind; entries 0 and 7 are not looked up and stay 0.
  int pstO[8], pstE[8];
};

// The names are resolved on the first call only. The function-local static is initialised exactly
// once even when several threads arrive together.
const index_t &Index() {
  static const index_t ix = [] {
    index_t x{};
// The field name itself becomes the lookup string, so a field must be spelled exactly like its
// weight. A new field also needs its own IX entry below, or it silently keeps index 0.
#define IX(f) x.f = WeightFlatIndex(#f)
    IX(stm_bonusO); IX(stm_bonusE); IX(ValueO); IX(ValueE); IX(tradepiece); IX(tradepawns); IX(rookmoved);
    IX(kingmoved); IX(notcastled); IX(earlyminorrepeat); IX(undevelopedminor); IX(eight_pawns); IX(stonewall);
    IX(earlywingpawnmove); IX(earlycenterrepeat); IX(pawnbaseattack); IX(blockedpawn); IX(connectedpp);
    IX(doubled_pawn); IX(isolated_pawn_open); IX(isolated_doubled_pawn_open); IX(isolated_pawn_normal);
    IX(isolated_doubled_pawn_normal); IX(pawn_endgame_bonus); IX(passerO); IX(passerE); IX(free_passerO);
    IX(free_passerE); IX(knightonrim); IX(outpostknight); IX(pinnedknight); IX(doubledbishops); IX(outpostbishop);
    IX(fianchetto); IX(bishoptrapped); IX(pinnedbishop); IX(rook7rank); IX(rooks7rank); IX(rookhalffile);
    IX(rookopenfile); IX(rookbehindpp); IX(rookinfrontpp); IX(pinnedrook); IX(rooktrapped); IX(rookliberated);
    IX(earlyqueenmove); IX(pinnedqueen); IX(queen_not_present); IX(king_defender_deficit); IX(king_back_rank_weak);
    IX(rupture); IX(mobilityO); IX(mobilityE); IX(attackenemyking); IX(centercontrol); IX(pawn_mobility);
    IX(backward_pawn); IX(backward_pawn_phase); IX(pawn_storm); IX(pawn_storm_distance); IX(king_passer_distance);
    IX(KingAttackWeight); IX(pawncover); IX(factor); IX(dist_penalty);
#undef IX
    static const char *const O_NAMES[8] = {"", "pst_pawnO", "pst_knightO", "pst_bishopO", "pst_rookO", "pst_queenO", "pst_kingO", ""};
    static const char *const E_NAMES[8] = {"", "pst_pawnE", "pst_knightE", "pst_bishopE", "pst_rookE", "pst_queenE", "pst_kingE", ""};
    for (int k = pawn; k <= king; k++) {
      x.pstO[k] = WeightFlatIndex(O_NAMES[k]);
      x.pstE[k] = WeightFlatIndex(E_NAMES[k]);
    }
    return x;
  }();
  return ix;
}

// Coefficients of one part, with equal weights merged.
struct part_t {
  // One entry per weight, in order of first use. An entry whose coefficient cancels to 0 stays in
  // the list, so a non-empty list does not mean a non-zero sum.
  std::vector<trace_coef_t> c;
  // Eight pawns against seven leave a single entry for the pawn value, with coefficient 1, instead
  // of fifteen entries.
  void Add(int weight, int coef) {
    if (coef == 0) return;
    for (trace_coef_t &t : c)
      if (t.weight == weight) {
        t.coef = static_cast<int16_t>(t.coef + coef);
        return;
      }
    c.push_back({static_cast<uint16_t>(weight), static_cast<int16_t>(coef)});
  }
};

// Writes groups straight into the trace it was given, which must outlive it. Linear coefficients
// and constants are held back and merged over the whole build, so they reach the trace only in
// Finish.
class builder_t {
 public:
  builder_t(trace_t *t) : t_(t) {}

  part_t linear;  // everything added without rounding, from the side to move's view

  // Opening and ending sums share one group because they are blended and rounded together. The
  // counts a and b tell a reader where the opening coefficients stop and the ending ones begin.
  // mult applies after the rounding, so mult 3 means three times one rounded value, not a rounding
  // of the triple.
  void Taper(const part_t &opening, const part_t &ending, int mult) {
    if (opening.c.empty() && ending.c.empty()) return;
    trace_group_t g{};
    g.kind = TRACE_TAPER;
    g.mult = static_cast<int16_t>(mult);
    g.a = static_cast<uint16_t>(opening.c.size());
    g.b = static_cast<uint16_t>(ending.c.size());
    Push(g, opening, &ending);
  }
  // A tapered pair of weights at flat indices o and e.
  void TaperPair(int o, int e, int mult) {
    part_t po, pe;
    po.Add(o, 1);
    pe.Add(e, 1);
    Taper(po, pe, mult);
  }
  // Stores no coefficients: a and b carry the mobility and centre counts themselves, and the
  // readers find the weights from the piece kind. The two sides keep separate groups, since a
  // group is reused only for a mult of the same sign.
  void Mobility(int piece, int mob, int cc, int mult) {
    // Pieces of one kind with the same counts round alike: one group with their count.
    for (trace_group_t &g : t_->groups)
      if (g.kind == TRACE_MOBILITY && g.piece == piece && g.a == mob && g.b == cc && (g.mult > 0) == (mult > 0)) {
        g.mult = static_cast<int16_t>(g.mult + mult);
        return;
      }
    trace_group_t g{};
    g.kind = TRACE_MOBILITY;
    g.piece = static_cast<int8_t>(piece);
    g.mult = static_cast<int16_t>(mult);
    g.a = static_cast<uint16_t>(mob);
    g.b = static_cast<uint16_t>(cc);
    t_->groups.push_back(g);
  }
  // Stands for mult * (sum * w[scale] / div), a product of two weights with its own rounding,
  // which is why it cannot join the linear group. With no coefficients the product is 0 whatever
  // the scale, so no group is written.
  void Scaled(const part_t &inner, int scale, int div, int mult) {
    if (inner.c.empty()) return;
    trace_group_t g{};
    g.kind = TRACE_SCALED;
    g.mult = static_cast<int16_t>(mult);
    g.a = static_cast<uint16_t>(inner.c.size());
    g.scale = static_cast<uint16_t>(scale);
    g.div = static_cast<uint16_t>(div);
    Push(g, inner, nullptr);
  }
  void Constant(int value) { constant_ += value; }
  // Call it once, after the last term: linear and constant_ are not cleared, so a second call
  // would append both groups again.
  void Finish() {
    if (!linear.c.empty()) {
      trace_group_t g{};
      g.kind = TRACE_LINEAR;
      g.mult = 1;
      g.a = static_cast<uint16_t>(linear.c.size());
      Push(g, linear, nullptr);
    }
    if (constant_ != 0) {
      trace_group_t g{};
      g.kind = TRACE_CONSTANT;
      g.mult = static_cast<int16_t>(constant_);
      t_->groups.push_back(g);
    }
  }

 private:
  // Groups hold counts, not offsets. The coefficients must therefore go in here in the same order
  // as the groups, a's before b's, or the readers would pair them with the wrong group.
  void Push(const trace_group_t &g, const part_t &a, const part_t *b) {
    t_->groups.push_back(g);
    t_->coefs.insert(t_->coefs.end(), a.c.begin(), a.c.end());
    if (b) t_->coefs.insert(t_->coefs.end(), b->c.begin(), b->c.end());
  }
  trace_t *t_;
  int constant_ = 0;
};

// White's row index of a side's table by rank (Black's rows mirror White's).
inline int RowOf(int side, int rank) { return side == white ? rank : 7 - rank; }

// The development term of side, as ScoreDev adds it.
void Dev(const board_t *board, int side, int sign, builder_t *b) {
  const index_t &ix = Index();
  const BitBoard *own = board->b[side];
  b->linear.Add(ix.undevelopedminor,
                sign * nbits((own[bishop] & bitboards.bb[side]) | (own[knight] & bitboards.nn[side])));
  // A castled side, or a game past count 37, keeps only the undeveloped minor pieces added above.
  if (board->castled[side] || board->GameCnt > 37) return;
  BitBoard moved = 0, twice = 0;
  for (int sq = 0; sq < 64; sq++) {
    // A count of 1 puts the square in moved only, 2 or more in both sets. A knight whose square
    // shows 4 still adds earlyminorrepeat once, not once per extra move.
    if (board->Mvboard[sq] > 0) moved |= Bit(sq);
    if (board->Mvboard[sq] > 1) twice |= Bit(sq);
  }
  b->linear.Add(ix.notcastled, sign);
  if (moved & Bit(board->king[side])) b->linear.Add(ix.kingmoved, sign);
  b->linear.Add(ix.rookmoved, sign * nbits(own[rook] & moved));
  // The first test keeps leadz from an empty set. With several queens only the first one found is
  // looked at.
  if (own[queen] && (moved & Bit(leadz(own[queen])))) b->linear.Add(ix.earlyqueenmove, sign);
  b->linear.Add(ix.earlyminorrepeat, sign * nbits((own[knight] | own[bishop]) & twice));
  b->linear.Add(ix.earlywingpawnmove, sign * nbits(own[pawn] & bitboards.bfile0167 & moved));
  b->linear.Add(ix.earlycenterrepeat, sign * nbits(own[pawn] & bitboards.bfile2345 & twice));
}

// Takes all but one pawn off each file that has none of the side's pawns beside it. Pawns on a2,
// a3 and h2 count as 2: the a-file loses its extra pawn, while the single h-pawn stays.
int RealPawns(const board_t *board, int side) {
  const BitBoard pawns = board->b[side][pawn];
  int extra = 0;
  for (int f = 0; f < 8; f++) {
    const int n = nbits(pawns & bitboards.FileBit[f]);
    if (n > 1 && !(pawns & bitboards.IsolaniMask[f])) extra += n - 1;
  }
  return nbits(pawns) - extra;
}

// The pawn term of side, as ScoreP adds it; e holds the pawn sets of both sides.
void Pawns(const board_t *board, int side, int sign, const evaldata_t &e, builder_t *b) {
  const index_t &ix = Index();
  const BitBoard own = board->b[side][pawn];
  // Without own pawns the whole term is left out, including the parts that look only at the
  // enemy's pawns, such as stonewall.
  if (!own) return;
  const int xside = side ^ 1;
  const BitBoard enemy = board->b[xside][pawn];
  const int eking = board->king[xside];

  // The part the pawn table keeps.
  int per_file[8] = {};
  // Counted by rank because each rank reads its own pair of weights; two passers on one rank make
  // one group with multiplier 2.
  int passers[8] = {};
  for (BitBoard set = own; set;) {
    const int sq = PopSquare(&set);
    const BitBoard attacks = bitboards.MoveArray[ptype[side]][sq];
    if (e.passed[side] & Bit(sq)) passers[RankOf(sq)]++;
    if (e.backward[side] & Bit(sq)) {
      b->linear.Add(ix.backward_pawn, sign);
      // The phase is the coefficient: a backward pawn at phase 3 adds backward_pawn plus 3 times
      // backward_pawn_phase.
      b->linear.Add(ix.backward_pawn_phase, sign * board->phase);
    }
    // The pawn must attack an enemy pawn and protect one of its own at the same time.
    if ((attacks & enemy) && (attacks & own)) b->linear.Add(ix.pawnbaseattack, sign);
    per_file[FileOf(sq)]++;
  }
  for (int r = 0; r < 8; r++)
    if (passers[r]) b->TaperPair(ix.passerO + RowOf(side, r), ix.passerE + RowOf(side, r), sign * passers[r]);
  for (int f = 0; f < 8; f++) {
    const int n = per_file[f];
    if (n == 0) continue;
    // Counts once per file however many pawns stand there, unlike the isolated extras below. Three
    // pawns on an isolated file give doubled_pawn 1, the isolated weight 1 and the isolated
    // doubled weight 2. An enemy pawn on the file selects the normal pair of weights, none the
    // open pair.
    if (n > 1) b->linear.Add(ix.doubled_pawn, sign);
    if (!(own & bitboards.IsolaniMask[f])) {
      if (enemy & bitboards.FileBit[f]) {
        b->linear.Add(ix.isolated_pawn_normal, sign);
        b->linear.Add(ix.isolated_doubled_pawn_normal, sign * (n - 1));
      } else {
        b->linear.Add(ix.isolated_pawn_open, sign);
        b->linear.Add(ix.isolated_doubled_pawn_open, sign * (n - 1));
      }
    }
  }
  if (nbits(own) == 8) b->linear.Add(ix.eight_pawns, sign);
  // The pattern is the enemy's, but the coefficient carries this side's sign.
  if ((enemy & bitboards.stonewall[xside]) == bitboards.stonewall[xside]) b->linear.Add(ix.stonewall, sign);

  // The part computed on every call.
  b->linear.Add(ix.pawn_mobility, sign * nbits(PawnFronts(side, own) & ~board->blocker));
  if (Material[board->material_index].flags & PAWN_ENDING) {
    // With pawns on both sides the two calls add the bonus twice: the side ahead gets it from its
    // own call, and again from the opponent's, where the negated sign turns positive for it. When
    // one side has no pawns its call has already returned, and the bonus counts once.
    const int mine = e.real_pawns[side], theirs = RealPawns(board, xside);
    if (mine > theirs) b->linear.Add(ix.pawn_endgame_bonus, sign);
    if (mine < theirs) b->linear.Add(ix.pawn_endgame_bonus, -sign);
  }
  const BitBoard passed = e.passed[side];
  int free_passers[8] = {};
  for (BitBoard set = passed; set;) {
    const int sq = PopSquare(&set);
    const int to = AheadOf(side, sq);
    if (to < 0 || (board->blocker & Bit(to))) continue;
    // Asks whether the pawn can step forward without losing material in the exchange on the next
    // square. The answer uses the piece values in evals now, and a later weight vector does not
    // change it.
    if (SwapOffSignExNaive(board, MoveWord(sq, to), 0, 0) >= 0) free_passers[RankOf(sq)]++;
  }
  for (int r = 0; r < 8; r++)
    if (free_passers[r])
      b->TaperPair(ix.free_passerO + RowOf(side, r), ix.free_passerE + RowOf(side, r), sign * free_passers[r]);

  const BitBoard near = passed & bitboards.brank67[side];
  const int xpieces = board->pmaterial[xside];
  // The second case wants a knight's worth of enemy pieces but no knight, which leaves a bishop
  // when the two are valued alike.
  if (near && (xpieces == evals.ValueR || (xpieces == evals.ValueN && !board->b[xside][knight]))) {
    const int kf = FileOf(eking), kr = RankOf(eking);
    const bool king_in_front = side == white ? kr >= 4 : kr <= 3;
    for (int i = 1; i < 8; i++) {
      if (!(near & bitboards.FileBit[i - 1]) || !(near & bitboards.FileBit[i])) continue;
      // A king in the pawns' path cancels the pair from either of its files or from the file just
      // below them. For passers on c and d, i is 3, and a king on b, c or d cancels it.
      if (king_in_front && kf >= i - 2 && kf <= i) continue;
      b->linear.Add(ix.connectedpp, sign);
    }
  }
  // Shifting the occupied squares one rank back towards side marks the squares whose front is
  // occupied. Both pawns blocked still add the weight once.
  if (own & bitboards.d2e2[side] & PawnFronts(xside, board->blocker)) b->linear.Add(ix.blockedpawn, sign);

  // The pawn race reads the queen's value over a divisor: not a weight of its own.
  if (passed && board->pmaterial[xside] == 0) {
    // With side to move, only the square the enemy king stands on counts. Otherwise the king may
    // move first, so the squares it can step to are tested instead.
    const BitBoard king_reach = board->side == side ? Bit(eking) : bitboards.MoveArray[king][eking];
    for (BitBoard set = passed; set;) {
      const int sq = PopSquare(&set);
      // The amount is divided and rounded here with the present values, so the trace keeps a plain
      // number and the gradient takes nothing from it.
      if (!(king_reach & bitboards.SquarePawnMask[side][sq]))
        b->Constant(sign * (evals.Quad[side][RankOf(sq)] * evals.ValueQ / evals.pfactor));
    }
  }

  // Kings on b and g are five files apart and qualify; on c and f they are three apart and do not.
  // The loop then takes the own pawns on the enemy king's file and the files beside it.
  if (abs(FileOf(board->king[white]) - FileOf(board->king[black])) > 3 && board->phase <= 5) {
    const int kf = FileOf(eking);
    for (BitBoard set = own & (bitboards.FileBit[kf] | bitboards.IsolaniMask[kf]); set;) {
      const int sq = PopSquare(&set);
      b->linear.Add(ix.pawn_storm, sign);
      // A pawn at distance 3 from the enemy king adds pawn_storm plus 3 times pawn_storm_distance.
      b->linear.Add(ix.pawn_storm_distance, sign * distance[sq][eking]);
    }
  }
}

// Applies when the king stands on its first rank and own pawns fill every square it could step to
// on the second; other pieces there are not considered. A king on g1 behind pawns on f2, g2 and h2
// meets it, and the pawn going to h3 ends it.
void BackRank(const board_t *board, int side, int sign, builder_t *b) {
  const int k = board->king[side];
  if (RankOf(k) != rank1[side]) return;
  const BitBoard escapes = bitboards.MoveArray[king][k] & bitboards.RankBit[rank2[side]] & ~board->b[side][pawn];
  if (!escapes) b->linear.Add(Index().king_back_rank_weak, sign);
}

// The first king term of side, as ScoreK1 adds it.
void King1(const board_t *board, int side, int sign, const evaldata_t &e, builder_t *b) {
  const index_t &ix = Index();
  const int k = board->king[side];
  const int kf = FileOf(k);
  const BitBoard own_pawns = board->b[side][pawn];
  // In the ending the king is judged by its distance to the square in front of each pawn, of both
  // colours. The distance selects one dist_penalty entry, and for a passed pawn it is also the
  // coefficient of king_passer_distance.
  if (board->phase > 5) {
    for (int c = white; c <= black; c++) {
      for (BitBoard set = board->b[c][pawn]; set;) {
        const int sq = PopSquare(&set);
        const int front = AheadOf(c, sq);
        if (front < 0) continue;
        const int d = distance[k][front];
        b->linear.Add(ix.dist_penalty + d, -sign);
        if (e.passed[c] & Bit(sq)) b->linear.Add(ix.king_passer_distance, sign * d);
      }
    }
    BackRank(board, side, sign, b);
    return;
  }
  // Collected apart from the linear part because the whole sum is multiplied by the phase's factor
  // weight and divided by 8, with one rounding at the end.
  part_t inner;
  // The number of cover pawns selects the entry, so a king with no cover still adds pawncover
  // entry 0.
  inner.Add(ix.pawncover + nbits(own_pawns & bitboards.PawnCover[side][k]), 1);
  if (board->castled[side]) {
    const int r = rank2[side] * 8;
    BitBoard shield = 0;
    if (kf >= F_FILE) shield = Bit(r + F_FILE) | Bit(r + G_FILE) | Bit(r + H_FILE);
    if (kf <= D_FILE) shield = Bit(r + A_FILE) | Bit(r + B_FILE) | Bit(r + C_FILE);
    // One missing shield pawn is enough, and three missing add no more. A castled king on the
    // e-file matches neither wing, leaving shield empty and the weight out.
    if (shield && (own_pawns & shield) != shield) inner.Add(ix.rupture, 1);
  }
  const BitBoard rooks = board->b[side][rook];
  if (kf >= F_FILE) {
    // The index counts from the edge: a king on h reads entry 0, on g entry 1, on f entry 2.
    const BitBoard mask = side == white ? bitboards.mask_kr_trapped_w[7 - kf] : bitboards.mask_kr_trapped_b[7 - kf];
    if (rooks & mask) inner.Add(ix.rooktrapped, 1);
  } else if (kf <= C_FILE) {
    const BitBoard mask = side == white ? bitboards.mask_qr_trapped_w[kf] : bitboards.mask_qr_trapped_b[kf];
    if (rooks & mask) inner.Add(ix.rooktrapped, 1);
  }
  const BitBoard quarter = bitboards.boardhalf[side] & bitboards.boardside[kf <= D_FILE ? 1 : 0];
  // Every enemy man in the king's quarter counts here, pawns included, but the defenders below
  // leave out pawns and the king. Five enemies against two defenders give coefficient 3; equal
  // numbers give none.
  const int a = nbits(board->friends[side ^ 1] & quarter);
  if (a > 0) {
    const BitBoard pieces = board->friends[side] & ~own_pawns & ~board->b[side][king];
    const int d = nbits(pieces & quarter);
    if (a > d) inner.Add(ix.king_defender_deficit, a - d);
  }
  b->Scaled(inner, ix.factor + board->phase, 8, sign);
  // Only phases 4 and 5 get here with the condition true; later phases have added the back rank
  // before returning above.
  if (board->phase > 3) BackRank(board, side, sign, b);
}

// Returns 2 for an outpost square protected by an own pawn, 1 for an unprotected one, and 0 when
// the square is not in the table or an enemy pawn on a neighbouring file can still come to chase
// the piece. The grade is used as the coefficient, so a protected outpost earns its weight twice.
int OutpostGrade(const board_t *board, int side, int sq, const evaldata_t &e) {
  if (!MinorOutpost[side][sq]) return 0;
  const BitBoard chasers = bitboards.PassedPawnMask[side][sq] & bitboards.IsolaniMask[FileOf(sq)];
  if (board->b[side ^ 1][pawn] & chasers) return 0;
  return (e.attacked[side] & Bit(sq)) ? 2 : 1;
}

// Mobility, centre control and the attack on the enemy king of side's pieces, as
// CTL adds them; inner receives the king attack the other side's king term scales.
void Control(const board_t *board, int side, int sign, builder_t *b, part_t *attack, int *attackers) {
  const index_t &ix = Index();
  const BitBoard *own = board->b[side];
  const BitBoard occ = board->blocker;
  // Own queens and bishops are transparent on diagonals, and own queens and rooks on lines, so
  // pieces backing each other both reach the king zone. Mobility keeps the full occupancy and
  // stops at the first piece.
  const BitBoard diag_occ = occ & ~(own[queen] | own[bishop]);
  const BitBoard line_occ = occ & ~(own[queen] | own[rook]);
  const BitBoard king_zone = bitboards.DistMap[board->king[side ^ 1]][1];
  auto add = [&](int kind, BitBoard controlled, BitBoard xcontrolled) {
    // A controlled centre square counts in both numbers, since cc is a subset of mob.
    const int mob = nbits(controlled), cc = nbits(controlled & bitboards.boxes[0]);
    const int aek = nbits(xcontrolled & king_zone);
    if (aek > 0) {
      // Counts pieces, while the squares they hit go into the coefficient: a queen hitting three
      // squares of the zone adds one attacker and 3 to the queen's attackenemyking weight.
      ++*attackers;
      attack->Add(ix.attackenemyking + kind, aek);
    }
    b->Mobility(kind, mob, cc, sign);
  };
  for (BitBoard set = own[queen]; set;) {
    const int sq = PopSquare(&set);
    add(queen, MagicQueenAttack(sq, occ), MagicBishopAttack(sq, diag_occ) | MagicRookAttack(sq, line_occ));
  }
  for (BitBoard set = own[rook]; set;) {
    const int sq = PopSquare(&set);
    add(rook, MagicRookAttack(sq, occ), MagicRookAttack(sq, line_occ));
  }
  for (BitBoard set = own[bishop]; set;) {
    const int sq = PopSquare(&set);
    add(bishop, MagicBishopAttack(sq, occ), MagicBishopAttack(sq, diag_occ));
  }
  for (BitBoard set = own[knight]; set;) {
    const int sq = PopSquare(&set);
    add(knight, bitboards.MoveArray[knight][sq], bitboards.MoveArray[knight][sq]);
  }
}

// The piece terms of side (knights, bishops, rooks, queens) without their mobility.
void Pieces(const board_t *board, int side, int sign, const evaldata_t &e, builder_t *b) {
  const index_t &ix = Index();
  const int xside = side ^ 1;
  const BitBoard knights = board->b[side][knight];
  if (knights) {
    b->linear.Add(ix.pinnedknight, sign * nbits(knights & e.pinned));
    for (BitBoard set = knights; set;) {
      const int sq = PopSquare(&set);
      if (bitboards.rings[3] & Bit(sq)) b->linear.Add(ix.knightonrim, sign);
      b->linear.Add(ix.outpostknight, sign * OutpostGrade(board, side, sq, e));
    }
  }
  const BitBoard bishops = board->b[side][bishop];
  if (bishops) {
    b->linear.Add(ix.pinnedbishop, sign * nbits(bishops & e.pinned));
    const int k = board->king[side];
    for (BitBoard set = bishops; set;) {
      const int sq = PopSquare(&set);
      b->linear.Add(ix.outpostbishop, sign * OutpostGrade(board, side, sq, e));
      bool fianchetto;
      if (side == white)
        fianchetto = (sq == G2 && (k == F1 || k == G1 || k == H1)) || (sq == B2 && (k == A1 || k == B1 || k == C1));
      else
        fianchetto = (sq == G7 && (k == F8 || k == G8 || k == H8)) || (sq == B7 && (k == A8 || k == B8 || k == C8));
      if (fianchetto) b->linear.Add(ix.fianchetto, sign);
    }
    if (nbits(bishops) >= 2) b->linear.Add(ix.doubledbishops, sign);
  }
  const BitBoard rooks = board->b[side][rook];
  if (rooks) {
    const BitBoard own_pawns = board->b[side][pawn], enemy_pawns = board->b[xside][pawn];
    const int eking = board->king[xside];
    const BitBoard wpassed = e.passed[white], bpassed = e.passed[black];
    b->linear.Add(ix.pinnedrook, sign * nbits(rooks & e.pinned));
    for (BitBoard set = rooks; set;) {
      const int sq = PopSquare(&set);
      const int f = FileOf(sq);
      const BitBoard file = bitboards.FileBit[f];
      const BitBoard up = bitboards.Ray[sq][7], down = bitboards.Ray[sq][4];
      // The weights stack: with no pawn of either colour on the file, the rook gets rookhalffile
      // and rookopenfile together.
      if (board->phase <= 6 && !(own_pawns & file)) {
        b->linear.Add(ix.rookhalffile, sign);
        if (f == F_FILE && FileOf(eking) >= E_FILE) b->linear.Add(ix.rookliberated, sign);
        if (!(enemy_pawns & file)) b->linear.Add(ix.rookopenfile, sign);
      }
      if (board->phase > 6 && (wpassed & file & bitboards.boardhalf[black])) {
        // Exactly one passer up the file puts the rook behind it. Two up the file and none below
        // add neither weight.
        if (nbits(wpassed & up) == 1)
          b->linear.Add(ix.rookbehindpp, sign);
        else if (wpassed & down)
          b->linear.Add(ix.rookinfrontpp, sign);
      }
      if (bpassed & file & bitboards.boardhalf[white]) {
        if (nbits(bpassed & down) == 1)
          b->linear.Add(ix.rookbehindpp, sign);
        else if (bpassed & up)
          b->linear.Add(ix.rookinfrontpp, sign);
      }
      // The seventh rank counts only when it has a target: the enemy king on the eighth or an
      // enemy pawn on the seventh.
      if (RankOf(sq) == rank7[side] &&
          (RankOf(eking) == rank8[side] || (enemy_pawns & bitboards.RankBit[rank7[side]])))
        b->linear.Add(ix.rook7rank, sign);
    }
  }
  const BitBoard queens = board->b[side][queen];
  if (!queens)
    b->linear.Add(ix.queen_not_present, sign);
  else
    b->linear.Add(ix.pinnedqueen, sign * nbits(queens & e.pinned));
}

// Piece counts of a side as the material table reads them.
int Count(const board_t *board, int side, int kind) { return nbits(board->b[side][kind]); }

}  // namespace

const char *TraceRefusalName(int refusal) {
  switch (refusal) {
    case TRACE_OK: return "covered";
    case TRACE_DRAWN: return "draw by material";
    case TRACE_ENDGAME_SCORER: return "endgame scorer";
    case TRACE_LONE_KING: return "bare king";
    default: return "?";
  }
}

// Rebuilds trace from scratch. A refusal comes back before any group is written, so the trace is
// then empty apart from side and phase256. Coefficients are signed for the side to move: its own
// terms positive, the opponent's negative.
int TraceBuild(const board_t *board, trace_t *trace, ptable_t *ptable, etable_t *etable) {
  trace->groups.clear();
  trace->coefs.clear();
  trace->post = 0;
  trace->cap_high = trace->cap_low = 0;
  const int side = board->side, xside = side ^ 1;
  const int sign = side == white ? 1 : -1;
  trace->side = side;
  const material_slot_t &mat = Material[board->material_index];
  trace->phase256 = mat.phase256;
  const bool ending = board->phase > 5;

  // These refusals go first because in such positions a rule replaces or alters the weighted sum,
  // and coefficients alone could not reproduce the score.
  if (EvaluateDraw(board)) return TRACE_DRAWN;
  int kind = EG_NONE;
  ScorePawnEndgame(board, mat.recog, &kind);
  // A bound or scale is applied only in the ending; an exact score always.
  if (kind == EG_EXACT || (kind != EG_NONE && ending)) return TRACE_ENDGAME_SCORER;
  if (ending && ((board->material[xside] == 0 && !board->b[side][pawn]) ||
                 (board->material[side] == 0 && !board->b[xside][pawn])))
    return TRACE_LONE_KING;
  // Outside the ending the pawn scorer may have left a bound or scale that was passed over above;
  // without the reset it would be mistaken for the piece scorer's answer.
  kind = EG_NONE;
  int eg_score = 0;
  ScorePieceEndgame(board, mat.recog, &eg_score, &kind);
  if (kind == EG_EXACT || (kind != EG_NONE && ending)) return TRACE_ENDGAME_SCORER;

  // The sets the terms share (passed pawns, pawn attacks, pins) from the evaluation itself.
  static thread_local evalctx_t ctx;
  // Each thread has its own copy, so threads can build traces side by side when they also bring
  // their own tables.
  static thread_local evalcounts_t counts;
  static thread_local evaldata_t e;
  // The context is static and would otherwise carry the previous position's state into this
  // evaluation.
  memset(&ctx, 0, sizeof ctx);
  EvalCtxSetMargins(&ctx, LAZY_EVAL_MARGIN1, LAZY_EVAL_MARGIN2);
  ctx.ptable = ptable;
  ctx.etable = etable;
  // Run for what it leaves in e, namely the passed, backward, attacked and pinned sets and the
  // real pawn counts; the score itself is dropped. The window is the widest there is, with every
  // score inside it.
  EvaluateFresh(board, &ctx, &counts, &e, -INFINITE_SCORE, INFINITE_SCORE);

  const index_t &ix = Index();
  builder_t b(trace);

  // Material and piece-square values, tapered together.
  part_t po, pe;
  for (int c = white; c <= black; c++) {
    // With Black to move sign is -1, so black men get +1 and white men -1.
    const int s = (c == white ? 1 : -1) * sign;
    for (int k = pawn; k <= king; k++) {
      for (BitBoard set = board->b[c][k]; set;) {
        const int sq = PopSquare(&set);
        // The tables are laid out from White's side, and flipping the rank bits mirrors a black
        // piece: a knight on g8, square 62, reads entry 6, which is g1.
        const int wsq = c == white ? sq : sq ^ 56;
        if (k != king) {
          po.Add(ix.ValueO + k, s);
          pe.Add(ix.ValueE + k, s);
        }
        po.Add(ix.pstO[k] + wsq, s);
        pe.Add(ix.pstE[k] + wsq, s);
      }
    }
  }
  // All material and table values form one group because they are rounded once as a whole; a split
  // could shift the score by a point. The side to move's bonus is rounded by itself, hence its own
  // group.
  b.Taper(po, pe, 1);
  b.TaperPair(ix.stm_bonusO, ix.stm_bonusE, 1);

  Dev(board, side, 1, &b);
  Dev(board, xside, -1, &b);
  Pawns(board, side, 1, e, &b);
  Pawns(board, xside, -1, e, &b);
  // BishopTrapped and DoubleQR7: their weight once per trap or side.
  for (int c = white; c <= black; c++) {
    const int s = c == side ? 1 : -1;
    // A bishop that took the pawn on a7/h7 (a2/h2) and is caught by b6/g6 (b3/g3).
    static constexpr int TRAPS[2][2][2] = {{{A7, B6}, {H7, G6}}, {{A2, B3}, {H2, G3}}};
    // The bishop is caught only if taking the guarding pawn loses material in the exchange, judged
    // with the present piece values.
    for (const auto &trap : TRAPS[c])
      if ((board->b[c][bishop] & Bit(trap[0])) && (board->b[c ^ 1][pawn] & Bit(trap[1])) &&
          SwapOff(board, MoveWord(trap[0], trap[1])) < 0)
        b.linear.Add(ix.bishoptrapped, s);
    const BitBoard heavy = (board->b[c][rook] | board->b[c][queen]) & bitboards.brank7[c];
    if (nbits(heavy) >= 2 && ((Bit(board->king[c ^ 1]) & bitboards.brank8[c]) ||
                              (board->b[c ^ 1][pawn] & bitboards.brank7[c])))
      b.linear.Add(ix.rooks7rank, s);
  }
  // The material table's trade-down bonus: the side ahead by two pawns wants to trade pieces.
  {
    // Which side is ahead is decided with the values in evals now. A lead of 200 counts and one of
    // 199 does not.
    int m[2];
    for (int c = white; c <= black; c++)
      m[c] = Count(board, c, pawn) * evals.ValueP + Count(board, c, knight) * evals.ValueN +
             Count(board, c, bishop) * evals.ValueB + Count(board, c, rook) * evals.ValueR +
             Count(board, c, queen) * evals.ValueQ;
    const int pawns = Count(board, white, pawn) + Count(board, black, pawn);
    int pieces = 0;
    for (int c = white; c <= black; c++)
      for (int k = knight; k <= queen; k++) pieces += Count(board, c, k);
    // Beyond the table's counts the entry is neutral: no bonus.
    const int ahead = MaterialIndexIsNeutral(board->material_index) ? 0
                      : m[white] - m[black] > 199                   ? 1
                      : m[white] - m[black] < -199                  ? -1
                                                                    : 0;
    // With White to move and ahead, 14 pawns and 8 pieces on the board give tradepawns +14 and
    // tradepiece -8, so each piece traded raises the score and each pawn traded lowers it when
    // both weights are positive.
    b.linear.Add(ix.tradepawns, sign * ahead * pawns);
    b.linear.Add(ix.tradepiece, -sign * ahead * pieces);
  }

  // King terms: the first part, and the attack of the other side's pieces when it has a queen.
  King1(board, side, 1, e, &b);
  King1(board, xside, -1, e, &b);
  part_t attack[2];
  int attackers[2] = {0, 0};
  Control(board, side, 1, &b, &attack[side], &attackers[side]);
  Control(board, xside, -1, &b, &attack[xside], &attackers[xside]);
  Pieces(board, side, 1, e, &b);
  Pieces(board, xside, -1, e, &b);
  for (int c = white; c <= black; c++) {
    const int x = c ^ 1;
    // Without a queen on the attacking side the collected attack is discarded; the mobility groups
    // Control wrote for it stay.
    if (!board->b[x][queen]) continue;
    // The king safety of c falls by the attack of x: subtracted for the side to move.
    const int n = std::min(attackers[x], 15);
    // The number of attackers, capped at 15, selects the scale. An attack sum of 40 with a scale
    // weight of 128 gives 40 * 128 / 256 = 20.
    b.Scaled(attack[x], ix.KingAttackWeight + n, 256, c == side ? -1 : 1);
  }
  b.Finish();

  // The final adjustments, as the evaluation makes them.
  const eval_adjust_t adjust = EvalAdjustments(board);
  // Kept as flags and caps so that scoring can repeat the adjustments without the board.
  trace->post = adjust.flags;
  trace->cap_high = adjust.cap_high;
  trace->cap_low = adjust.cap_low;
  return TRACE_OK;
}

namespace {

// The adjustments of the evaluation's last steps, on a sum s of type T, and
// its bound; *slope receives d(result)/d(s).
template <typename T>
T Post(const trace_t &t, T s, double *slope) {
  // Goes through the same EvalAdjust template for integers and reals, with the flags saved while
  // building, so the scorers apply one set of rules.
  const eval_adjust_t adjust{t.post, t.cap_high, t.cap_low};
  double d = 1;
  s = EvalAdjust<T>(adjust, s, &d);
  // Past the limit a small change of the sum no longer moves the result, so the slope there is 0.
  if (s > EVAL_SCORE_LIMIT) {
    s = EVAL_SCORE_LIMIT;
    d = 0;
  } else if (s < -EVAL_SCORE_LIMIT) {
    s = -EVAL_SCORE_LIMIT;
    d = 0;
  }
  if (slope) *slope = d;
  return s;
}

}  // namespace

// Each group is divided on its own and truncated towards zero, so the grouping is part of the
// result: merging or splitting rounded groups can change the score. w must reach every flat index
// the trace uses.
int TraceScore(const trace_t &t, const int *w) {
  const index_t &ix = Index();
  const int p = t.phase256;
  // The two shares add up to 255, not 256, so equal values shrink a little: 100 and 100 give 25500
  // / 256 = 99.
  auto taper = [p](int o, int e) { return ((255 - p) * o + p * e) / 256; };
  const trace_coef_t *c = t.coefs.data();
  int s = 0;
  for (const trace_group_t &g : t.groups) {
    switch (g.kind) {
      case TRACE_LINEAR: {
        int v = 0;
        for (int i = 0; i < g.a; i++, c++) v += c->coef * w[c->weight];
        s += g.mult * v;
        break;
      }
      case TRACE_TAPER: {
        int o = 0, e = 0;
        for (int i = 0; i < g.a; i++, c++) o += c->coef * w[c->weight];
        for (int i = 0; i < g.b; i++, c++) e += c->coef * w[c->weight];
        s += g.mult * taper(o, e);
        break;
      }
      case TRACE_MOBILITY: {
        const int cc = w[ix.centercontrol + g.piece] * g.b;
        const int v = taper(w[ix.mobilityO + g.piece] * g.a + cc, w[ix.mobilityE + g.piece] * g.a + cc);
        // Adding 8 before dividing by 16 rounds halves up for positive v: 40 gives 3 and 39 gives
        // 2. The rounding comes before mult, which is what lets pieces with equal counts share a
        // group.
        s += g.mult * ((v + 8) / 16);
        break;
      }
      case TRACE_SCALED: {
        int v = 0;
        for (int i = 0; i < g.a; i++, c++) v += c->coef * w[c->weight];
        // The product is taken before the division, so a small sum is not lost early: 7 * 5 / 8 is
        // 4, while 7 / 8 * 5 would be 0.
        s += g.mult * (v * w[g.scale] / g.div);
        break;
      }
      case TRACE_CONSTANT: s += g.mult; break;
    }
  }
  return Post<int>(t, s, nullptr);
}

namespace {

// The weighted sum of the groups before the final adjustments, in real arithmetic.
double SumReal(const trace_t &t, const double *w) {
  // Follows TraceScore group by group without the truncation, so the sum moves smoothly with the
  // weights, as a slope requires. A change to a group's formula has to be made here, in TraceScore
  // and in TraceGradient alike.
  const index_t &ix = Index();
  const double p = t.phase256;
  const trace_coef_t *c = t.coefs.data();
  double s = 0;
  for (const trace_group_t &g : t.groups) {
    switch (g.kind) {
      case TRACE_LINEAR: {
        double v = 0;
        for (int i = 0; i < g.a; i++, c++) v += c->coef * w[c->weight];
        s += g.mult * v;
        break;
      }
      case TRACE_TAPER: {
        double o = 0, e = 0;
        for (int i = 0; i < g.a; i++, c++) o += c->coef * w[c->weight];
        for (int i = 0; i < g.b; i++, c++) e += c->coef * w[c->weight];
        s += g.mult * ((255 - p) * o + p * e) / 256;
        break;
      }
      case TRACE_MOBILITY: {
        const double cc = w[ix.centercontrol + g.piece] * g.b;
        const double o = w[ix.mobilityO + g.piece] * g.a + cc, e = w[ix.mobilityE + g.piece] * g.a + cc;
        // 4096 joins the taper's 256 and the mobility's 16. The added 8 serves integer rounding
        // only and has no place here.
        s += g.mult * ((255 - p) * o + p * e) / 4096;
        break;
      }
      case TRACE_SCALED: {
        double v = 0;
        for (int i = 0; i < g.a; i++, c++) v += c->coef * w[c->weight];
        s += g.mult * v * w[g.scale] / g.div;
        break;
      }
      case TRACE_CONSTANT: s += g.mult; break;
    }
  }
  return s;
}

}  // namespace

double TraceScoreReal(const trace_t &t, const double *w) {
  return Post<double>(t, SumReal(t, w), nullptr);
}

// Adds factor times the derivative of TraceScoreReal to grad without clearing it, so calls over
// many positions accumulate; the caller zeroes the array beforehand.
void TraceGradient(const trace_t &t, const double *w, double factor, double *grad) {
  const index_t &ix = Index();
  // The slope of the final adjustments at this sum.
  double slope;
  Post<double>(t, SumReal(t, w), &slope);
  const double f = factor * slope;
  // With factor 0, or a sum held at the limit, no weight has any influence and the walk is
  // skipped.
  if (f == 0) return;
  const double p = t.phase256;
  const trace_coef_t *c = t.coefs.data();
  for (const trace_group_t &g : t.groups) {
    switch (g.kind) {
      case TRACE_LINEAR:
        for (int i = 0; i < g.a; i++, c++) grad[c->weight] += f * g.mult * c->coef;
        break;
      case TRACE_TAPER:
        for (int i = 0; i < g.a; i++, c++) grad[c->weight] += f * g.mult * c->coef * (255 - p) / 256;
        for (int i = 0; i < g.b; i++, c++) grad[c->weight] += f * g.mult * c->coef * p / 256;
        break;
      case TRACE_MOBILITY:
        grad[ix.mobilityO + g.piece] += f * g.mult * g.a * (255 - p) / 4096;
        grad[ix.mobilityE + g.piece] += f * g.mult * g.a * p / 4096;
        // The centre weight enters the opening and the ending side alike, so the phase cancels:
        // (255 - p) + p = 255.
        grad[ix.centercontrol + g.piece] += f * g.mult * g.b * 255.0 / 4096;
        break;
      case TRACE_SCALED: {
        double v = 0;
        const trace_coef_t *start = c;
        for (int i = 0; i < g.a; i++, c++) v += c->coef * w[c->weight];
        // Both factors are weights, so the product rule applies: each inner weight gets the scale
        // weight as its slope, and the scale weight gets the inner sum v. That sum must be
        // complete first, hence the second pass from start while c already stands at the next
        // group.
        for (int i = 0; i < g.a; i++) grad[start[i].weight] += f * g.mult * start[i].coef * w[g.scale] / g.div;
        grad[g.scale] += f * g.mult * v / g.div;
        break;
      }
      case TRACE_CONSTANT: break;
    }
  }
}

// Uses the shared tables, whose counters the lookups write, so threads running side by side need
// the longer form with tables of their own.
int TraceBuild(const board_t *board, trace_t *trace) { return TraceBuild(board, trace, &PTable, &ETable); }
