#include "search/iterate.h"

#include <cinttypes>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/genmove.h"
#include "board/move.h"
#include "board/moveseq.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/ptable.h"
#include "eval/score.h"
#include "eval/wdl.h"
#include "search/history.h"
#include "search/search.h"
#include "search/searchdata.h"
#include "search/searchinput.h"
#include "search/smp.h"
#include "search/sort.h"
#include "search/strength.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"

#if __has_include("tablebase/gtb.h")
#include "tablebase/gtb.h"
#define QEL_HAVE_GTB 1
#endif
#include "tablebase/syzygy.h"

namespace {

// Ordering keys stay well inside int so that "largest + 1" cannot overflow.
constexpr uint64_t KEY_MAX = INT_MAX / 2;

// Nodes of this thread: for the root move order.
uint64_t OwnNodes(const searchstats_t *searchstats) { return searchstats->NodeCnt + searchstats->QuiesCnt; }

// Nodes of the whole search, as reported and as the node limit counts them:
// this thread's and what the helpers have published.
uint64_t Nodes(const searchstats_t *searchstats) { return OwnNodes(searchstats) + SmpHelperNodes(); }

// One line of a search for several lines: its first move, exact score, the
// iteration it was found in and its principal variation.
struct rootline_t {
  int move;
  int score;
  int depth;
  int seldepth;
  moveseq_t pv;
};

// The lines of a search: done holds the last complete iteration's, ordered
// by score; work the current iteration's as far as it got.
struct multipv_t {
  int count;    // lines searched (1: the plain search)
  int shown;    // lines printed, at most count
  int current;  // line being searched
  int worked;   // lines of the current iteration finished
  rootline_t done[MULTIPV_MAX];
  rootline_t work[MULTIPV_MAX];
  int best_move, best_score;
  moveseq_t best_pv;
};

// What a thinking line shows.
struct lineview_t {
  int move;
  int score;
  int depth;
  int seldepth;
  const moveseq_t *pv;
};

void PrintLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
               const lineview_t *line, int index, int c);
void ShowFinalLines(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                    searchstats_t *searchstats, multipv_t *multipv);

// The number a line carries: none when only one line is shown.
int LineNumber(const multipv_t *multipv, int k) { return multipv->shown > 1 ? k + 1 : 0; }

void ShowRootLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                  searchstats_t *searchstats, const rootline_t *line, int index, int c) {
  const lineview_t view = {line->move, line->score, line->depth, line->seldepth, &line->pv};
  PrintLine(board, searchparams, searchdata, searchstats, &view, index, c);
}

float Elapsed(const searchdata_t *searchdata) { return static_cast<float>(TimerElapsed(&searchdata->timer)); }

uint64_t TbHits() {
  uint64_t hits = Syzygy.tbhits.load(std::memory_order_relaxed);
#ifdef QEL_HAVE_GTB
  hits += static_cast<uint64_t>(GTB.tbhits);
#endif
  return hits;
}

// Root moves a pass leaves out: the first moves of the lines a search with
// several lines has already found at this depth.
struct rootskip_t {
  const int *moves;
  int count;
};

bool Skipped(const rootskip_t *skip, int move) {
  if (skip == nullptr) return false;
  for (int i = 0; i < skip->count; i++)
    if ((skip->moves[i] & MOVEMASK) == (move & MOVEMASK)) return true;
  return false;
}

void RootPass(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
              movelist_t *movelist, const rootskip_t *skip);

// One iteration at RootDepth: the first window around the last score, then
// wider windows on the failing side until the score falls inside.
void AspirationPasses(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                      searchstats_t *searchstats, movelist_t *movelist, const rootskip_t *skip) {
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
    RootPass(board, searchparams, searchdata, searchstats, movelist, skip);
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
      return;
    }
    // A window that has grown past the infinite bounds is the full window.
    if (searchdata->RootAlpha < -INFINITE_SCORE) searchdata->RootAlpha = -INFINITE_SCORE;
    if (searchdata->RootBeta > INFINITE_SCORE) searchdata->RootBeta = INFINITE_SCORE;
  }
}

