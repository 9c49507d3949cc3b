#include "search/search.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>

#include "board/genmove.h"
#include "board/notation.h"
#include "board/null.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "board/material.h"
#include "eval/score.h"
#include "eval/swap.h"
#include "search/history.h"
#include "search/prefetch.h"
#include "search/quiesce.h"
#include "search/searchinput.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/sort.h"
#include "search/strength.h"
#include "eval/etable.h"
#include "search/ttable.h"
#include "base/log.h"
#include "tablebase/gtb.h"
#include "tablebase/syzygy.h"

int8_t LMRReductionMatrix[2][64][64];
int FutilityMoveCountArray[16];

const char *const ReasonAsci[22] = {"nor", "fut", "qui", "tre", "rec", "bai", "re3", "mat",
                                    "trb", "nul", "nuv", "bet", "mdp", "d50", "nfl", "stm",
                                    "raz", "thr", "gtb", "eft", "eno", "enl"};

namespace {

// Values of the switches that are not options.
constexpr int ASPIRATION_WINDOW = 15;
constexpr int ASPIRATION_GROWTH = 294;
constexpr int DELTA_MARGIN = 61;
constexpr int FUT_MARGINS_AMPLI = 30;
constexpr int FUT_MARGINS_BIAS = 149;
constexpr int HISTORY_GOOD = 2747;
constexpr int HISTORY_BAD = 9917;
constexpr int SEE_PRUNE_DEPTH = 3;
// Late-move pruning never applies beyond this depth.
constexpr int LMP_NEVER = 512;
// Within this window a win/draw/loss answer decides the node.
constexpr int GTB_WDL_WINDOW = 6744;
// A tablebase result is worth a search this much deeper in the table.
constexpr int SYZYGY_DEPTH_BONUS = 6;
// Largest depth and move number that index LMRReductionMatrix.
constexpr int LMR_MAX = 63;


// The move that led to the node at ply (0 at the root).
inline int PreviousMove(const searchdata_t *searchdata, int ply) {
  return ply > 0 ? searchdata->moveseq.moves[ply - 1] : 0;
}


// One line of the tree dump for a node that returns.
[[gnu::cold, gnu::noinline]] void DumpNode(const board_t *board, const searchdata_t *searchdata, int dump_id,
                                           int ply, int depth, int alpha, int beta, int score, int reason,
                                           int best_move) {
  char line[MOVESEQ_TEXT_SIZE];
  char lan[LAN_SIZE];
  line[0] = '\0';
  if (searchdata->RootBoard != nullptr) MoveSeqToSAN(searchdata->RootBoard, &searchdata->moveseq, line);
  MoveToLAN(board, best_move, lan);
  LogString(&LogDump, "%8d (%8d) [%016" PRIx64 "] p:%2d d:%2d a:%4d b:%4d s:%5d [%3s]     %s (%s)    \n",
            dump_id, searchdata->DumpId - dump_id, static_cast<uint64_t>(board->HashKey), ply, depth, alpha,
            beta, score, ReasonAsci[reason], line, lan);
}

// The quick material and piece-square estimate of the position, for the side to move.
inline int QuickEval(const board_t *board) {
  const int p = Material[board->material_index].phase256;
  const int e = ((board->O + board->PSTO) * (255 - p) + (board->E + board->PSTE) * p) / 256;
  return board->side == white ? e : -e;
}

}  // namespace

