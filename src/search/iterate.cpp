#include "search/iterate.h"

#include <cinttypes>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "board/genmove.h"
#include "board/move.h"
#include "board/moveseq.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/ptable.h"
#include "eval/score.h"
#include "search/history.h"
#include "search/search.h"
#include "search/searchdata.h"
#include "search/searchinput.h"
#include "search/sort.h"
#include "search/ttable.h"
#include "shell/input.h"
#include "shell/log.h"
#include "shell/option.h"
#include "shell/protocol.h"

#if __has_include("tablebase/gtb.h")
#include "tablebase/gtb.h"
#define QEL_HAVE_GTB 1
#endif

namespace {

constexpr int NODE_PV = 0;
// Ordering keys stay well inside int so that "largest + 1" cannot overflow.
constexpr uint64_t KEY_MAX = INT_MAX / 2;

uint64_t Nodes(const searchstats_t *searchstats) { return searchstats->NodeCnt + searchstats->QuiesCnt; }

float Elapsed(const searchdata_t *searchdata) { return static_cast<float>(TimerElapsed(&searchdata->timer)); }

uint64_t TbHits() {
#ifdef QEL_HAVE_GTB
  return static_cast<uint64_t>(GTB.tbhits);
#else
  return 0;
#endif
}

// The iteration loop of Iterate, steps 11.1 to 11.5; returns when a stopping
// rule fires. An abandoned search leaves it by the non-local return instead.
void Deepen(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
            movelist_t *movelist) {
  for (;;) {
    searchdata->RootDepth += 1;
    int delta = search.AspirationWindow;
    searchdata->RootState = 0;
    if (search.UseAspiration && searchdata->RootDepth > 1) {
      int score = searchdata->RootScore;
      if (score > MATE_BOUND) {
        searchdata->RootAlpha = score - 1;
        searchdata->RootBeta = INFINITE_SCORE;
      } else if (score < -MATE_BOUND) {
        searchdata->RootAlpha = -INFINITE_SCORE;
        searchdata->RootBeta = score + 1;
      } else {
        searchdata->RootAlpha = score - delta;
        searchdata->RootBeta = score + delta;
        delta = (delta * search.AspirationGrowth) >> 8;
      }
    } else {
      searchdata->RootAlpha = -INFINITE_SCORE;
      searchdata->RootBeta = INFINITE_SCORE;
    }
    for (;;) {
      SearchRoot(board, searchparams, searchdata, searchstats, movelist);
      if (searchdata->RootScore >= searchdata->RootBeta) {
        searchdata->RootState = 2;
        searchdata->RootBeta = searchdata->RootScore + delta;
        delta = (delta * search.AspirationGrowth) >> 8;
      } else if (searchdata->RootScore <= searchdata->RootAlpha) {
        searchdata->RootState = 1;
        searchdata->RootAlpha = searchdata->RootScore - delta;
        delta = (delta * search.AspirationGrowth) >> 8;
      } else {
        searchdata->RootState = 3;
        break;
      }
      // A window that has grown past the infinite bounds is the full window.
      if (searchdata->RootAlpha < -INFINITE_SCORE) searchdata->RootAlpha = -INFINITE_SCORE;
      if (searchdata->RootBeta > INFINITE_SCORE) searchdata->RootBeta = INFINITE_SCORE;
    }

    bool stop = false;
    if (searchdata->RootDepth > MAX_ITERATION_DEPTH - 1) {
      OutputConsole("Ending search at depth %d.\n", searchdata->RootDepth);
      stop = true;
    }
    searchstats->ElapsedTime = Elapsed(searchdata);
    float elapsed = searchstats->ElapsedTime;
    Log("ElapsedTime=%f searchtime=%f\n", static_cast<double>(elapsed),
        static_cast<double>(searchparams->SearchTime));
    if (!searchparams->infinite) {
      if (elapsed > searchparams->maxtime) {
        Log("Stopping search in Iterate() as maxtime has been reached.\n");
        stop = true;
      }
      if (elapsed >= 2.0f * searchparams->SearchTime / 3.0f) {
        Log("Stopping search in Iterate() as 2/3 of the search time is used.\n");
        stop = true;
      }
    }
    int score = searchdata->RootScore < 0 ? -searchdata->RootScore : searchdata->RootScore;
    // A mate found within the depth searched cannot be improved on.
    if (search.UseMateDistancePruning && score + searchdata->RootDepth >= MATE) stop = true;
    if (searchparams->SearchDepth != 0 && searchdata->RootDepth >= searchparams->SearchDepth) stop = true;
    if (stop) return;
  }
}

// Runs the iterations from a saved return point. Nothing here changes after
// setjmp, so every value is intact when an abandoned search comes back.
void RunIterations(board_t *board, const board_t *root, searchparams_t *searchparams, searchdata_t *searchdata,
                   searchstats_t *searchstats, movelist_t *movelist) {
  if (setjmp(searchdata->rootpointer) == 0) {
    Deepen(board, searchparams, searchdata, searchstats, movelist);
  } else {
    // The abandoned nodes left their moves on the board.
    BoardCopy(board, root);
  }
}

// After an endless search: the GUI decides when it ends. The lines a running
// endless search answers are answered; the one that would end it ends the wait.
void WaitForEnd(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats) {
  for (;;) {
    if (ProtocolFlag(&Protocol, QUIT)) return;
    InputWait();
    char *line = InputLook();
    if (line == nullptr) continue;
    split_input(line);
    search_input_t in{searchparams, searchdata, searchstats, line, true};
    if (SearchInputTake(&in) == InputOutcome::End) return;
  }
}

}  // namespace