// The best line while a later line is searched: the passes of the later
// lines leave their results in searchstats, where this is put back.
void SaveBest(multipv_t *multipv, const searchstats_t *searchstats) {
  multipv->best_move = searchstats->RootPV;
  multipv->best_score = searchstats->RootPVScore;
  multipv->best_pv = searchstats->RootPVSeq;
}

void RestoreBest(const multipv_t *multipv, searchstats_t *searchstats) {
  searchstats->RootPV = multipv->best_move;
  searchstats->RootPVScore = multipv->best_score;
  searchstats->RootPVSeq = multipv->best_pv;
}

void SortLines(rootline_t *lines, int count) {
  // Insertion sort, stable: of two equal scores the line found first leads.
  for (int i = 1; i < count; i++) {
    rootline_t line = lines[i];
    int j = i;
    for (; j > 0 && lines[j - 1].score < line.score; j--) lines[j] = lines[j - 1];
    lines[j] = line;
  }
}

// The line's first move and those of the lines above it are searched first
// in the next iteration, in the order of the lines.
void OrderLines(movelist_t *movelist, const rootline_t *lines, int count) {
  int largest = -INFINITE_SCORE;
  for (int i = 0; i < movelist->gencnt; i++)
    if (movelist->moves[i].score > largest) largest = movelist->moves[i].score;
  for (int r = 0; r < count; r++)
    for (int i = 0; i < movelist->gencnt; i++)
      if ((movelist->moves[i].move & MOVEMASK) == (lines[r].move & MOVEMASK)) {
        movelist->moves[i].score = largest + count - r;
        break;
      }
}

// One iteration of a search for several lines: each line is the best of the
// moves that lead no line above it, with an exact score.
void IterateLines(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
                  movelist_t *movelist, multipv_t *multipv) {
  int found[MULTIPV_MAX];
  for (int k = 0; k < multipv->count; k++) {
    multipv->current = k;
    // The window of a line centres on that line's last score.
    if (searchdata->RootDepth > 1) searchdata->RootScore = multipv->done[k].score;
    if (k > 0) SaveBest(multipv, searchstats);
    rootskip_t skip = {found, k};
    AspirationPasses(board, searchparams, searchdata, searchstats, movelist, &skip);
    rootline_t *line = &multipv->work[k];
    line->move = searchstats->RootPV;
    line->score = searchstats->RootPVScore;
    line->depth = searchdata->RootDepth;
    line->seldepth = searchdata->seldepth;
    line->pv = searchstats->RootPVSeq;
    found[k] = line->move;
    multipv->worked = k + 1;
    if (k > 0) RestoreBest(multipv, searchstats);
  }
  multipv->current = 0;
  SortLines(multipv->work, multipv->count);
  for (int k = 0; k < multipv->count; k++) multipv->done[k] = multipv->work[k];
  multipv->worked = 0;
  const rootline_t *best = &multipv->done[0];
  searchstats->RootPV = best->move;
  searchstats->RootPVScore = best->score;
  searchstats->RootPVSeq = best->pv;
  searchdata->RootScore = best->score;
  OrderLines(movelist, multipv->done, multipv->count);
  for (int k = 0; k < multipv->shown; k++)
    ShowRootLine(board, searchparams, searchdata, searchstats, &multipv->done[k], LineNumber(multipv, k),
                 SHOW_NEW_BEST);
}

double DrawUniform() { return static_cast<double>(rand()) / (static_cast<double>(RAND_MAX) + 1.0); }

