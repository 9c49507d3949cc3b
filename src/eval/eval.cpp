#include "eval/eval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/etable.h"
#include "eval/evalctx.h"
#include "eval/evaldata.h"
#include "eval/kbpk.h"
#include "eval/kpk.h"
#include "eval/kppp_k.h"
#include "eval/kppp_kpp_.h"
#include "eval/krkp.h"
#include "eval/krpkr.h"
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
  return ((255 - p) * opening + p * ending) / 256;
}

// Ending material and piece-square sum from side's point of view.
inline int EndingSum(const board_t *board, int side) {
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
    long v = strtol(p, &end, 10);
    if (end == p) return;
    if (v > INFINITE_SCORE) v = INFINITE_SCORE;
    if (v < -INFINITE_SCORE) v = -INFINITE_SCORE;
    *target = static_cast<int>(v);
    p = end;
  }
}

int EvaluateEx(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
               int alpha, int beta, bool probe) {
  EvalDataInit(evaldata);
  evaldata->ptable = ctx->ptable;
  const int side = board->side, xside = side ^ 1;
  const int sign = side == white ? 1 : -1;

  etable_slot_t *slot = ETableGet(ctx->etable, board);
  const etable_slot_t cached = ETableRead(slot);
  if (probe && cached.ekey == static_cast<uint32_t>(board->HashKey >> 32)) {
    if ((cached.flags == UPPERBOUND && cached.score <= alpha) || cached.flags == EXACTSCORE ||
        (cached.flags == LOWERBOUND && cached.score >= beta))
      return cached.score;
  }

  if (beta == alpha + 1) {
    // A null window in the mate range: only the material can matter.
    if (beta < -MATE_BOUND || alpha > MATE_BOUND) return Store(slot, board, sign * (board->O + board->PSTO), EXACTSCORE);
  } else {
    alpha = -INFINITE_SCORE;
    beta = INFINITE_SCORE;
  }
  counts->EvalCnt++;

  const material_slot_t &mat = Material[board->material_index];
  bool lazy = true;
  int eg_kind = EG_NONE, eg_score = 0;
  switch (mat.recog) {
    case RECOG_KPK: eg_score = ScoreKPK(board, &eg_kind); break;
    case RECOG_KPPP_K: eg_score = ScoreKPPP_K(board, &eg_kind); break;
    case RECOG_KPPP_KPP_: eg_score = ScoreKPPP_KPP_(board, &eg_kind); break;
    default: break;
  }
  if (eg_kind == EG_EXACT) return Store(slot, board, eg_score, EXACTSCORE);
  if (eg_kind != EG_NONE) lazy = false;

  const bool ending = board->phase > 5;
  if (ending) {
    if (board->material[xside] == 0 && !board->b[side][pawn])
      return Store(slot, board, LoneKing(board, side, xside), EXACTSCORE);
    if (board->material[side] == 0 && !board->b[xside][pawn])
      return Store(slot, board, LoneKing(board, side, side), EXACTSCORE);
  }

  bool second_group = true;
  int kind2 = EG_NONE, score2 = 0;
  switch (mat.recog) {
    case RECOG_KBPK: score2 = ScoreKBPK(board, &kind2); break;
    case RECOG_KRPKR: score2 = ScoreKRPKR(board, &kind2); break;
    case RECOG_KRKP: score2 = ScoreKRKP(board, &kind2); break;
    default: second_group = false; break;
  }
  if (second_group) {
    if (kind2 == EG_EXACT) return Store(slot, board, score2, EXACTSCORE);
    lazy = false;
    eg_kind = kind2;
    eg_score = score2;
  }

  const bool side_no_mate = mat.flags & (side == white ? WHITE_NO_MATE : BLACK_NO_MATE);
  const bool xside_no_mate = mat.flags & (side == white ? BLACK_NO_MATE : WHITE_NO_MATE);
  const bool side_can_sac = mat.flags & (side == white ? WHITE_CAN_SAC : BLACK_CAN_SAC);
  const bool xside_can_sac = mat.flags & (side == white ? BLACK_CAN_SAC : WHITE_CAN_SAC);
  bool side_no_pawns = false, xside_no_pawns = false;
  if (ending && (side_no_mate || xside_no_mate || !board->b[side][pawn] || !board->b[xside][pawn])) {
    lazy = false;
    side_no_pawns = !board->b[side][pawn];
    xside_no_pawns = !board->b[xside][pawn];
  }

  // Tier 1: the material estimate.
  int e1 = Taper(board, sign * (board->O + board->PSTO), sign * (board->E + board->PSTE)) +
           Taper(board, evals.stm_bonusO, evals.stm_bonusE);
  if (EvalRandomize) {
    // The parity of the bytes of the seed XOR the key: fixed for each position.
    const uint64_t mix = (_Random ^ board->HashKey) * 0x0101010101010101ULL;
    e1 += static_cast<int>((mix >> 56) & 1);
  }
  if (lazy && board->phase <= 6) {
    if (e1 + ctx->posdiff[side] <= alpha) {
      counts->EvalMatCnt++;
      return Store(slot, board, e1 + ctx->posdiff[side], UPPERBOUND);
    }
    if (e1 - ctx->posdiff[xside] >= beta) {
      counts->EvalMatCnt++;
      return Store(slot, board, e1 - ctx->posdiff[xside], LOWERBOUND);
    }
  }

  // Tier 2: the cheap terms. Later terms read what earlier ones store.
  int p = 0;
  p += ScoreDev(board, side, evaldata);
  p -= ScoreDev(board, xside, evaldata);
  p += ScoreP(board, side, evaldata);
  p -= ScoreP(board, xside, evaldata);
  const int k1_side = ScoreK1(board, side, evaldata);
  const int k1_xside = ScoreK1(board, xside, evaldata);
  p += k1_side - k1_xside;
  p += BishopTrapped(board, side);
  p -= BishopTrapped(board, xside);
  p += DoubleQR7(board, side);
  p -= DoubleQR7(board, xside);
  p += sign * mat.score;
  const int e2 = e1 + p;
  if (lazy) {
    if (e2 + ctx->lazydiff[side] <= alpha) {
      counts->EvalLazyCnt++;
      return Store(slot, board, e2 + ctx->lazydiff[side], UPPERBOUND);
    }
    if (e2 - ctx->lazydiff[xside] >= beta) {
      counts->EvalLazyCnt++;
      return Store(slot, board, e2 - ctx->lazydiff[xside], LOWERBOUND);
    }
  }

  // Tier 3: attack maps, mobility, pins, pieces and king safety. The king
  // term includes the first king term, which therefore leaves the sum first.
  counts->EvalFullCnt++;
  CTL(board, side, evaldata);
  CTL(board, xside, evaldata);
  evaldata->pinned = PinsFind(board, &evaldata->attack);
  int s = e2 - (k1_side - k1_xside);
  for (int piece = knight; piece <= king; piece++) {
    const int mine = ScorePiece[piece](board, side, evaldata);
    const int theirs = ScorePiece[piece](board, xside, evaldata);
    s += mine - theirs;
  }

  // Bishops of opposite colours with nothing else but pawns draw often.
  const BitBoard *w = board->b[white], *b = board->b[black];
  if (!(w[knight] | w[rook] | w[queen] | b[knight] | b[rook] | b[queen])) {
    const BitBoard light = bitboards.WhiteSquares, dark = bitboards.BlackSquares;
    if (((w[bishop] & light) && (b[bishop] & dark)) || ((w[bishop] & dark) && (b[bishop] & light))) s /= 2;
  }

  if (s > 0 && side_no_mate) {
    s = 0;
  } else if (s < 0 && xside_no_mate) {
    s = 0;
  } else {
    if (s < 0 && side_can_sac)
      s /= 2;
    else if (s > 0 && xside_can_sac)
      s /= 2;
    // Without pawns a small piece advantage rarely wins: keep it near the
    // value of driving the enemy king to the edge.
    if (s > 0 && side_no_pawns && board->pmaterial[side] - board->pmaterial[xside] <= evals.ValueB)
      s = std::min(s, 48 - evals.EndingKing[board->king[xside]]);
    if (s < 0 && xside_no_pawns && board->pmaterial[xside] - board->pmaterial[side] <= evals.ValueB)
      s = std::max(s, evals.EndingKing[board->king[side]] - 48);
  }

  if (ending) {
    switch (eg_kind) {
      case EG_UPPER: s = std::min(s, eg_score); break;
      case EG_SCALE: s = (s * eg_score) >> 4; break;
      case EG_LOWER: s = std::max(s, eg_score); break;
      default: break;
    }
  }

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

short EvaluateDraw(const board_t *board) {
  if (board->phase <= 5) return 0;
  const int recog = Material[board->material_index].recog;
  if (recog == RECOG_KPK || recog == RECOG_KBPK) {
    int kind = EG_NONE;
    const int score = recog == RECOG_KPK ? ScoreKPK(board, &kind) : ScoreKBPK(board, &kind);
    if (score == 0 && kind == EG_EXACT) return 1;
  }
  if (board->b[white][pawn] | board->b[black][pawn]) return 0;
  const int w = board->material[white], b = board->material[black];
  if (w + b < evals.ValueR) return 1;
  // A king in the corner can still be mated by a minor piece or two knights.
  if (bitboards.Corners & (bitboards.BitPosArray[board->king[white]] | bitboards.BitPosArray[board->king[black]]))
    return 0;
  if (w < evals.ValueR && b < evals.ValueR) return 1;
  for (int c = white; c <= black; c++) {
    const int mine = c == white ? w : b, theirs = c == white ? b : w;
    const BitBoard *own = board->b[c];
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