void SearchInit(const search_options_t *options) {
  const search_options_t &o = *options;
  search_t &s = search;
  s.UseNull = o.UseNull;
  s.UseNullVer = o.UseNullVer;
  s.UseFut = o.UseFut;
  s.LateMovePruning = o.LateMovePruning;
  s.UseLMR = o.UseLMR;
  s.UseIID = o.UseIID;
  s.IIDDepth = o.IIDDepth;
  s.IIDMargin = o.IIDMargin;
  s.UseSE = o.UseSE;
  s.SEDepth = o.SEDepth;
  s.AggressiveLMR = o.AggressiveLMR;
  s.UseAspiration = o.UseAspiration;
  // The option is read, but the tuned window replaces it.
  s.AspirationWindow = ASPIRATION_WINDOW;
  s.AspirationGrowth = ASPIRATION_GROWTH;
  s.UseMateDistancePruning = o.UseMateDistancePruning;
  s.UseTT = o.UseTT;
  s.UseMateScores = o.UseMateScores;
  s.UseTTinPV = o.UseTTinPV;
  s.UseMateScoresinPV = o.UseMateScoresinPV;
  s.UseHistory = o.UseHistory;
  s.LazyEvalMargin1 = LAZY_EVAL_MARGIN1;
  s.LazyEvalMargin2 = LAZY_EVAL_MARGIN2;
  s.DeltaMargin = DELTA_MARGIN;
  s.Razoring = o.Razoring;
  s.PanickTimeFactor = o.PanickTimeFactor;
  s.ReserveMoves = o.ReserveMoves;
  s.ProjectedMoves = o.ProjectedMoves;
  s.SuddenDeathMoves = o.SuddenDeathMoves;
  s.PonderCredit = static_cast<float>(o.PonderCredit) / 100.0f;
  s.FinalCutoff = static_cast<float>(o.FinalCutoff) / 100.0f;
  s.UseGTB = o.UseGTB;
  // The tree is dumped while the dump log is on ("DumpTree" switches both).
  s.DumpTree = LogDump.state;
  s.SaveTT = s.UseTT;
  s.FutMarginsAmpli = FUT_MARGINS_AMPLI;
  s.FutMarginsBias = FUT_MARGINS_BIAS;
  s.FutMargins[0] = 0;
  for (int d = 1; d < 5; d++) s.FutMargins[d] = FUT_MARGINS_BIAS + FUT_MARGINS_AMPLI * d;
  s.HistoryGood = HISTORY_GOOD;
  s.HistoryBad = HISTORY_BAD;
  s.SeePruneDepth = SEE_PRUNE_DEPTH;
  s.T1 = o.T1;
  s.T2 = o.T2;
  s.T3 = o.T3;
  s.T4 = o.T4;
  s.T5 = o.T5;
  s.MultiPV = o.MultiPV;
  s.MoveOverhead = o.MoveOverhead;
  s.LimitStrength = o.LimitStrength;
  s.Elo = o.Elo;
  s.ShowWDL = o.ShowWDL;
  s.AnalyseMode = o.AnalyseMode;
  s.Threads = o.Threads;
  // The Syzygy switches live with the tables (their options exist only where the library does).
  s.SyzygyPieces = SyzygyCardinality(&Syzygy);
  s.SyzygyProbeDepth = Syzygy.probe_depth;
  s.Syzygy50MoveRule = Syzygy.rule50;

  for (int kind = 0; kind < 2; kind++)
    for (int d = 0; d < 64; d++)
      for (int m = 0; m < 64; m++) LMRReductionMatrix[kind][d][m] = 0;
  for (int d = 1; d < 64; d++) {
    for (int m = 1; m < 64; m++) {
      if (s.AggressiveLMR) {
        // Reductions grow with the logarithms of depth and move number; PV
        // nodes get half.
        const double lg = std::log(static_cast<double>(d)) * std::log(static_cast<double>(m));
        LMRReductionMatrix[1][d][m] = static_cast<int8_t>(std::floor(lg / 3.0));
        LMRReductionMatrix[0][d][m] = static_cast<int8_t>(std::floor(lg / 1.5));
      } else {
        LMRReductionMatrix[1][d][m] = m > 5 ? 1 : 0;
        LMRReductionMatrix[0][d][m] = m > 2 ? 1 : 0;
      }
    }
  }
  for (int i = 0; i < 16; i++)
    FutilityMoveCountArray[i] = s.LateMovePruning ? (1 << (3 * i / 4)) + 3 : LMP_NEVER;
}

void MoveMakeEx(board_t *board, searchdata_t *searchdata, int ply, int *move, undo_t *undo) {
  searchdata->moveseq.gencnt = ply + 1;
  MoveMakeS(board, move, undo);
  // The child probes both tables first thing: start the memory loads now.
  TTablePrefetch(searchdata->ttable, board->HashKey);
  ETablePrefetch(searchdata->etable, board->HashKey);
  searchdata->moveseq.moves[ply] = *move;
}

void MoveUnMakeEx(board_t *board, searchdata_t *searchdata, undo_t *undo) {
  searchdata->moveseq.gencnt -= 1;
  MoveUnMakeS(board, undo);
}

