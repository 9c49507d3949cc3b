#include "eval/eval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/etable.h"
#include "eval/evalctx.h"
#include "eval/evaldata.h"
#include "eval/evalsteps.h"
#include "eval/kbpk.h"
#include "eval/kpk.h"
#include "eval/ptable.h"
#include "board/material.h"
#include "board/pin.h"
#include "eval/score.h"
#include "base/log.h"
#include "base/random.h"

// ---------------------------------------------------------------------------
// Positional evaluation
// ---------------------------------------------------------------------------

int EvalRandomize = 0;

namespace {

inline int Clamp(int v) { return v > EVAL_SCORE_LIMIT ? EVAL_SCORE_LIMIT : v < -EVAL_SCORE_LIMIT ? -EVAL_SCORE_LIMIT : v; }

inline int Taper(const board_t *board, int opening, int ending) {
  const int p = Material[board->material_index].phase256;
  // Blends by phase: with p = 128, an opening value of 100 and an ending value of 40 give (12700 +
  // 5120) / 256 = 69. The weights add up to 255, so 100 and 100 give 99.
  return ((255 - p) * opening + p * ending) / 256;
}

// Ending material and piece-square sum from side's point of view.
inline int EndingSum(const board_t *board, int side) {
  // E and PSTE count White minus Black, hence the sign change for Black.
  const int v = board->E + board->PSTE;
  return side == white ? v : -v;
}

// Writes the result into the position's cache slot and returns it.
inline int Store(etable_slot_t *slot, const board_t *board, int score, int flags) {
  score = Clamp(score);
  ETableStore(slot, board, score, flags);
  return score;
}

// Reads "%d %d" from text without trusting it: a missing or malformed number
// keeps its default, and values beyond the infinite bounds are cut to them.
void ParseWindow(const char *text, int *alpha, int *beta) {
  *alpha = -INFINITE_SCORE;
  *beta = INFINITE_SCORE;
  if (text == nullptr) return;
  int *targets[2] = {alpha, beta};
  const char *p = text;
  for (int *target : targets) {
    char *end = nullptr;
    // On overflow strtol returns the largest or smallest long, which the two cuts below bring into
    // range.
    long v = strtol(p, &end, 10);
    // No digits were found. The later number keeps its default too: "x 100" changes neither bound,
    // "50 x" sets alpha alone.
    if (end == p) return;
    if (v > INFINITE_SCORE) v = INFINITE_SCORE;
    if (v < -INFINITE_SCORE) v = -INFINITE_SCORE;
    *target = static_cast<int>(v);
    p = end;
  }
}

// The steps of EvaluateEx, forced inline: the evaluation runs at almost every
// node of the search.

// Whether the cached entry in slot answers for the window; its score then.
[[gnu::always_inline]] inline bool CacheAnswers(const etable_slot_t *slot, const board_t *board, int alpha, int beta,
                                                int *score) {
  const etable_slot_t cached = ETableRead(slot);
  if (cached.ekey != static_cast<uint32_t>(board->HashKey >> 32)) return false;
  *score = cached.score;
  return (cached.flags == UPPERBOUND && cached.score <= alpha) || cached.flags == EXACTSCORE ||
         (cached.flags == LOWERBOUND && cached.score >= beta);
}

// What the endgame knowledge leaves for the rest of the evaluation.
struct endgame_t {
  int kind;   // EG_NONE, or how the final sum is bounded or scaled by score
  int score;
  bool lazy;  // the cheap estimates may stand in for the full evaluation
};

// The endgame scorers and the bare king: true when they decide the score,
// which goes to *exact.
[[gnu::always_inline]] inline bool EndgameKnowledge(const board_t *board, const material_slot_t &mat,
                                                    endgame_t *eg, int *exact) {
  const int side = board->side, xside = side ^ 1;
  eg->kind = EG_NONE;
  eg->lazy = true;
  eg->score = ScorePawnEndgame(board, mat.recog, &eg->kind);
  if (eg->kind == EG_EXACT) {
    *exact = eg->score;
    return true;
  }
  if (eg->kind != EG_NONE) eg->lazy = false;

  const bool ending = board->phase > 5;
  if (ending) {
    if (board->material[xside] == 0 && !board->b[side][pawn]) {
      *exact = LoneKing(board, side, xside);
      return true;
    }
    if (board->material[side] == 0 && !board->b[xside][pawn]) {
      *exact = LoneKing(board, side, side);
      return true;
    }
  }

  int kind = EG_NONE, score = 0;
  if (ScorePieceEndgame(board, mat.recog, &score, &kind)) {
    if (kind == EG_EXACT) {
      *exact = score;
      return true;
    }
    eg->lazy = false;
    eg->kind = kind;
    eg->score = score;
  }

  // Where a side cannot mate or has no pawns the final adjustments move the
  // score far from the estimates: no lazy exit.
  if (ending && ((mat.flags & (WHITE_NO_MATE | BLACK_NO_MATE)) || !board->b[side][pawn] || !board->b[xside][pawn]))
    eg->lazy = false;
  return false;
}

// Tier 1: the material and piece-square estimate, with the side to move's bonus.
[[gnu::always_inline]] inline int MaterialEstimate(const board_t *board, int sign) {
  int e = Taper(board, sign * (board->O + board->PSTO), sign * (board->E + board->PSTE)) +
          Taper(board, evals.stm_bonusO, evals.stm_bonusE);
  if (EvalRandomize) {
    // The parity of the bytes of the seed XOR the key: fixed for each position.
    const uint64_t mix = (_Random ^ board->HashKey) * 0x0101010101010101ULL;
    e += static_cast<int>((mix >> 56) & 1);
  }
  return e;
}

// Whether an estimate decides the window, given the largest errors seen of it
// for each side (margin): the bound and its kind then.
[[gnu::always_inline]] inline bool LazyBound(int estimate, const int margin[2], int side, int alpha, int beta,
                                             int *score, int *flags) {
  if (estimate + margin[side] <= alpha) {
    *score = estimate + margin[side];
    *flags = UPPERBOUND;
    return true;
  }
  if (estimate - margin[side ^ 1] >= beta) {
    *score = estimate - margin[side ^ 1];
    *flags = LOWERBOUND;
    return true;
  }
  return false;
}

// Tier 2: the cheap terms, side minus xside. Later terms read what earlier
// ones store. *k1 receives the first king term's share, which the full king
// term replaces.
[[gnu::always_inline]] inline int CheapTerms(const board_t *board, const material_slot_t &mat, int sign,
                                             evaldata_t *evaldata, int *k1) {
  const int side = board->side, xside = side ^ 1;
  int p = 0;
  p += ScoreDev(board, side, evaldata);
  p -= ScoreDev(board, xside, evaldata);
  p += ScoreP(board, side, evaldata);
  p -= ScoreP(board, xside, evaldata);
  const int k1_side = ScoreK1(board, side, evaldata);
  const int k1_xside = ScoreK1(board, xside, evaldata);
  *k1 = k1_side - k1_xside;
  p += *k1;
  p += BishopTrapped(board, side);
  p -= BishopTrapped(board, xside);
  p += DoubleQR7(board, side);
  p -= DoubleQR7(board, xside);
  p += sign * mat.score;
  return p;
}

// Tier 3: attack maps, mobility, pins, pieces and king safety, side minus xside.
[[gnu::always_inline]] inline int FullTerms(const board_t *board, evaldata_t *evaldata) {
  const int side = board->side, xside = side ^ 1;
  CTL(board, side, evaldata);
  CTL(board, xside, evaldata);
  evaldata->pinned = PinsFind(board, &evaldata->attack);
  int s = 0;
  for (int piece = knight; piece <= king; piece++) {
    const int mine = ScorePiece[piece](board, side, evaldata);
    const int theirs = ScorePiece[piece](board, xside, evaldata);
    s += mine - theirs;
  }
  return s;
}

// The bound or scale an endgame scorer set, which holds in the ending only.
[[gnu::always_inline]] inline int EndgameBound(const endgame_t &eg, int s) {
  switch (eg.kind) {
    case EG_UPPER: return std::min(s, eg.score);
    case EG_SCALE: return (s * eg.score) >> 4;
    case EG_LOWER: return std::max(s, eg.score);
    default: return s;
  }
}

int EvaluateEx(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
               int alpha, int beta, bool probe) {
  EvalDataInit(evaldata);
  evaldata->ptable = ctx->ptable;
  const int side = board->side, xside = side ^ 1;
  const int sign = side == white ? 1 : -1;

  etable_slot_t *slot = ETableGet(ctx->etable, board);
  int score = 0;
  if (probe && CacheAnswers(slot, board, alpha, beta, &score)) return score;

  if (beta == alpha + 1) {
    // A null window in the mate range: only the material can matter.
    if (beta < -MATE_BOUND || alpha > MATE_BOUND) return Store(slot, board, sign * (board->O + board->PSTO), EXACTSCORE);
  } else {
    alpha = -INFINITE_SCORE;
    beta = INFINITE_SCORE;
  }
  counts->EvalCnt++;

  const material_slot_t &mat = Material[board->material_index];
  endgame_t eg;
  if (EndgameKnowledge(board, mat, &eg, &score)) return Store(slot, board, score, EXACTSCORE);

  int flags = 0;
  const int e1 = MaterialEstimate(board, sign);
  if (eg.lazy && board->phase <= 6 && LazyBound(e1, ctx->posdiff, side, alpha, beta, &score, &flags)) {
    counts->EvalMatCnt++;
    return Store(slot, board, score, flags);
  }

  int k1 = 0;
  const int e2 = e1 + CheapTerms(board, mat, sign, evaldata, &k1);
  if (eg.lazy && LazyBound(e2, ctx->lazydiff, side, alpha, beta, &score, &flags)) {
    counts->EvalLazyCnt++;
    return Store(slot, board, score, flags);
  }

  // The full king term includes the first one, which therefore leaves the sum first.
  counts->EvalFullCnt++;
  int s = e2 - k1 + FullTerms(board, evaldata);
  s = EvalAdjust(EvalAdjustments(board), s);
  if (board->phase > 5) s = EndgameBound(eg, s);

  // The margins grow to the largest error of the estimates seen at this node.
  ctx->posdiff[side] = std::max(ctx->posdiff[side], s - e1);
  ctx->lazydiff[side] = std::max(ctx->lazydiff[side], s - e2);
  ctx->posdiff[xside] = std::max(ctx->posdiff[xside], e1 - s);
  ctx->lazydiff[xside] = std::max(ctx->lazydiff[xside], e2 - s);

  return Store(slot, board, s, EXACTSCORE);
}

// A fresh context and counters for a display: the global caches and the margins
// the search starts every node with.
struct display_context_t {
  evalctx_t evalctx;
  evalcounts_t counts;
  evaldata_t evaldata;
};

void DisplayContextInit(display_context_t *ctx) {
  memset(ctx, 0, sizeof *ctx);
  ctx->evalctx.etable = &ETable;
  ctx->evalctx.ptable = &PTable;
  EvalCtxSetMargins(&ctx->evalctx, LAZY_EVAL_MARGIN1, LAZY_EVAL_MARGIN2);
}

}  // namespace