void ScoreToUci(int score, char *out) {
  if (score >= -MATE_BOUND && score <= MATE_BOUND)
    snprintf(out, 20, "cp %d", score);
  else if (score > 0)
    snprintf(out, 20, "mate %d", (MATE - 1 - score) / 2 + 1);
  else
    snprintf(out, 20, "mate -%d", (MATE - 1 + score) / 2 + 1);
}

void Iterate(board_t *board, searchparams_t *searchparams, searchstats_t *searchstats) {
  TTableIncAge(&TTable);
  Log("Entered Iterate().\n");
  Log("Current age is %u\n", static_cast<unsigned>(TTable.Age));
  SearchInit(&Option);
  EvalInit(&Option);

  board_t root;
  BoardCopy(&root, board);
  // The working record is large; it lives here for this search only.
  searchdata_t searchdata;
  SearchDataInit(&searchdata);
  evaldata_t evaldata;
  EvalDataInit(&evaldata);
  searchdata.RootBoard = &root;

  SearchStatsInit(searchstats);
  TimerStart(&searchdata.timer);

  TTableResetStats(&TTable);
  PTableResetStats(&PTable);
#ifdef QEL_HAVE_GTB
  GTBResetStats(&GTB);
#endif

  if (!searchparams->infinite) IterateSetTime(board, searchparams, &searchdata, searchstats);

  movelist_t movelist;
  if (searchparams->movelist.gencnt > 0)
    MoveListCopy(&movelist, &searchparams->movelist);
  else
    GenMoves(board, &movelist);
  SortRoot(board, &movelist);

  if (movelist.gencnt == 0) {
    searchstats->RootPV = 0;
    MoveSeqInit(&searchstats->RootPVSeq);
    // An endless search still waits for the GUI's word, even without a move.
    if (searchparams->infinite && searchparams->listen) WaitForEnd(searchparams, &searchdata, searchstats);
    searchstats->ElapsedTime = Elapsed(&searchdata);
    return;
  }

  // Until a pass finishes a move, the answer is the move the ordering puts
  // first, the one the root search would try first (not the first generated).
  MoveListPickSel(&movelist, movelist.moves);
  searchstats->RootPV = movelist.moves[0].move;
  MoveSeqInit(&searchstats->RootPVSeq);
  searchstats->RootPVSeq.moves[0] = searchstats->RootPV;
  searchstats->RootPVSeq.gencnt = 1;
  searchdata.RootScore = searchstats->RootPVScore =
      Evaluate(board, &searchdata, searchstats, &evaldata, -INFINITE_SCORE, INFINITE_SCORE);

  RunIterations(board, &root, searchparams, &searchdata, searchstats, &movelist);

  ShowLine(board, searchparams, &searchdata, searchstats, SHOW_FINAL);
  if (searchparams->infinite && searchparams->listen) WaitForEnd(searchparams, &searchdata, searchstats);
  searchstats->ElapsedTime = Elapsed(&searchdata);
}