// A limited strength plays one of the lines of the last complete iteration,
// chosen by StrengthPick; the best of them stays the answer as the search
// left it (it may be newer than that iteration).
void PickWeakerLine(searchstats_t *searchstats, multipv_t *multipv) {
  int count = 0;
  int scores[MULTIPV_MAX];
  while (count < multipv->count && multipv->done[count].move != 0) {
    scores[count] = multipv->done[count].score;
    count++;
  }
  if (count < 2) return;
  int pick = StrengthPick(scores, count, search.Elo, DrawUniform);
  const rootline_t *line = &multipv->done[pick];
  if (pick == 0 || (line->move & MOVEMASK) == (searchstats->RootPV & MOVEMASK)) return;
  Log("Strength limit plays line %d, %d against %d\n", pick + 1, line->score, scores[0]);
  searchstats->RootPV = line->move;
  searchstats->RootPVScore = line->score;
  searchstats->RootPVSeq = line->pv;
}

// One iteration at RootDepth.
void Iteration(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
               movelist_t *movelist, multipv_t *multipv) {
  if (multipv->count > 1)
    IterateLines(board, searchparams, searchdata, searchstats, movelist, multipv);
  else
    AspirationPasses(board, searchparams, searchdata, searchstats, movelist, nullptr);
}

// An iteration of one thread of several: false when another thread finished
// the depth first and this one gave it up. Nothing here changes after setjmp.
bool SharedIteration(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                     searchstats_t *searchstats, movelist_t *movelist, multipv_t *multipv) {
  if (setjmp(searchdata->iteration) != 0) return false;
  Iteration(board, searchparams, searchdata, searchstats, movelist, multipv);
  return true;
}

// The move leads the next pass.
void MoveToFront(movelist_t *movelist, int move) {
  int largest = -INFINITE_SCORE;
  for (int i = 0; i < movelist->gencnt; i++)
    if (movelist->moves[i].score > largest) largest = movelist->moves[i].score;
  for (int i = 0; i < movelist->gencnt; i++)
    if ((movelist->moves[i].move & MOVEMASK) == (move & MOVEMASK)) {
      movelist->moves[i].score = largest + 1;
      return;
    }
}

// The next iteration of one thread of several, from choosing its depth to
// telling the others of its result. A thread that gave up its iteration
// starts again from the root; the main thread then takes over the deepest
// finished result as the result of its own search to that depth.
// The main thread takes over the deepest iteration another thread has
// finished, when it is deeper than the main thread's own (at least depth).
bool TakeDeepest(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                 searchstats_t *searchstats, movelist_t *movelist, int depth) {
  int move, score, seldepth, taken;
  moveseq_t pv;
  if (!SmpTake(searchdata->shared, depth, &move, &score, &seldepth, &pv, &taken)) return false;
  searchdata->iteration_done = true;
  searchdata->RootDepth = taken;
  searchdata->RootScore = score;
  searchdata->seldepth = seldepth;
  searchstats->RootPV = move;
  searchstats->RootPVScore = score;
  searchstats->RootPVDepth = taken;
  searchstats->RootPVSeq = pv;
  MoveToFront(movelist, move);
  ShowLine(board, searchparams, searchdata, searchstats, SHOW_NEW_BEST);
  return true;
}