void EvalDataInit(evaldata_t *evaldata) { memset(evaldata, 0, sizeof *evaldata); }

int Evaluate(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
             int alpha, int beta) {
  return EvaluateEx(board, ctx, counts, evaldata, alpha, beta, true);
}

int EvaluateFresh(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
                  int alpha, int beta) {
  return EvaluateEx(board, ctx, counts, evaldata, alpha, beta, false);
}

// Returns 1 when the material or an exact endgame score shows a draw; 0 means no draw was
// recognised, not that the position is won.
short EvaluateDraw(const board_t *board) {
  if (board->phase <= 5) return 0;
  const int recog = Material[board->material_index].recog;
  if (recog == RECOG_KPK || recog == RECOG_KBPK) {
    int kind = EG_NONE;
    const int score = recog == RECOG_KPK ? ScoreKPK(board, &kind) : ScoreKBPK(board, &kind);
    // Both conditions are needed: a zero that is only a bound or a scale factor does not prove a
    // draw.
    if (score == 0 && kind == EG_EXACT) return 1;
  }
  // The tests below weigh pieces alone and would be wrong with a pawn that may still promote.
  if (board->b[white][pawn] | board->b[black][pawn]) return 0;
  const int w = board->material[white], b = board->material[black];
  // Holds wherever the kings stand, so it comes before the corner exception.
  if (w + b < evals.ValueR) return 1;
  // A king in the corner can still be mated by a minor piece or two knights.
  if (bitboards.Corners & (bitboards.BitPosArray[board->king[white]] | bitboards.BitPosArray[board->king[black]]))
    return 0;
  if (w < evals.ValueR && b < evals.ValueR) return 1;
  // Each colour in turn is taken as the stronger side, as the tests below are not symmetric.
  for (int c = white; c <= black; c++) {
    const int mine = c == white ? w : b, theirs = c == white ? b : w;
    const BitBoard *own = board->b[c];
    // The piece count is checked besides the sum, because other pieces could add up to the same
    // value.
    if (mine == 2 * evals.ValueN && nbits(own[knight]) == 2 && theirs == 0) return 1;
    // Two bishops on squares of one colour cannot mate; bishop and knight can.
    if (theirs < evals.ValueR && mine == 2 * evals.ValueB && nbits(own[bishop]) == 2 && !own[knight] &&
        ((own[bishop] & bitboards.WhiteSquares) == own[bishop] || (own[bishop] & bitboards.BlackSquares) == own[bishop]))
      return 1;
  }
  return 0;
}