void SearchRoot(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                searchstats_t *searchstats, movelist_t *movelist) {
  int alpha = searchdata->RootAlpha;
  int beta = searchdata->RootBeta;
  const int alpha_on_entry = alpha;
  searchdata->RootScore = NO_SCORE;
  int depth = searchdata->RootDepth;
  searchstats->NodeCnt += 1;
  searchdata->seldepth = 0;
  searchdata->nodetype[0] = NODE_PV;
  searchdata->DumpId += 1;
  if (board->in_check) {
    depth += 1;
    searchstats->ChkExtCnt += 1;
  }

  const int count = movelist->gencnt;
  for (int i = 0; i < count; i++) {
    leaf *p = &movelist->moves[i];
    MoveListPickSel(movelist, p);
    uint64_t before = Nodes(searchstats);
    if (searchparams->nodes != 0 && before >= searchparams->nodes) {
      Log("Node limit reached.\n");
      SearchAbandon(searchdata);
    }
    MoveToSAN(board, p->move, searchdata->RootMoveCurrent);
    MoveToLAN(board, p->move, searchdata->RootMoveCurrentLAN);
    searchdata->RootMoves = count;
    searchdata->RootMovesRemaining = count - i - 1;
    if (searchparams->protocol == 0) {
      searchstats->ElapsedTime = Elapsed(searchdata);
      int number = searchdata->RootMoves - searchdata->RootMovesRemaining;
      if (searchstats->ElapsedTime >= 1.0f)
        Output("info currmove %s currmovenumber %d\n", searchdata->RootMoveCurrentLAN, number);
      else
        Log("info currmove %s currmovenumber %d\n", searchdata->RootMoveCurrentLAN, number);
    }

    int move = p->move;
    undo_t undo;
    MoveMakeEx(board, searchdata, 0, &move, &undo);
    moveseq_t pv;
    pv.gencnt = 0;
    int best_move = 0;
    int score;
    if (i == 0) {
      score = -Search(board, searchparams, searchdata, searchstats, 1, static_cast<short>(depth - 1), -beta, -alpha,
                      NODE_PV, &best_move, 0, 1, &pv);
    } else {
      if (searchdata->RootScore > alpha) alpha = searchdata->RootScore;
      score = -SearchPVS(board, searchparams, searchdata, searchstats, 1, static_cast<short>(depth - 1), -beta,
                         -alpha, NODE_PV, &best_move, 1, &pv);
    }
    MoveUnMakeEx(board, searchdata, &undo);
    uint64_t spent = Nodes(searchstats) - before;
    p->score = static_cast<int>(spent < KEY_MAX ? spent : KEY_MAX);

    if (score > searchdata->RootScore) {
      searchdata->RootScore = score;
      if (score > alpha) {
        searchstats->RootPV = p->move;
        MoveSeqPrependMove(&searchstats->RootPVSeq, &pv, p->move);
        searchstats->RootPVScore = score;
        if (score < beta) {
          ShowLine(board, searchparams, searchdata, searchstats, SHOW_NEW_BEST);
        } else {
          ShowLine(board, searchparams, searchdata, searchstats, SHOW_FAIL_HIGH);
          break;
        }
      }
    }
    if (searchparams->listen) SearchCheckInput(searchparams, searchdata, searchstats);
    if (!searchparams->infinite) SearchCheckTime(searchparams, searchdata, searchstats);
  }

  // The best move leads the next pass; the others follow by subtree size.
  int largest = -INFINITE_SCORE;
  for (int i = 0; i < count; i++)
    if (movelist->moves[i].score > largest) largest = movelist->moves[i].score;
  for (int i = 0; i < count; i++)
    if ((movelist->moves[i].move & MOVEMASK) == (searchstats->RootPV & MOVEMASK)) {
      movelist->moves[i].score = largest + 1;
      break;
    }

  if (searchdata->RootScore <= alpha_on_entry) {
    ShowLine(board, searchparams, searchdata, searchstats, SHOW_FAIL_LOW);
    movelist->moves[0].score = searchdata->RootAlpha;
    return;
  }
  if (search.UseHistory) HistoryGood(searchdata->history, board, searchstats->RootPV, depth);
  if (search.SaveTT)
    TTablePut(&TTable, board, static_cast<uint8_t>(depth), 0, searchdata->RootAlpha, searchdata->RootBeta, 0,
              searchdata->RootScore, searchstats->RootPV);
}

void ShowLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
              searchstats_t *searchstats, int c) {
  if (searchparams->protocol == 0) {
    ShowLineUci(board, searchparams, searchdata, searchstats, c);
    return;
  }
  if (!searchparams->post) return;
  searchstats->ElapsedTime = Elapsed(searchdata);
  int score = c == SHOW_FINAL ? searchstats->RootPVScore : searchdata->RootScore;
  // A ponder search looks at the position with the opponent to move.
  if (searchparams->ponder) score = -score;
  char san[SAN_SIZE];
  MoveToSAN(board, searchstats->RootPV, san);
  char line[OUTPUT_MAX + 1];
  int n = snprintf(line, sizeof line, "%d %d %d %" PRIu64 " ", searchdata->RootDepth, score,
                   static_cast<int>(100.0f * searchstats->ElapsedTime), Nodes(searchstats));
  const char *open = searchparams->ponder ? " (" : " ";
  const char *close = searchparams->ponder ? ")" : "";
  if (c == SHOW_FAIL_LOW || c == SHOW_FAIL_HIGH) {
    snprintf(line + n, sizeof line - n, "%s%s%s%s\n", open, san, c == SHOW_FAIL_LOW ? "?" : "!", close);
    Output("%s", line);
    return;
  }
  char pv[MOVESEQ_TEXT_SIZE];
  MoveSeqToSAN(board, &searchstats->RootPVSeq, pv, sizeof pv);
  const char *rest = strchr(pv, ' ');
  snprintf(line + n, sizeof line - n, "%s%s%s%s\n", open, san, close, rest ? rest : "");
  Output("%s", line);
}

void ShowLineUci(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                 searchstats_t *searchstats, int c) {
  (void)searchparams;
  uint64_t nodes = Nodes(searchstats);
  searchstats->ElapsedTime = Elapsed(searchdata);
  float elapsed = searchstats->ElapsedTime;
  // No measurable time yet: no rate to report.
  uint64_t nps = elapsed > 0 ? static_cast<uint64_t>(static_cast<double>(nodes) / elapsed) : 0;
  int score = c == SHOW_FINAL ? searchstats->RootPVScore : searchdata->RootScore;
  char text[20];
  ScoreToUci(score, text);
  int time = static_cast<int>(1000.0f * elapsed);
  if (c == SHOW_FAIL_LOW || c == SHOW_FAIL_HIGH) {
    char lan[LAN_SIZE];
    MoveToLAN(board, searchstats->RootPVSeq.gencnt > 0 ? searchstats->RootPVSeq.moves[0] : searchstats->RootPV,
              lan);
    Output("info depth %d seldepth %d time %d nodes %" PRIu64 " nps %" PRIu64 " tbhits %" PRIu64
           " score %s %s pv %s\n",
           searchdata->RootDepth, searchdata->seldepth, time, nodes, nps, TbHits(), text,
           c == SHOW_FAIL_LOW ? "upperbound" : "lowerbound", lan);
    return;
  }
  char pv[MOVESEQ_TEXT_SIZE];
  MoveSeqToLAN(board, &searchstats->RootPVSeq, pv, sizeof pv);
  Output("info depth %d seldepth %d time %d nodes %" PRIu64 " nps %" PRIu64 " tbhits %" PRIu64 " score %s pv %s\n",
         searchdata->RootDepth, searchdata->seldepth, time, nodes, nps, TbHits(), text, pv);
}

void ShowBestMove(board_t *board, searchstats_t *searchstats) {
  const moveseq_t *pv = &searchstats->RootPVSeq;
  if (searchstats->RootPV == 0 || pv->gencnt == 0) {
    // UCI's word for "no move": the side to move is mated or stalemated.
    Output("bestmove 0000\n");
    return;
  }
  char first[LAN_SIZE];
  MoveToLAN(board, pv->moves[0], first);
  if (pv->gencnt < 2) {
    Output("bestmove %s\n", first);
    return;
  }
  board_t after;
  BoardCopy(&after, board);
  MoveMake(&after, pv->moves[0]);
  char second[LAN_SIZE];
  MoveToLAN(&after, pv->moves[1], second);
  Output("bestmove %s ponder %s\n", first, second);
}