void SharedDeepen(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                  searchstats_t *searchstats, movelist_t *movelist, multipv_t *multipv) {
  smpshared_t *shared = searchdata->shared;
  const bool main_thread = searchdata->helper == nullptr;
  // A main thread that falls behind (it started late, or lost its core for a
  // while) first takes over the deepest iteration the helpers have finished,
  // and the stopping rules look at it before the next depth: its answer, and
  // what lets a node limit stop it, is always a finished iteration.
  if (main_thread && shared->completed.load(std::memory_order_relaxed) > searchdata->RootDepth &&
      TakeDeepest(board, searchparams, searchdata, searchstats, movelist, searchdata->RootDepth + 1))
    return;
  const int depth = SmpEnterDepth(shared, searchdata->RootDepth, !main_thread, MAX_ITERATION_DEPTH);
  searchdata->RootDepth = depth;
  const bool finished = SharedIteration(board, searchparams, searchdata, searchstats, movelist, multipv);
  SmpLeaveDepth(shared, depth);
  if (finished) {
    searchdata->iteration_done = true;
    SmpPublish(shared, depth, searchstats->RootPV, searchstats->RootPVScore, searchdata->seldepth,
               &searchstats->RootPVSeq);
    return;
  }
  // The abandoned nodes left their moves on the board.
  BoardCopy(board, searchdata->RootBoard);
  searchdata->moveseq.gencnt = 0;
  searchdata->RootState = 0;
  if (!main_thread || !TakeDeepest(board, searchparams, searchdata, searchstats, movelist, depth)) {
    // A helper goes on with its last complete score as the centre of its window.
    searchdata->RootScore = searchstats->RootPVScore;
    MoveToFront(movelist, searchstats->RootPV);
  }
}