int LoneKing(const board_t *board, int side, int loser) {
  const int winner = loser ^ 1;
  const int material = board->material[winner];
  const BitBoard *pieces = board->b[winner];
  if (material == evals.ValueB + evals.ValueN && nbits(pieces[bishop]) == 1 && nbits(pieces[knight]) == 1)
    return ScoreKBNK(board, side, loser);
  if (material < evals.ValueR) return 0;
  if (nbits(pieces[knight]) == 2 && material == 2 * evals.ValueN) return 0;
  const int wk = board->king[winner], lk = board->king[loser];
  // Kings close together and the lone king on the edge: the mate is near.
  int v = 150 - 6 * taxicab[wk][lk] - evals.EndingKing[lk];
  if (side == loser) v = -v;
  return Clamp(v + EndingSum(board, side));
}

int ScoreKBNK(const board_t *board, int side, int loser) {
  const int winner = loser ^ 1;
  const int lk = board->king[loser], wk = board->king[winner];
  const BitBoard bishops = board->b[winner][bishop], knights = board->b[winner][knight];
  if (!bishops || !knights) return 0;
  const int bsq = leadz(bishops), nsq = leadz(knights);
  // The table favours the dark corners a1 and h8; mirror it for a light bishop.
  int q = lk;
  if (bitboards.WhiteSquares & bitboards.BitPosArray[bsq]) q = (lk & 56) | (7 - (lk & 7));
  int v = 300 - 6 * taxicab[wk][lk] - evals.KBNK[q] - evals.EndingKing[lk] - taxicab[nsq][lk] - taxicab[bsq][lk];
  if (bitboards.rings[0] & bitboards.BitPosArray[wk]) v += 20;
  if (side == loser) v = -v;
  return Clamp(v + EndingSum(board, side));
}

