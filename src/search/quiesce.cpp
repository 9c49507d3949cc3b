#include "search/quiesce.h"

#include <algorithm>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/score.h"
#include "eval/swap.h"
#include "search/prefetch.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/sort.h"

int Quiesce(board_t *board, searchdata_t *searchdata, searchstats_t *searchstats, uint8_t ply, int alpha,
            int beta, int depth, int *best_move_out) {
  *best_move_out = 0;
  searchstats->QuiesCnt++;
  SearchClockTick(searchdata, searchstats);
  if (ply >= searchdata->seldepth) searchdata->seldepth = ply;

  evaldata_t evaldata;
  // At the end of the path the static score stands, also in check: a finite
  // score, never a bound that the parent would store as a result.
  if (ply >= MAXPLYDEPTH) return Evaluate(board, searchdata, searchstats, &evaldata, alpha, beta);

  if (EvaluateDraw(board) & 0xffff) return 0;

  const int side = board->side;
  const int in_check = board->in_check;
  pickstate_t pickstate;
  PickStateInit(&pickstate);

  const int standpat = in_check ? -INFINITE_SCORE : Evaluate(board, searchdata, searchstats, &evaldata, alpha, beta);
  int best = standpat;
  int leafnode = 1;

  if (best < beta) {
    if (best > alpha) alpha = best;
    int movecount = 0;
    leaf *p;
    undo_t undo;
    for (;;) {
      const int more = in_check ? PhasePick1(board, searchdata, &pickstate, &p, ply, depth)
                                : PhasePickQuiesce(board, searchdata, &pickstate, &p, ply, depth);
      if (!more) break;
      int move = p->move;
      if (!in_check) {
        // Underpromotions only matter when they evade a check.
        if (MovePromotion(move) && MovePromotion(move) != queen) continue;
        PrefetchAfter(searchdata, board, move, 0);
        const int to_value = evals.Value[board->cboard[MoveTo(move)]];
        const int from_value = evals.Value[board->cboard[MoveFrom(move)]];
        // Delta pruning: even winning the victim cannot lift the score to alpha.
        if (beta == alpha + 1 && !(move & (PROMOTION_MASK | ENPASSANT)) && pickstate.phase != PICK_QUIET_CHECKS) {
          const int margin = search.DeltaMargin;
          if (standpat + to_value < alpha - margin && !MoveForwardCheck(board, move)) {
            best = std::max(best, standpat + to_value + margin);
            continue;
          }
        }
        if (from_value > to_value && SwapOffSignExNaive(board, move, 0, 0) < 0) continue;
      }
      MoveMakeS(board, &move, &undo);
      if (board->xin_check) {
        MoveUnMakeS(board, &undo);
        continue;
      }
      ETablePrefetch(searchdata->etable, board->HashKey);
      movecount++;
      int reply;
      const int score = -Quiesce(board, searchdata, searchstats, static_cast<uint8_t>(ply + 1), -beta, -alpha,
                                 depth - 1, &reply);
      MoveUnMakeS(board, &undo);
      leafnode = 0;
      if (score > best) {
        *best_move_out = move;
        best = score;
        if (score >= beta) break;
        alpha = std::max(alpha, score);
      }
    }
    if (movecount == 0 && in_check) return -MATE + ply;
  }

  // Stalemate test, only where a score of 0 would change the outcome and the
  // side to move has so little material that it may have no move at all.
  if ((best >= beta && best <= 0) || (best >= 0 && best <= alpha) || !leafnode ||
      board->pmaterial[side] > evals.ValueR)
    return best;
  return GenStalemateCheck(board) ? 0 : best;
}