int Extension(const searchdata_t *searchdata, searchstats_t *searchstats, int nodetype, int ply, int depth,
              unsigned move_class, int *dangerous) {
  int ext = 0;
  *dangerous = 0;
  if (move_class & MC_ONEREPLY) {
    *dangerous = 1;
    if (ply < 2 * searchdata->RootDepth) {
      ext = 1;
      searchstats->OneRepCnt++;
    }
  }
  // Taking the last piece decides whether the pawn ending is won: look deeper on the PV.
  if (move_class & MC_PAWNENDING) {
    *dangerous = 1;
    if (nodetype == PV_NODE) ext = 2;
  }
  if (depth <= 1 && (move_class & (MC_PAWN7 | MC_PAWN6))) *dangerous = 1;
  if (move_class & MC_PROMOTION) {
    *dangerous = 1;
    searchstats->PawnExtCnt++;
  }
  if (move_class & MC_PASSER) *dangerous = 1;
  return ext;
}

int SearchPVS(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
              uint8_t ply, short depth, int alpha, int beta, short nodetype, int *best_move, int donull,
              moveseq_t *pv) {
  (void)nodetype;
  const int s = Search(board, searchparams, searchdata, searchstats, ply, depth, beta - 1, beta, CUT_NODE,
                       best_move, 0, donull, pv);
  if (s < beta) searchstats->PVSFailCnt++;
  if (s >= beta || s <= alpha) return s;
  const int s2 = Search(board, searchparams, searchdata, searchstats, ply, depth, alpha, s + 1, PV_NODE,
                        best_move, 0, donull, pv);
  if (s + 1 <= s2 && s2 < beta) {
    // The null window said "at most s": trust neither and search the full window.
    searchstats->SearchInconsistencyCnt++;
    return Search(board, searchparams, searchdata, searchstats, ply, depth, alpha, beta, PV_NODE, best_move, 0,
                  donull, pv);
  }
  return s2;
}

