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

// Plies taken off late moves, indexed [1 for a PV node, 0 otherwise][depth][move number]. Row 0
// and column 0 stay zero.
int8_t LMRReductionMatrix[2][64][64];
// Move count, by depth, from which late quiet moves and bad captures are skipped. Search reads it
// only up to depth 15.
int FutilityMoveCountArray[16];

// Indexed by the REASON_ codes, so the order must follow theirs. Each text has three letters to
// keep the dump columns aligned.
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
  // Without a root board the path cannot be replayed into SAN, and the line column stays empty.
  char line[MOVESEQ_TEXT_SIZE];
  char lan[LAN_SIZE];
  line[0] = '\0';
  if (searchdata->RootBoard != nullptr) MoveSeqToSAN(searchdata->RootBoard, &searchdata->moveseq, line);
  MoveToLAN(board, best_move, lan);
  // The number in brackets is the size of the subtree: ids are handed out one per Search call, so
  // the difference is 1 for a node that searched no children.
  LogString(&LogDump, "%8d (%8d) [%016" PRIx64 "] p:%2d d:%2d a:%4d b:%4d s:%5d [%3s]     %s (%s)    \n",
            dump_id, searchdata->DumpId - dump_id, static_cast<uint64_t>(board->HashKey), ply, depth, alpha,
            beta, score, ReasonAsci[reason], line, lan);
}