// The iteration loop of Iterate, steps 11.1 to 11.5; returns when a stopping
// rule fires. An abandoned search leaves it by the non-local return instead.
void Deepen(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
            movelist_t *movelist, multipv_t *multipv) {
  for (;;) {
    if (searchdata->shared != nullptr) {
      SharedDeepen(board, searchparams, searchdata, searchstats, movelist, multipv);
    } else {
      searchdata->RootDepth += 1;
      Iteration(board, searchparams, searchdata, searchstats, movelist, multipv);
      searchdata->iteration_done = true;
    }

    bool stop = false;
    if (searchdata->RootDepth > MAX_ITERATION_DEPTH - 1) {
      if (searchdata->helper == nullptr) OutputConsole("Ending search at depth %d.\n", searchdata->RootDepth);
      stop = true;
    }
    // A helper searches until the main thread tells it to stop.
    if (searchdata->helper != nullptr) {
      if (stop) return;
      continue;
    }
    // Deeper iterations only confirm a mate: the depth that found it is the
    // first one that ended on that score.
    const int found = searchstats->RootPVScore;
    if (found > MATE_BOUND || found < -MATE_BOUND) {
      if (found != searchstats->RootMateScore) {
        searchstats->RootMateScore = found;
        searchstats->RootMateDepth = searchdata->RootDepth;
      }
    } else {
      searchstats->RootMateScore = searchstats->RootMateDepth = 0;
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
    // The mate asked for is found: a mate in k moves scores MATE + 1 - 2k.
    if (searchparams->mate > 0 && searchdata->RootScore >= MATE + 1 - 2 * searchparams->mate) stop = true;
    if (stop) return;
  }
}

// Runs the iterations from a saved return point. Nothing here changes after
// setjmp, so every value is intact when an abandoned search comes back.
void RunIterations(board_t *board, const board_t *root, searchparams_t *searchparams, searchdata_t *searchdata,
                   searchstats_t *searchstats, movelist_t *movelist, multipv_t *multipv) {
  if (setjmp(searchdata->rootpointer) == 0) {
    Deepen(board, searchparams, searchdata, searchstats, movelist, multipv);
  } else {
    // The abandoned nodes left their moves on the board.
    BoardCopy(board, root);
    // Stopped in a later line: the answer is still the best line.
    if (multipv->current > 0) RestoreBest(multipv, searchstats);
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
    InputTrim(line);
    search_input_t in{searchparams, searchdata, searchstats, line, true};
    if (SearchInputTake(&in) == input_outcome_t::END) return;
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

int ScoreToXboard(int score) {
  if (!IsMateScore(score)) return score;
  if (score > 0) return XBOARD_MATE + (MATE - 1 - score) / 2 + 1;
  return -XBOARD_MATE - ((MATE - 1 + score) / 2 + 1);
}

void Iterate(board_t *board, searchparams_t *searchparams, searchstats_t *searchstats) {
  TTableIncAge(&TTable);
  Log("Entered Iterate().\n");
  Log("Current age is %u\n", static_cast<unsigned>(TTable.Age));
  // Syzygy tables named before the dialect was known start now, before the switches are read.
  SyzygyPrepare(&Syzygy);
  // The one snapshot of the settings this search works with.
  SearchInit(&SearchOptions);
  EvalInit();
  // Helper threads come and go only between searches.
  SmpSetThreads(search.Threads);

  board_t root;
  BoardCopy(&root, board);
  // The working record is large; it lives here for this search only.
  searchdata_t searchdata;
  SearchDataInit(&searchdata);
  evaldata_t evaldata;
  EvalDataInit(&evaldata);
  searchdata.RootBoard = &root;
  searchdata.clock_params = searchparams;
  searchdata.clock_countdown = CLOCK_CHECK_NODES;

  // A reader started lazily (start-up leaves it to the first search) starts here.
#ifdef QEL_HAVE_GTB
  if (GTBInUse(&GTB)) GTBPrepare(&GTB);
#endif
  SearchStatsInit(searchstats);
  TimerStart(&searchdata.timer);

  TTableResetStats(&TTable);
  PTableResetStats(&PTable);
#ifdef QEL_HAVE_GTB
  GTBResetStats(&GTB);
#endif
  SyzygyResetStats(&Syzygy);

  // A limited strength holds back every search that picks a move to play
  // (pondering too, which may become the move), not analysis.
  const bool limited = search.LimitStrength && !(searchparams->infinite && !searchparams->ponder);
  if (limited) {
    uint64_t budget = StrengthNodes(search.Elo);
    if (searchparams->nodes == 0 || searchparams->nodes > budget) searchparams->nodes = budget;
    Log("Strength limited to Elo %d: %" PRIu64 " nodes\n", StrengthClampElo(search.Elo), budget);
  }

  if (!searchparams->infinite) IterateSetTime(board, searchparams, &searchdata, searchstats);

  movelist_t movelist;
  if (searchparams->movelist.gencnt > 0)
    MoveListCopy(&movelist, &searchparams->movelist);
  else
    GenMoves(board, &movelist);
  // In a position of the Syzygy tables only the moves that keep its best
  // result under the fifty-move rule are searched; analysis sees them all.
  if (search.SyzygyPieces > 0 && !(searchparams->infinite && !searchparams->ponder) &&
      !search.AnalyseMode) {
    const int kept = SyzygyRankRoot(&Syzygy, board, &movelist);
    if (kept > 0) Log("Syzygy tables keep %d root moves\n", kept);
  }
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

  // Several lines only where there are moves for them.
  multipv_t multipv;
  int wanted = search.MultiPV < 1 ? 1 : search.MultiPV > MULTIPV_MAX ? MULTIPV_MAX : search.MultiPV;
  // A limited strength chooses among a few lines, but shows only those asked for.
  multipv.count = limited && wanted < STRENGTH_LINES ? STRENGTH_LINES : wanted;
  if (multipv.count > movelist.gencnt) multipv.count = movelist.gencnt;
  multipv.shown = wanted < multipv.count ? wanted : multipv.count;
  multipv.current = multipv.worked = 0;
  if (multipv.count > 1) {
    memset(multipv.done, 0, sizeof multipv.done);
    memset(multipv.work, 0, sizeof multipv.work);
  }

  SmpStart(&root, searchparams, &movelist, searchdata.RootScore, IterateHelper);
  // The main thread takes over iterations the helpers finish first, but not
  // in a search for several lines, whose lines are its own.
  if (SmpRunning() && multipv.count == 1) searchdata.shared = &SmpShared;
  RunIterations(board, &root, searchparams, &searchdata, searchstats, &movelist, &multipv);
  SmpStop(searchstats);
  if (limited && multipv.count > 1) PickWeakerLine(searchstats, &multipv);

  if (multipv.count > 1)
    ShowFinalLines(board, searchparams, &searchdata, searchstats, &multipv);
  else
    ShowLine(board, searchparams, &searchdata, searchstats, SHOW_FINAL);
  if (searchparams->infinite && searchparams->listen) WaitForEnd(searchparams, &searchdata, searchstats);
  searchstats->ElapsedTime = Elapsed(&searchdata);
}

void IterateHelper(board_t *board, const board_t *root, searchparams_t *searchparams, searchdata_t *searchdata,
                   searchstats_t *searchstats, movelist_t *movelist) {
  // Helpers search one line: the other lines are the main thread's to show.
  multipv_t multipv;
  multipv.count = multipv.shown = 1;
  multipv.current = multipv.worked = 0;
  RunIterations(board, root, searchparams, searchdata, searchstats, movelist, &multipv);
}

void SearchRoot(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                searchstats_t *searchstats, movelist_t *movelist) {
  RootPass(board, searchparams, searchdata, searchstats, movelist, nullptr);
}

namespace {

// SearchRoot leaving out the moves of skip. A pass for a later line of a
// search for several lines prints nothing (the lines are printed together)
// and leaves no trace in the table or the history: its score is not the
// score of the position.
void RootPass(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
              movelist_t *movelist, const rootskip_t *skip) {
  int alpha = searchdata->RootAlpha;
  int beta = searchdata->RootBeta;
  const int alpha_on_entry = alpha;
  const bool show = skip == nullptr;
  searchdata->RootScore = NO_SCORE;
  int depth = searchdata->RootDepth;
  searchstats->NodeCnt += 1;
  searchdata->seldepth = 0;
  searchdata->nodetype[0] = PV_NODE;
  searchdata->DumpId += 1;
  if (board->in_check) {
    depth += 1;
    searchstats->ChkExtCnt += 1;
  }

  const int count = movelist->gencnt;
  const int searched = count - (skip ? skip->count : 0);
  int head = -1;  // the entry searched first
  int number = 0;
  for (int i = 0; i < count; i++) {
    leaf *p = &movelist->moves[i];
    MoveListPickSel(movelist, p);
    if (Skipped(skip, p->move)) continue;
    uint64_t before = OwnNodes(searchstats);
    if (searchparams->nodes != 0 && Nodes(searchstats) >= searchparams->nodes && searchdata->iteration_done) {
      Log("Node limit reached.\n");
      SearchAbandon(searchdata);
    }
    number++;
    const bool main_thread = searchdata->helper == nullptr;
    if (main_thread) {
      MoveToSAN(board, p->move, searchdata->RootMoveCurrent);
      MoveToLAN(board, p->move, searchdata->RootMoveCurrentLAN);
    }
    searchdata->RootMoves = searched;
    searchdata->RootMovesRemaining = searched - number;
    if (searchparams->protocol == 0 && main_thread) {
      searchstats->ElapsedTime = Elapsed(searchdata);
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
    if (head < 0) {
      head = i;
      score = -Search(board, searchparams, searchdata, searchstats, 1, static_cast<short>(depth - 1), -beta, -alpha,
                      PV_NODE, &best_move, 0, 1, &pv);
    } else {
      if (searchdata->RootScore > alpha) alpha = searchdata->RootScore;
      score = -SearchPVS(board, searchparams, searchdata, searchstats, 1, static_cast<short>(depth - 1), -beta,
                         -alpha, &best_move, 1, &pv);
    }
    MoveUnMakeEx(board, searchdata, &undo);
    uint64_t spent = OwnNodes(searchstats) - before;
    p->score = static_cast<int>(spent < KEY_MAX ? spent : KEY_MAX);

    if (score > searchdata->RootScore) {
      searchdata->RootScore = score;
      if (score > alpha) {
        searchstats->RootPV = p->move;
        MoveSeqPrependMove(&searchstats->RootPVSeq, &pv, p->move);
        searchstats->RootPVScore = score;
        searchstats->RootPVDepth = searchdata->RootDepth;
        if (score < beta) {
          if (show) ShowLine(board, searchparams, searchdata, searchstats, SHOW_NEW_BEST);
        } else {
          if (show) ShowLine(board, searchparams, searchdata, searchstats, SHOW_FAIL_HIGH);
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
    if (show) ShowLine(board, searchparams, searchdata, searchstats, SHOW_FAIL_LOW);
    if (head >= 0) movelist->moves[head].score = searchdata->RootAlpha;
    return;
  }
  if (!show) return;
  if (search.UseHistory) HistoryGood(searchdata->history, board, searchstats->RootPV, depth);
  if (search.SaveTT)
    TTablePut(searchdata->ttable, board, static_cast<uint8_t>(depth), 0, searchdata->RootAlpha, searchdata->RootBeta, 0,
              searchdata->RootScore, searchstats->RootPV);
}

void PrintXboardLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                     searchstats_t *searchstats, const lineview_t *line, int c) {
  if (!searchparams->post) return;
  searchstats->ElapsedTime = Elapsed(searchdata);
  int score = line->score;
  // A ponder search looks at the position with the opponent to move.
  if (searchparams->ponder) score = -score;
  // A GUI shows a mate when the score says so in its protocol's terms.
  if (!Protocol.console) score = ScoreToXboard(score);
  char san[SAN_SIZE];
  MoveToSAN(board, line->move, san);
  char text[OUTPUT_MAX + 1];
  int n = snprintf(text, sizeof text, "%d %d %d %" PRIu64 " ", line->depth, score,
                   static_cast<int>(100.0f * searchstats->ElapsedTime), Nodes(searchstats));
  const char *open = searchparams->ponder ? " (" : " ";
  const char *close = searchparams->ponder ? ")" : "";
  if (c == SHOW_FAIL_LOW || c == SHOW_FAIL_HIGH) {
    snprintf(text + n, sizeof text - n, "%s%s%s%s\n", open, san, c == SHOW_FAIL_LOW ? "?" : "!", close);
    Output("%s", text);
    return;
  }
  char pv[MOVESEQ_TEXT_SIZE];
  MoveSeqToSAN(board, line->pv, pv, sizeof pv);
  const char *rest = strchr(pv, ' ');
  snprintf(text + n, sizeof text - n, "%s%s%s%s\n", open, san, close, rest ? rest : "");
  Output("%s", text);
}

// index: the line's number among several lines, 0 for a search of one line
// (whose lines carry no number).
void PrintUciLine(board_t *board, searchdata_t *searchdata, searchstats_t *searchstats, const lineview_t *line,
                  int index, int c) {
  uint64_t nodes = Nodes(searchstats);
  searchstats->ElapsedTime = Elapsed(searchdata);
  float elapsed = searchstats->ElapsedTime;
  // No measurable time yet: no rate to report.
  uint64_t nps = elapsed > 0 ? static_cast<uint64_t>(static_cast<double>(nodes) / elapsed) : 0;
  char text[20];
  ScoreToUci(line->score, text);
  char wdl[40] = "";
  if (search.ShowWDL) {
    const wdl_t chances = WdlFromScore(&WdlModel, WdlBucket(WdlMaterial(board)), line->score);
    snprintf(wdl, sizeof wdl, " wdl %d %d %d", chances.win, chances.draw, chances.loss);
  }
  int time = static_cast<int>(1000.0f * elapsed);
  char number[24] = "";
  if (index > 0) snprintf(number, sizeof number, " multipv %d", index);
  const int hashfull = TTableHashfull(&TTable);
  if (c == SHOW_FAIL_LOW || c == SHOW_FAIL_HIGH) {
    char lan[LAN_SIZE];
    MoveToLAN(board, line->pv->gencnt > 0 ? line->pv->moves[0] : line->move, lan);
    Output("info depth %d seldepth %d%s time %d nodes %" PRIu64 " nps %" PRIu64 " hashfull %d tbhits %" PRIu64
           " score %s %s%s pv %s\n",
           line->depth, line->seldepth, number, time, nodes, nps, hashfull, TbHits(), text,
           c == SHOW_FAIL_LOW ? "upperbound" : "lowerbound", wdl, lan);
    return;
  }
  char pv[MOVESEQ_TEXT_SIZE];
  MoveSeqToLAN(board, line->pv, pv, sizeof pv);
  Output("info depth %d seldepth %d%s time %d nodes %" PRIu64 " nps %" PRIu64 " hashfull %d tbhits %" PRIu64
         " score %s%s pv %s\n",
         line->depth, line->seldepth, number, time, nodes, nps, hashfull, TbHits(), text, wdl, pv);
}

void PrintLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats,
               const lineview_t *line, int index, int c) {
  // Only the main thread speaks.
  if (searchdata->helper != nullptr) return;
  if (searchparams->protocol == 0)
    PrintUciLine(board, searchdata, searchstats, line, index, c);
  else
    PrintXboardLine(board, searchparams, searchdata, searchstats, line, c);
}

// The last lines of a search for several lines. The first is the answer, as
// the search left it; below it the other lines, those of the unfinished
// iteration before those of the last complete one, none twice.
void ShowFinalLines(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                    searchstats_t *searchstats, multipv_t *multipv) {
  lineview_t best = {searchstats->RootPV, searchstats->RootPVScore, searchdata->RootDepth, searchdata->seldepth,
                     &searchstats->RootPVSeq};
  // After a complete iteration the answer is its first line, shown as it was found.
  const rootline_t *first = &multipv->done[0];
  if (multipv->worked == 0 && first->depth == searchdata->RootDepth && first->move == best.move &&
      first->score == best.score)
    best = {first->move, first->score, first->depth, first->seldepth, &first->pv};
  PrintLine(board, searchparams, searchdata, searchstats, &best, LineNumber(multipv, 0), SHOW_FINAL);
  int shown[MULTIPV_MAX];
  int n = 0;
  shown[n++] = best.move;
  SortLines(multipv->work + 1, multipv->worked > 1 ? multipv->worked - 1 : 0);
  const rootline_t *candidates[2 * MULTIPV_MAX];
  int m = 0;
  for (int k = 1; k < multipv->worked; k++) candidates[m++] = &multipv->work[k];
  for (int k = 0; k < multipv->count; k++) candidates[m++] = &multipv->done[k];
  for (int k = 0; k < m && n < multipv->shown; k++) {
    const rootline_t *line = candidates[k];
    if (line->move == 0) continue;
    bool twice = false;
    for (int j = 0; j < n; j++) twice = twice || (shown[j] & MOVEMASK) == (line->move & MOVEMASK);
    if (twice) continue;
    ShowRootLine(board, searchparams, searchdata, searchstats, line, LineNumber(multipv, n), SHOW_FINAL);
    shown[n++] = line->move;
  }
}

}  // namespace

void ShowLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
              searchstats_t *searchstats, int c) {
  int score = c == SHOW_FINAL ? searchstats->RootPVScore : searchdata->RootScore;
  const lineview_t line = {searchstats->RootPV, score, searchdata->RootDepth, searchdata->seldepth,
                           &searchstats->RootPVSeq};
  PrintLine(board, searchparams, searchdata, searchstats, &line, 0, c);
}

void ShowLineUci(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                 searchstats_t *searchstats, int c) {
  (void)searchparams;
  int score = c == SHOW_FINAL ? searchstats->RootPVScore : searchdata->RootScore;
  const lineview_t line = {searchstats->RootPV, score, searchdata->RootDepth, searchdata->seldepth,
                           &searchstats->RootPVSeq};
  PrintUciLine(board, searchdata, searchstats, &line, 0, c);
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