int Search(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
           uint8_t ply, short depth, int alpha, int beta, short nodetype, int *best_move_out, int exclude_move,
           int donull_in, moveseq_t *pv_out) {
  // 1. Node limit.
  if (searchparams->nodes != 0) SearchCheckNodes(searchparams, searchdata, searchstats);

  // 2. Bookkeeping that needs no per-ply slot.
  if (ply >= searchdata->seldepth) searchdata->seldepth = ply;
  *best_move_out = 0;
  pv_out->gencnt = 0;
  searchstats->NodeCnt++;
  SearchClockTick(searchdata, searchstats);
  const int dump_id = searchdata->DumpId++;
  SearchDataResetMargins(searchdata);

  auto leave = [&](int score, int reason) {
    if (search.DumpTree && searchdata->helper == nullptr)
      DumpNode(board, searchdata, dump_id, ply, depth, alpha, beta, score, reason, *best_move_out);
    return score;
  };

  // 3. Ply limit, tested before any per-ply slot is written. The static
  // score is finite also in check, so the parent never stores an open bound.
  if (ply >= MAXPLYDEPTH) {
    evaldata_t evaldata;
    return leave(Evaluate(board, searchdata, searchstats, &evaldata, -INFINITE_SCORE, INFINITE_SCORE),
                 REASON_BAILOUT);
  }
  searchdata->reduction[ply] = 0;
  searchdata->nodetype[ply] = static_cast<uint8_t>(nodetype);
  searchdata->singular[ply] = ply > 0 ? searchdata->singular[ply - 1] : 0;

  // 4. Tablebases. PV nodes probe only at the horizon, so that the line is
  // still searched; nodes just off the PV, and near the root after a capture
  // or promotion (a new material signature), probe at once. Inside the
  // window a win/draw/loss answer is enough and much cheaper.
  // Where the Syzygy tables answer (they know the fifty-move rule), they serve instead.
  if (GTB.have_libgtb && search.UseGTB && nbits(board->blocker) <= GTB_MAX_PIECES &&
      (search.SyzygyPieces == 0 || nbits(board->blocker) > search.SyzygyPieces)) {
    bool probe;
    if (nodetype == PV_NODE)
      probe = depth <= 0;
    else
      probe = (ply > 0 && searchdata->nodetype[ply - 1] == PV_NODE) ||
              (ply <= searchdata->RootDepth / 3 &&
               ((PreviousMove(searchdata, ply) & (PROMOTION_MASK | CAPTURE_MASK)) || ply == 1));
    if (probe) {
      const int mode = nodetype != PV_NODE && -GTB_WDL_WINDOW <= beta && beta <= GTB_WDL_WINDOW ? GTB_MODE_WDL : GTB_MODE_DTM;
      int flags = 0;
      const int score = GTBScore(&GTB, board, mode, &flags);
      if (flags == GTB_FOUND) {
        const int s = score == 0 ? 0 : score > 0 ? score - ply : score + ply;
        return leave(s, REASON_GTB);
      }
    }
  }

  // 5. Drawn by material.
  if (EvaluateDraw(board) & 0xffff) return leave(0, REASON_RECOGNIZED);

  // 6. Repetition: twice before, or once before inside the search.
  if (board->Game50 + 2 < board->GameCnt) {
    const int repeat = BoardRepeat(board);
    if (repeat >= 2 || (repeat == 1 && BoardRepeatEx(board, ply))) return leave(0, REASON_REPETITION);
  }

  // 7. Fifty-move rule.
  if (board->GameCnt - board->Game50 >= 100) return leave(0, REASON_FIFTY);

  // 8. The quick estimate that stands in for the evaluation in every pruning decision.
  int local_eval = QuickEval(board);
  pickstate_t pickstate;
  PickStateInit(&pickstate);

  // 9. Horizon.
  if (depth <= 0) {
    searchstats->NodeCnt--;
    return leave(Quiesce(board, searchdata, searchstats, ply, alpha, beta, 0, best_move_out), REASON_QUIESCE);
  }

  // 10. Working window.
  int *const hashmv = &searchdata->Hashmv[ply];
  *hashmv = 0;
  int alpha1 = alpha, beta1 = beta;
  const int side = board->side;
  const int in_check = board->in_check;
  const int previous = PreviousMove(searchdata, ply);
  const int pv_node = nodetype == PV_NODE;

  // 11. Transposition table.
  int tt_found = 0, tt_score = 0, tt_move = 0;
  uint8_t tt_depth = 0, tt_flag = 0;
  int null_forbidden = 0;
  if (exclude_move == 0 && search.UseTT &&
      TTableGet(searchdata->ttable, board, ply, &tt_depth, &tt_flag, &tt_score, &tt_move)) {
    tt_found = 1;
    *hashmv = tt_move & MOVEMASK;
    if (tt_flag & (EXACTSCORE | QUIESCENT))
      local_eval = tt_score;
    else if (tt_flag & UPPERBOUND)
      local_eval = std::min(local_eval, tt_score);
    else if (tt_flag & LOWERBOUND)
      local_eval = std::max(local_eval, tt_score);
    const int doTT = search.UseTTinPV || (search.UseMateScoresinPV && IsMateScore(tt_score)) || !pv_node;
    if (tt_depth >= depth || (search.UseMateScores && IsMateScore(tt_score))) {
      int reason = -1;
      if ((tt_flag & EXACTSCORE) && doTT) {
        reason = REASON_TT_EXACT;
      } else if ((tt_flag & UPPERBOUND) && (doTT || tt_score <= alpha)) {
        beta1 = std::min(beta, tt_score);
        null_forbidden = 1;
        if (alpha1 >= beta1) reason = REASON_TT_BOUND;
      } else if ((tt_flag & LOWERBOUND) && (doTT || tt_score >= beta)) {
        alpha1 = std::max(alpha, tt_score);
        if (alpha1 >= beta1) reason = REASON_TT_BOUND;
      }
      if (reason >= 0) {
        TTableRefresh(searchdata->ttable, board);
        *best_move_out = *hashmv;
        if (reason == REASON_TT_BOUND) {
          const int reached = std::min(ply + tt_depth, MAXPLYDEPTH);
          if (reached > searchdata->seldepth) searchdata->seldepth = static_cast<uint8_t>(reached);
        }
        if (tt_score > alpha && search.UseHistory && *hashmv != 0)
          HistoryGood(searchdata->history, board, *hashmv, depth);
        return leave(tt_score, reason);
      }
    }
  }

  // 11b. Syzygy tables, right after a capture or pawn move (they know no
  // fifty-move counter) and without castling rights. A win is at least the
  // tablebase score (the search may still find a mate), a loss at most its
  // negation, a draw exactly 0; a result that decides the window is stored.
  if (search.SyzygyPieces > 0 && nbits(board->blocker) <= search.SyzygyPieces &&
      board->GameCnt == board->Game50 && (board->flag & 0xf) == 0 && exclude_move == 0 &&
      depth >= search.SyzygyProbeDepth) {
    const int wdl = SyzygyProbeWdl(&Syzygy, board);
    if (wdl != SYZYGY_FAILED) {
      const int score = SyzygyScore(wdl, ply, search.Syzygy50MoveRule);
      int low = score - 1, high = score + 1;
      bool cut = true;
      if (score > 0) {
        high = score;
        cut = score >= beta1;
      } else if (score < 0) {
        low = score;
        cut = score <= alpha1;
      }
      if (cut) {
        if (search.UseTT) {
          const int stored = std::min(depth + SYZYGY_DEPTH_BONUS, MAXPLYDEPTH - 1);
          TTablePut(searchdata->ttable, board, static_cast<uint8_t>(stored), ply, low, high, 0, score, 0);
        }
        return leave(score, REASON_GTB);
      }
    }
  }

  // 12. Null move: if passing still fails high, the node is not worth a search.
  int threat_move = 0, under_threat = 0, null_threat = 0;
  undo_t undo;
  moveseq_t child_pv;
  searchdatasave_t save;
  if (exclude_move == 0 && search.UseNull && !(previous & NULLMOVE) && depth > 1 && !pv_node && !in_check &&
      local_eval + evals.ValueP >= beta1 && !null_forbidden && beta1 >= ply - 9997 && donull_in != 0 &&
      board->pmaterial[side] > evals.ValueB) {
    int r = 3;
    if (depth >= 5) r++;
    if (local_eval > beta1 + 2 * evals.ValueP) r++;
    searchdata->moveseq.moves[ply] = NULLMOVE;
    searchdata->moveseq.gencnt = ply + 1;
    NullMoveMakeS(board, &undo);
    int null_best = 0;
    const int nullscore = -Search(board, searchparams, searchdata, searchstats, static_cast<uint8_t>(ply + 1),
                                  static_cast<short>(depth - r), -beta1, 1 - beta1, ALL_NODE, &null_best, 0, 1,
                                  &child_pv);
    if (nullscore <= alpha1) {
      // What the opponent would do with a free move: a threat to meet.
      threat_move = null_best;
      under_threat = threat_move != 0 && MoveConnected(previous, threat_move);
      if (ply > 0 && searchdata->reduction[ply - 1] != 0 && depth <= 4 &&
          (under_threat || IsMateScore(nullscore))) {
        null_threat = 1;
        searchstats->NullFailLowCnt++;
      }
    }
    NullMoveUnMakeS(board, &undo);
    searchdata->moveseq.gencnt -= 1;
    if (nullscore >= beta1) {
      int verified = 1, reason = REASON_NULL;
      if (depth > 5 && search.UseNullVer) {
        reason = REASON_NULL_VERIFIED;
        int v_best = 0;
        SearchDataSave(searchdata, ply, &save);
        const int v = Search(board, searchparams, searchdata, searchstats, ply, static_cast<short>(depth - 5),
                             beta1 - 1, beta1, nodetype, &v_best, 0, 0, &child_pv);
        SearchDataRestore(searchdata, ply, &save);
        verified = v >= beta1;
      }
      if (verified) {
        searchstats->NullCutCnt++;
        *best_move_out = NULLMOVE;
        return leave(nullscore, reason);
      }
    }
  }

  // 13. Razoring: far below beta near the horizon, let the captures decide.
  if (!pv_node && search.Razoring && depth <= 3 && std::abs(beta1) <= MATE_BOUND &&
      local_eval < beta1 - RazorMargins[depth] && !in_check && !(previous & NULLMOVE)) {
    int q_best = 0;
    const int s = Quiesce(board, searchdata, searchstats, ply, alpha1, beta1, 0, &q_best);
    if (s <= alpha1) {
      *best_move_out = q_best;
      searchstats->RazrCutCnt++;
      return leave(s, REASON_RAZOR);
    }
  }

  // 14. Internal iterative deepening: find a move to try first.
  if (exclude_move == 0 && search.UseIID && search.UseTT && depth >= search.IIDDepth && !in_check &&
      beta1 - search.IIDMargin < local_eval && *hashmv == 0) {
    searchstats->IIDCnt++;
    int iid_best = 0;
    SearchDataSave(searchdata, ply, &save);
    Search(board, searchparams, searchdata, searchstats, ply, static_cast<short>(depth / 2), alpha1, beta1,
           nodetype, &iid_best, 0, donull_in, &child_pv);
    SearchDataRestore(searchdata, ply, &save);
    *hashmv = (iid_best & NULLMOVE) ? 0 : (iid_best & MOVEMASK);
  }

  // 15. Singular extension test: is the hash move far better than every other?
  int hash_singular = 0;
  if (search.UseSE && exclude_move == 0 && search.UseTT && tt_found && tt_move != 0 &&
      tt_depth >= depth - 3 && searchdata->RootDepth <= 25 && (tt_flag & (LOWERBOUND | EXACTSCORE)) &&
      depth >= search.SEDepth && searchdata->singular[ply] <= 2) {
    searchstats->SESearchCnt++;
    int se_best = 0;
    SearchDataSave(searchdata, ply, &save);
    const int v = Search(board, searchparams, searchdata, searchstats, ply, static_cast<short>(depth / 2),
                         tt_score - 33, tt_score - 32, nodetype, &se_best, *hashmv, donull_in, &child_pv);
    SearchDataRestore(searchdata, ply, &save);
    if (v < tt_score - 32) {
      hash_singular = 1;
      searchstats->SEExtCnt++;
    }
  }

  // 16. The move loop.
  int best = -INFINITE_SCORE, best_move = 0, movecount = 0;
  int reason = REASON_NORMAL;
  short ext_nodetype = nodetype;
  const int recog = Material[board->material_index].recog;
  leaf *p;
  for (;;) {
    const int more = in_check ? PhasePick1(board, searchdata, &pickstate, &p, ply, depth)
                              : PhasePick(board, searchdata, &pickstate, &p, ply, depth);
    if (!more) break;
    if (exclude_move != 0 && (p->move & MOVEMASK) == (exclude_move & MOVEMASK)) continue;
    PrefetchAfter(searchdata, board, p->move, depth - 1);

    const unsigned move_class = MoveClassifier(board, &pickstate, p);
    const int avoid = threat_move != 0 && MoveAvoidThreat(board, threat_move, p->move);
    const int gain = MoveGain(board, p->move);
    int dangerous = 0;
    int ext = Extension(searchdata, searchstats, ext_nodetype, ply, depth, move_class, &dangerous);
    const int phase = pickstate.phase;

    // Pruning, never of the first searched move.
    if (movecount > 0 && !pv_node && !in_check && !avoid && search.UseFut && best >= -(MATE_BOUND - 1) &&
        recog != RECOG_KBPK) {
      if (depth <= 4) {
        const int bound = local_eval + gain + search.FutMargins[depth];
        if (bound <= alpha1 && !dangerous && !MoveForwardCheck(board, p->move)) {
          best = std::max(best, bound);
          searchstats->FutlCutCnt++;
          continue;
        }
      }
      if (!(previous & NULLMOVE)) {
        const int limit = depth > 15 ? LMP_NEVER : FutilityMoveCountArray[depth];
        if (movecount + 1 >= limit && (phase == PICK_QUIETS || phase == PICK_BAD_CAPTURES) && !dangerous &&
            !MoveForwardCheck(board, p->move)) {
          searchstats->LMPCnt++;
          continue;
        }
      }
      if (depth <= search.SeePruneDepth) {
        if (phase == PICK_BAD_CAPTURES ||
            (phase == PICK_QUIETS && SwapOffSignExNaive(board, p->move, 0, 0) < 0)) {
          searchstats->SEEPruneCnt++;
          continue;
        }
      }
    }

    int move = p->move;
    MoveMakeEx(board, searchdata, ply, &move, &undo);
    if (board->xin_check) {
      MoveUnMakeEx(board, searchdata, &undo);
      continue;
    }

    // Check extension, unless the checking piece simply hangs.
    if (board->in_check && phase != PICK_BAD_CAPTURES &&
        (depth <= search.SeePruneDepth || phase == PICK_GOOD_CAPTURES ||
         SwapOffSignExNaive(board, move, -gain, 1) >= -gain)) {
      ext = 1;
      searchstats->ChkExtCnt++;
    }

    short child_type;
    if (pv_node)
      child_type = movecount == 0 ? PV_NODE : CUT_NODE;
    else
      child_type = nodetype == CUT_NODE ? ALL_NODE : CUT_NODE;
    ext_nodetype = child_type;

    if (hash_singular && (move & MOVEMASK) == *hashmv) {
      ext = 1;
      dangerous = 1;
      searchdata->singular[ply] = static_cast<uint8_t>((ply > 0 ? searchdata->singular[ply - 1] : 0) + 1);
    } else if (avoid && null_threat && ext == 0) {
      ext = 1;
      searchstats->NullThreatExtension++;
    }
    if (dangerous) searchstats->DangerousNodeCnt++;

    movecount++;
    int child_best = 0;
    int score;
    bool done = false;
    const uint8_t child_ply = static_cast<uint8_t>(ply + 1);
    if (movecount == 1) {
      score = -Search(board, searchparams, searchdata, searchstats, child_ply, static_cast<short>(depth - 1 + ext),
                      -beta1, -alpha1, child_type, &child_best, 0, donull_in, &child_pv);
    } else {
      alpha1 = std::max(alpha1, best);
      const int r = LMRReductionMatrix[pv_node ? 1 : 0][std::min<int>(depth, LMR_MAX)][std::min(movecount, LMR_MAX)];
      searchdata->reduction[ply] = static_cast<uint8_t>(r);
      bool reduced = false;
      if (search.UseLMR && !dangerous && !avoid && !(move_class & MC_CAPTURE) && r > 0) {
        reduced = true;
        searchstats->LMRRedCnt++;
        score = -SearchPVS(board, searchparams, searchdata, searchstats, child_ply,
                           static_cast<short>(depth - 1 - r), -alpha1 - 1, -alpha1, CUT_NODE, &child_best,
                           donull_in, &child_pv);
        if (score <= best) done = true;
      }
      if (!done) {
        searchdata->reduction[ply] = 0;
        if (reduced) {
          searchstats->LMRRedCnt--;
          searchstats->LMRFailHighCnt++;
        }
        score = -SearchPVS(board, searchparams, searchdata, searchstats, child_ply,
                           static_cast<short>(depth - 1 + ext), -beta1, -alpha1, child_type, &child_best, donull_in,
                           &child_pv);
      }
    }
    MoveUnMakeEx(board, searchdata, &undo);

    if (!done && score > best) {
      best_move = move;
      if (score <= alpha1 && ply == 1) {
        pv_out->moves[0] = move;
        pv_out->gencnt = 1;
      }
      best = score;
      if (score >= beta1) {
        searchstats->BetaCutCnt++;
        searchstats->BetaCutMoveCnt += movecount;
        reason = REASON_BETA;
      } else if (score > alpha1) {
        MoveSeqPrependMove(pv_out, &child_pv, move);
      }
    }
    if (reason == REASON_BETA) break;

    if (searchparams->listen) SearchCheckInput(searchparams, searchdata, searchstats);
    if (search.UseMateDistancePruning && best == MATE - (ply + 1)) {
      reason = REASON_MATE_DISTANCE;
      break;
    }
  }

  // 17. No move searched.
  if (movecount == 0) {
    if (exclude_move != 0) return leave(alpha, REASON_EXCLUDED_NONE);
    if (in_check) return leave(-MATE + ply, REASON_MATE);
    return leave(0, REASON_STALEMATE);
  }

  // 18. Store and learn.
  if (exclude_move != 0) return leave(best, REASON_EXCLUDED);
  if (search.UseTT)
    TTablePut(searchdata->ttable, board, static_cast<uint8_t>(depth & 0xff), ply, alpha, beta1, under_threat, best,
              best > alpha ? best_move : *hashmv);
  if (best > alpha) KillerUpdate(searchdata, ply, best_move);
  *best_move_out = best_move;
  if (best > alpha && search.UseHistory) HistoryGood(searchdata->history, board, best_move, depth);
  return leave(best, reason);
}