// The quick material and piece-square estimate of the position, for the side to move.
inline int QuickEval(const board_t *board) {
  // Blends two scores kept from White's view, O weighted by 255 - p and E by p. With O-side 100,
  // E-side 40 and p = 64 this gives (100 * 191 + 40 * 64) / 256 = 84.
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

// Takes back the latest MoveMakeEx and needs the undo record that call filled. Only the path
// length shrinks; the old entry stays in moves until the next move at this ply overwrites it.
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
              uint8_t ply, short depth, int alpha, int beta, int *best_move, int donull, moveseq_t *pv) {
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

namespace {

// The steps of Search. They are forced inline into it: Search is recursive
// and the hottest function of the engine, so each step keeps the code and the
// stack frame it had as part of one function. The scratch records a step needs
// (undo, child line, saved slots) are Search's own, handed in, so that the
// frame holds one of each.

// One node: the records it works on, its place in the tree and what its steps ask of it.
struct node_t {
  board_t *board;
  searchparams_t *params;
  searchdata_t *data;
  searchstats_t *stats;
  int ply, depth, nodetype;
  int exclude_move, donull;
  int pv_node, in_check, previous;
};

// What the transposition table said about the node.
struct tt_probe_t {
  int found, score, move;
  uint8_t depth, flag;
};

// What the null move found the opponent would do with a free move.
struct threat_t {
  int move;    // the threat, 0 when none
  int under;   // it follows from the move that led here
  int extend;  // a reduced parent missed it: moves that meet it are extended
};

// Tablebases. PV nodes probe only at the horizon, so that the line is still
// searched; nodes just off the PV, and near the root after a capture or
// promotion (a new material signature), probe at once. Inside the window a
// win/draw/loss answer is enough and much cheaper. Where the Syzygy tables
// answer (they know the fifty-move rule), they serve instead. Whether the
// Gaviota tables decided the node; its score then.
[[gnu::always_inline]] inline bool ProbeGaviota(const node_t &n, int beta, int *score) {
  const board_t *board = n.board;
  if (!(GTB.have_libgtb && search.UseGTB && nbits(board->blocker) <= GTB_MAX_PIECES &&
        (search.SyzygyPieces == 0 || nbits(board->blocker) > search.SyzygyPieces)))
    return false;
  bool probe;
  if (n.nodetype == PV_NODE)
    probe = n.depth <= 0;
  else
    probe = (n.ply > 0 && n.data->nodetype[n.ply - 1] == PV_NODE) ||
            (n.ply <= n.data->RootDepth / 3 && ((n.previous & (PROMOTION_MASK | CAPTURE_MASK)) || n.ply == 1));
  if (!probe) return false;
  const int mode =
      n.nodetype != PV_NODE && -GTB_WDL_WINDOW <= beta && beta <= GTB_WDL_WINDOW ? GTB_MODE_WDL : GTB_MODE_DTM;
  int flags = 0;
  const int s = GTBScore(&GTB, board, mode, &flags);
  if (flags != GTB_FOUND) return false;
  *score = s == 0 ? 0 : s > 0 ? s - n.ply : s + n.ply;
  return true;
}

// Why the node is a draw without a search (drawn by material, a repetition
// twice before or once before inside the search, the fifty-move rule), or -1.
[[gnu::always_inline]] inline int DrawReason(const board_t *board, int ply) {
  if (EvaluateDraw(board) & 0xffff) return REASON_RECOGNIZED;
  if (board->Game50 + 2 < board->GameCnt) {
    const int repeat = BoardRepeat(board);
    if (repeat >= 2 || (repeat == 1 && BoardRepeatEx(board, ply))) return REASON_REPETITION;
  }
  if (board->GameCnt - board->Game50 >= 100) return REASON_FIFTY;
  return -1;
}

// The transposition table: its entry sharpens the estimate and may narrow the
// window (an upper bound also forbids the null move). Returns the reason when
// the entry decides the node (its score is tt->score), else -1.
[[gnu::always_inline]] inline int ProbeTable(const node_t &n, int alpha, int beta, int *alpha1, int *beta1,
                                             int *local_eval, int *null_forbidden, tt_probe_t *tt,
                                             int *best_move_out) {
  board_t *board = n.board;
  searchdata_t *searchdata = n.data;
  int *const hashmv = &searchdata->Hashmv[n.ply];
  if (!(n.exclude_move == 0 && search.UseTT &&
        TTableGet(searchdata->ttable, board, n.ply, &tt->depth, &tt->flag, &tt->score, &tt->move)))
    return -1;
  tt->found = 1;
  *hashmv = tt->move & MOVEMASK;
  if (tt->flag & (EXACTSCORE | QUIESCENT))
    *local_eval = tt->score;
  else if (tt->flag & UPPERBOUND)
    *local_eval = std::min(*local_eval, tt->score);
  else if (tt->flag & LOWERBOUND)
    *local_eval = std::max(*local_eval, tt->score);
  const int doTT = search.UseTTinPV || (search.UseMateScoresinPV && IsMateScore(tt->score)) || !n.pv_node;
  if (!(tt->depth >= n.depth || (search.UseMateScores && IsMateScore(tt->score)))) return -1;
  int reason = -1;
  if ((tt->flag & EXACTSCORE) && doTT) {
    reason = REASON_TT_EXACT;
  } else if ((tt->flag & UPPERBOUND) && (doTT || tt->score <= alpha)) {
    *beta1 = std::min(beta, tt->score);
    *null_forbidden = 1;
    if (*alpha1 >= *beta1) reason = REASON_TT_BOUND;
  } else if ((tt->flag & LOWERBOUND) && (doTT || tt->score >= beta)) {
    *alpha1 = std::max(alpha, tt->score);
    if (*alpha1 >= *beta1) reason = REASON_TT_BOUND;
  }
  if (reason < 0) return -1;
  TTableRefresh(searchdata->ttable, board);
  *best_move_out = *hashmv;
  if (reason == REASON_TT_BOUND) {
    const int reached = std::min(n.ply + tt->depth, MAXPLYDEPTH);
    if (reached > searchdata->seldepth) searchdata->seldepth = static_cast<uint8_t>(reached);
  }
  if (tt->score > alpha && search.UseHistory && *hashmv != 0)
    HistoryGood(searchdata->history, board, *hashmv, n.depth);
  return reason;
}

// Syzygy tables, right after a capture or pawn move (they know no fifty-move
// counter) and without castling rights. A win is at least the tablebase score
// (the search may still find a mate), a loss at most its negation, a draw
// exactly 0; a result that decides the window is stored. Whether it did; its
// score then.
[[gnu::always_inline]] inline bool ProbeSyzygy(const node_t &n, int alpha1, int beta1, int *score) {
  board_t *board = n.board;
  if (!(search.SyzygyPieces > 0 && nbits(board->blocker) <= search.SyzygyPieces &&
        board->GameCnt == board->Game50 && (board->flag & 0xf) == 0 && n.exclude_move == 0 &&
        n.depth >= search.SyzygyProbeDepth))
    return false;
  const int wdl = SyzygyProbeWdl(&Syzygy, board);
  if (wdl == SYZYGY_FAILED) return false;
  const int s = SyzygyScore(wdl, n.ply, search.Syzygy50MoveRule);
  int low = s - 1, high = s + 1;
  bool cut = true;
  if (s > 0) {
    high = s;
    cut = s >= beta1;
  } else if (s < 0) {
    low = s;
    cut = s <= alpha1;
  }
  if (!cut) return false;
  if (search.UseTT) {
    const int stored = std::min(n.depth + SYZYGY_DEPTH_BONUS, MAXPLYDEPTH - 1);
    TTablePut(n.data->ttable, board, static_cast<uint8_t>(stored), n.ply, low, high, 0, s, 0);
  }
  *score = s;
  return true;
}

// Null move: if passing still fails high, the node is not worth a search. A
// deep cut is verified by a shallower search of the node itself. Whether the
// node is cut; its score and reason then. Fills *threat when passing fails low.
[[gnu::always_inline]] inline bool TryNullMove(const node_t &n, int alpha1, int beta1, int local_eval,
                                               int null_forbidden, threat_t *threat, int *score, int *reason,
                                               int *best_move_out, undo_t *undo, moveseq_t *child_pv,
                                               searchdatasave_t *save) {
  board_t *board = n.board;
  searchdata_t *searchdata = n.data;
  searchstats_t *searchstats = n.stats;
  const int ply = n.ply, depth = n.depth;
  if (!(n.exclude_move == 0 && search.UseNull && !(n.previous & NULLMOVE) && depth > 1 && !n.pv_node &&
        !n.in_check && local_eval + evals.ValueP >= beta1 && !null_forbidden && beta1 >= ply - 9997 &&
        n.donull != 0 && board->pmaterial[board->side] > evals.ValueB))
    return false;
  int r = 3;
  if (depth >= 5) r++;
  if (local_eval > beta1 + 2 * evals.ValueP) r++;
  searchdata->moveseq.moves[ply] = NULLMOVE;
  searchdata->moveseq.gencnt = ply + 1;
  NullMoveMakeS(board, undo);
  int null_best = 0;
  const int nullscore = -Search(board, n.params, searchdata, searchstats, static_cast<uint8_t>(ply + 1),
                                static_cast<short>(depth - r), -beta1, 1 - beta1, ALL_NODE, &null_best, 0, 1,
                                child_pv);
  if (nullscore <= alpha1) {
    threat->move = null_best;
    threat->under = threat->move != 0 && MoveConnected(n.previous, threat->move);
    if (ply > 0 && searchdata->reduction[ply - 1] != 0 && depth <= 4 && (threat->under || IsMateScore(nullscore))) {
      threat->extend = 1;
      searchstats->NullFailLowCnt++;
    }
  }
  NullMoveUnMakeS(board, undo);
  searchdata->moveseq.gencnt -= 1;
  if (nullscore < beta1) return false;
  int verified = 1;
  *reason = REASON_NULL;
  if (depth > 5 && search.UseNullVer) {
    *reason = REASON_NULL_VERIFIED;
    int v_best = 0;
    SearchDataSave(searchdata, ply, save);
    const int v = Search(board, n.params, searchdata, searchstats, static_cast<uint8_t>(ply),
                         static_cast<short>(depth - 5), beta1 - 1, beta1, static_cast<short>(n.nodetype), &v_best,
                         0, 0, child_pv);
    SearchDataRestore(searchdata, ply, save);
    verified = v >= beta1;
  }
  if (!verified) return false;
  searchstats->NullCutCnt++;
  *best_move_out = NULLMOVE;
  *score = nullscore;
  return true;
}

// Razoring: far below beta near the horizon, let the captures decide. Whether
// they did; the score then.
[[gnu::always_inline]] inline bool TryRazor(const node_t &n, int alpha1, int beta1, int local_eval,
                                            int *best_move_out, int *score) {
  if (!(!n.pv_node && search.Razoring && n.depth <= 3 && std::abs(beta1) <= MATE_BOUND &&
        local_eval < beta1 - RazorMargins[n.depth] && !n.in_check && !(n.previous & NULLMOVE)))
    return false;
  int q_best = 0;
  const int s = Quiesce(n.board, n.data, n.stats, n.ply, alpha1, beta1, 0, &q_best);
  if (s > alpha1) return false;
  *best_move_out = q_best;
  n.stats->RazrCutCnt++;
  *score = s;
  return true;
}

// Internal iterative deepening: without a hash move, a search of half the
// depth finds a move to try first.
[[gnu::always_inline]] inline void InternalDeepening(const node_t &n, int alpha1, int beta1, int local_eval,
                                                     moveseq_t *child_pv, searchdatasave_t *save) {
  int *const hashmv = &n.data->Hashmv[n.ply];
  if (!(n.exclude_move == 0 && search.UseIID && search.UseTT && n.depth >= search.IIDDepth && !n.in_check &&
        beta1 - search.IIDMargin < local_eval && *hashmv == 0))
    return;
  n.stats->IIDCnt++;
  int iid_best = 0;
  SearchDataSave(n.data, n.ply, save);
  Search(n.board, n.params, n.data, n.stats, static_cast<uint8_t>(n.ply), static_cast<short>(n.depth / 2), alpha1,
         beta1, static_cast<short>(n.nodetype), &iid_best, 0, n.donull, child_pv);
  SearchDataRestore(n.data, n.ply, save);
  *hashmv = (iid_best & NULLMOVE) ? 0 : (iid_best & MOVEMASK);
}

// Singular extension test: is the hash move far better than every other?
[[gnu::always_inline]] inline int HashMoveSingular(const node_t &n, const tt_probe_t &tt, moveseq_t *child_pv,
                                                   searchdatasave_t *save) {
  searchdata_t *searchdata = n.data;
  if (!(search.UseSE && n.exclude_move == 0 && search.UseTT && tt.found && tt.move != 0 &&
        tt.depth >= n.depth - 3 && searchdata->RootDepth <= 25 && (tt.flag & (LOWERBOUND | EXACTSCORE)) &&
        n.depth >= search.SEDepth && searchdata->singular[n.ply] <= 2))
    return 0;
  n.stats->SESearchCnt++;
  int se_best = 0;
  SearchDataSave(searchdata, n.ply, save);
  const int v = Search(n.board, n.params, searchdata, n.stats, static_cast<uint8_t>(n.ply),
                       static_cast<short>(n.depth / 2), tt.score - 33, tt.score - 32,
                       static_cast<short>(n.nodetype), &se_best, searchdata->Hashmv[n.ply], n.donull, child_pv);
  SearchDataRestore(searchdata, n.ply, save);
  if (v >= tt.score - 32) return 0;
  n.stats->SEExtCnt++;
  return 1;
}

// Pruning of a move before it is made, never of the first searched move:
// futility (which raises *best to the bound), late-move pruning and the
// exchange test near the horizon. Whether the move is skipped.
[[gnu::always_inline]] inline bool PruneMove(const node_t &n, int movecount, int *best, int alpha1, int local_eval,
                                             int gain, int dangerous, int avoid, int phase, int recog, int move) {
  board_t *board = n.board;
  const int depth = n.depth;
  if (!(movecount > 0 && !n.pv_node && !n.in_check && !avoid && search.UseFut && *best >= -(MATE_BOUND - 1) &&
        recog != RECOG_KBPK))
    return false;
  if (depth <= 4) {
    const int bound = local_eval + gain + search.FutMargins[depth];
    if (bound <= alpha1 && !dangerous && !MoveForwardCheck(board, move)) {
      *best = std::max(*best, bound);
      n.stats->FutlCutCnt++;
      return true;
    }
  }
  if (!(n.previous & NULLMOVE)) {
    const int limit = depth > 15 ? LMP_NEVER : FutilityMoveCountArray[depth];
    if (movecount + 1 >= limit && (phase == PICK_QUIETS || phase == PICK_BAD_CAPTURES) && !dangerous &&
        !MoveForwardCheck(board, move)) {
      n.stats->LMPCnt++;
      return true;
    }
  }
  if (depth <= search.SeePruneDepth) {
    if (phase == PICK_BAD_CAPTURES || (phase == PICK_QUIETS && SwapOffSignExNaive(board, move, 0, 0) < 0)) {
      n.stats->SEEPruneCnt++;
      return true;
    }
  }
  return false;
}

// Check extension of the move just made, unless the checking piece simply hangs.
[[gnu::always_inline]] inline bool ChecksSoundly(const node_t &n, int phase, int gain, int move) {
  const board_t *board = n.board;
  return board->in_check && phase != PICK_BAD_CAPTURES &&
         (n.depth <= search.SeePruneDepth || phase == PICK_GOOD_CAPTURES ||
          SwapOffSignExNaive(board, move, -gain, 1) >= -gain);
}

// The search of the child after the move just made: the first move with the
// full window, the others with a null window first, reduced where late-move
// reduction allows, and again in full where that fails high. *done when a
// reduced search already showed the move no better than best (the score is
// then no bound to use).
[[gnu::always_inline]] inline int SearchChild(const node_t &n, int movecount, int best, int *alpha1, int beta1,
                                              int ext, int child_type, int dangerous, int avoid,
                                              unsigned move_class, int *child_best, bool *done,
                                              moveseq_t *child_pv) {
  searchdata_t *searchdata = n.data;
  searchstats_t *searchstats = n.stats;
  const int depth = n.depth;
  const uint8_t child_ply = static_cast<uint8_t>(n.ply + 1);
  if (movecount == 1)
    return -Search(n.board, n.params, searchdata, searchstats, child_ply, static_cast<short>(depth - 1 + ext),
                   -beta1, -*alpha1, static_cast<short>(child_type), child_best, 0, n.donull, child_pv);
  *alpha1 = std::max(*alpha1, best);
  const int r = LMRReductionMatrix[n.pv_node ? 1 : 0][std::min<int>(depth, LMR_MAX)][std::min(movecount, LMR_MAX)];
  searchdata->reduction[n.ply] = static_cast<uint8_t>(r);
  bool reduced = false;
  int score = 0;
  if (search.UseLMR && !dangerous && !avoid && !(move_class & MC_CAPTURE) && r > 0) {
    reduced = true;
    searchstats->LMRRedCnt++;
    score = -SearchPVS(n.board, n.params, searchdata, searchstats, child_ply, static_cast<short>(depth - 1 - r),
                       -*alpha1 - 1, -*alpha1, child_best, n.donull, child_pv);
    if (score <= best) {
      *done = true;
      return score;
    }
  }
  searchdata->reduction[n.ply] = 0;
  if (reduced) {
    searchstats->LMRRedCnt--;
    searchstats->LMRFailHighCnt++;
  }
  return -SearchPVS(n.board, n.params, searchdata, searchstats, child_ply, static_cast<short>(depth - 1 + ext),
                    -beta1, -*alpha1, child_best, n.donull, child_pv);
}

// Store and learn: the result goes to the table, a move that raised alpha to
// the killers and the history.
[[gnu::always_inline]] inline void StoreResult(const node_t &n, int alpha, int beta1, int best, int best_move,
                                               int under_threat, int *best_move_out) {
  searchdata_t *searchdata = n.data;
  if (search.UseTT)
    TTablePut(searchdata->ttable, n.board, static_cast<uint8_t>(n.depth & 0xff), n.ply, alpha, beta1, under_threat,
              best, best > alpha ? best_move : searchdata->Hashmv[n.ply]);
  if (best > alpha) KillerUpdate(searchdata, n.ply, best_move);
  *best_move_out = best_move;
  if (best > alpha && search.UseHistory) HistoryGood(searchdata->history, n.board, best_move, n.depth);
}

}  // namespace

int Search(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
           uint8_t ply, short depth, int alpha, int beta, short nodetype, int *best_move_out, int exclude_move,
           int donull_in, moveseq_t *pv_out) {
  // Node limit.
  if (searchparams->nodes != 0) SearchCheckNodes(searchparams, searchdata, searchstats);

  // Bookkeeping that needs no per-ply slot.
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

  // Ply limit, tested before any per-ply slot is written. The static score
  // is finite also in check, so the parent never stores an open bound.
  if (ply >= MAXPLYDEPTH) {
    evaldata_t evaldata;
    return leave(Evaluate(board, searchdata, searchstats, &evaldata, -INFINITE_SCORE, INFINITE_SCORE),
                 REASON_BAILOUT);
  }
  searchdata->reduction[ply] = 0;
  searchdata->nodetype[ply] = static_cast<uint8_t>(nodetype);
  searchdata->singular[ply] = ply > 0 ? searchdata->singular[ply - 1] : 0;
  const node_t n{board, searchparams, searchdata, searchstats, ply, depth, nodetype, exclude_move, donull_in,
                 nodetype == PV_NODE, board->in_check, PreviousMove(searchdata, ply)};

  int score = 0;
  if (ProbeGaviota(n, beta, &score)) return leave(score, REASON_GTB);
  if (const int draw = DrawReason(board, ply); draw >= 0) return leave(0, draw);

  // The quick estimate that stands in for the evaluation in every pruning decision.
  int local_eval = QuickEval(board);
  pickstate_t pickstate;
  PickStateInit(&pickstate);

  // Horizon.
  if (depth <= 0) {
    searchstats->NodeCnt--;
    return leave(Quiesce(board, searchdata, searchstats, ply, alpha, beta, 0, best_move_out), REASON_QUIESCE);
  }

  // The working window, narrowed by the table.
  int *const hashmv = &searchdata->Hashmv[ply];
  *hashmv = 0;
  int alpha1 = alpha, beta1 = beta;
  tt_probe_t tt{0, 0, 0, 0, 0};
  int null_forbidden = 0;
  if (const int reason = ProbeTable(n, alpha, beta, &alpha1, &beta1, &local_eval, &null_forbidden, &tt, best_move_out);
      reason >= 0)
    return leave(tt.score, reason);
  if (ProbeSyzygy(n, alpha1, beta1, &score)) return leave(score, REASON_GTB);

  // Searches of the node before its moves: the null move, razoring, a search
  // for a first move, the singular test of the hash move.
  threat_t threat{0, 0, 0};
  undo_t undo;
  moveseq_t child_pv;
  searchdatasave_t save;
  int reason = REASON_NORMAL;
  if (TryNullMove(n, alpha1, beta1, local_eval, null_forbidden, &threat, &score, &reason, best_move_out, &undo,
                  &child_pv, &save))
    return leave(score, reason);
  if (TryRazor(n, alpha1, beta1, local_eval, best_move_out, &score)) return leave(score, REASON_RAZOR);
  InternalDeepening(n, alpha1, beta1, local_eval, &child_pv, &save);
  const int hash_singular = HashMoveSingular(n, tt, &child_pv, &save);

  // The move loop.
  int best = -INFINITE_SCORE, best_move = 0, movecount = 0;
  reason = REASON_NORMAL;
  short ext_nodetype = nodetype;
  const int recog = Material[board->material_index].recog;
  const int pv_node = n.pv_node;
  leaf *p;
  for (;;) {
    const int more = n.in_check ? PhasePick1(board, searchdata, &pickstate, &p, ply, depth)
                                : PhasePick(board, searchdata, &pickstate, &p, ply, depth);
    if (!more) break;
    if (exclude_move != 0 && (p->move & MOVEMASK) == (exclude_move & MOVEMASK)) continue;
    PrefetchAfter(searchdata, board, p->move, depth - 1);

    const unsigned move_class = MoveClassifier(board, &pickstate, p);
    const int avoid = threat.move != 0 && MoveAvoidThreat(board, threat.move, p->move);
    const int gain = MoveGain(board, p->move);
    int dangerous = 0;
    int ext = Extension(searchdata, searchstats, ext_nodetype, ply, depth, move_class, &dangerous);
    const int phase = pickstate.phase;
    if (PruneMove(n, movecount, &best, alpha1, local_eval, gain, dangerous, avoid, phase, recog, p->move)) continue;

    int move = p->move;
    MoveMakeEx(board, searchdata, ply, &move, &undo);
    if (board->xin_check) {
      MoveUnMakeEx(board, searchdata, &undo);
      continue;
    }
    if (ChecksSoundly(n, phase, gain, move)) {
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
    } else if (avoid && threat.extend && ext == 0) {
      ext = 1;
      searchstats->NullThreatExtension++;
    }
    if (dangerous) searchstats->DangerousNodeCnt++;

    movecount++;
    int child_best = 0;
    bool done = false;
    score = SearchChild(n, movecount, best, &alpha1, beta1, ext, child_type, dangerous, avoid, move_class,
                        &child_best, &done, &child_pv);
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

  // No move searched.
  if (movecount == 0) {
    if (exclude_move != 0) return leave(alpha, REASON_EXCLUDED_NONE);
    if (n.in_check) return leave(-MATE + ply, REASON_MATE);
    return leave(0, REASON_STALEMATE);
  }
  if (exclude_move != 0) return leave(best, REASON_EXCLUDED);
  StoreResult(n, alpha, beta1, best, best_move, threat.under, best_move_out);
  return leave(best, reason);
}