void EvalShow(const board_t *board, const char *window) {
  int alpha, beta;
  ParseWindow(window, &alpha, &beta);
  static display_context_t ctx;
  DisplayContextInit(&ctx);
  const evaldata_t &e = ctx.evaldata;
  // The terms are wanted even when the score is cached: evaluate afresh.
  const int score = EvaluateFresh(board, &ctx.evalctx, &ctx.counts, &ctx.evaldata, alpha, beta);
  const int p = Material[board->material_index].phase256;
  const int mat = ((255 - p) * board->O + p * board->E) / 256;
  // Per colour: N, B, R, Q as the term, its mobility part and the rest.
  int v[2][12];
  const int *term[4] = {e.score_n, e.score_b, e.score_r, e.score_q};
  for (int c = white; c <= black; c++) {
    for (int i = 0; i < 4; i++) {
      v[c][3 * i] = term[i][c];
      v[c][3 * i + 1] = e.ctl[c][knight + i];
      v[c][3 * i + 2] = term[i][c] - e.ctl[c][knight + i];
    }
  }
  Output("White:  Mat:%4d/%4d  P:%d  N:%d (m:%d o:%d) B:%d (m:%d o:%d) R:%d (m:%d o:%d) Q:%d (m:%d o:%d) K:%d (ks:%d o:%d) Dev:%d\n",
         board->pmaterial[white], mat, e.score_p[white], v[white][0], v[white][1], v[white][2], v[white][3], v[white][4],
         v[white][5], v[white][6], v[white][7], v[white][8], v[white][9], v[white][10], v[white][11], e.score_k[white],
         e.score_ks[white], e.score_k_1[white], e.score_dev[white]);
  Output("Black:  Mat:%4d/%4d  P:%d  N:%d (m:%d o:%d) B:%d (m:%d o:%d) R:%d (m:%d o:%d) Q:%d (m:%d o:%d)  K:%d (ks:%d o:%d) Dev:%d\n",
         board->pmaterial[black], mat, e.score_p[black], v[black][0], v[black][1], v[black][2], v[black][3], v[black][4],
         v[black][5], v[black][6], v[black][7], v[black][8], v[black][9], v[black][10], v[black][11], e.score_k[black],
         e.score_ks[black], e.score_k_1[black], e.score_dev[black]);
  Output("Phase: %d\t", board->phase);
  Output("score = %d\n", EvaluateDraw(board) ? 0 : score);
  Output("\n");
}

void EvalShowPawns(const board_t *board) {
  static display_context_t ctx;
  DisplayContextInit(&ctx);
  const evaldata_t &e = ctx.evaldata;
  EvaluateFresh(board, &ctx.evalctx, &ctx.counts, &ctx.evaldata, -INFINITE_SCORE, INFINITE_SCORE);
  Output("Weak pawns\n");
  BitBoardShow(e.weak[white] | e.weak[black]);
  Output("Backward pawns\n");
  BitBoardShow(e.backward[white] | e.backward[black]);
  Output("Attacked by pawns\n");
  BitBoardShow(e.attacked[white] | e.attacked[black]);
  Output("Passed pawns\n");
  BitBoardShow(e.passed[white] | e.passed[black]);
  Output("Blocked pawns\n");
  BitBoardShow(e.blocked[white] | e.blocked[black]);
  const int side = board->side;
  Output("Score=%d\n", e.score_p[side] - e.score_p[side ^ 1]);
}
