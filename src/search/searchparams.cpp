#include "search/searchparams.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <csetjmp>

#include "eval/score.h"
#include "search/searchdata.h"
#include "search/searchstats.h"
#include "search/helperlink.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"

namespace {

// "No time limit in practice" for a pure depth or node limit.
constexpr float UNLIMITED_ST = 100000.0f;
constexpr float UNLIMITED_TIME = 99999.5f;

float Elapsed(const searchdata_t *searchdata) { return static_cast<float>(TimerElapsed(&searchdata->timer)); }

// A root pass that failed low or high is being searched again.
bool ReSearching(const searchdata_t *searchdata) { return searchdata->RootState == 1 || searchdata->RootState == 2; }

// A helper's look at its stop flag in place of the clock (a helper has none):
// it publishes its node count and abandons its search once told to stop.
void HelperPoll(searchdata_t *searchdata, searchstats_t *searchstats) {
  helperlink_t *link = searchdata->helper;
  const uint64_t own = searchstats->NodeCnt + searchstats->QuiesCnt;
  const uint64_t fresh = own - link->nodes.load(std::memory_order_relaxed);
  link->nodes.store(own, std::memory_order_relaxed);
  const uint64_t helpers = SmpNodes.helpers.fetch_add(fresh, std::memory_order_relaxed) + fresh;
  if (link->stop.load(std::memory_order_relaxed)) SearchAbandon(searchdata);
  // The search's node limit is reached: the main thread stops the search at
  // its next node, and this thread adds nothing meanwhile.
  const uint64_t limit = SmpNodes.limit.load(std::memory_order_relaxed);
  if (limit != 0 && helpers + SmpNodes.main.load(std::memory_order_relaxed) >= limit) SearchAbandon(searchdata);
}

}  // namespace

float MoveOverheadSeconds() {
  int ms = search.MoveOverhead > 0 ? search.MoveOverhead : 0;
  return static_cast<float>(ms) / 1000.0f;
}

void SearchParamsCreate(searchparams_t *searchparams, protocol_t *protocol) {
  board_t board;
  BoardFromGame(&board, &protocol->game, -2);
  searchparams->protocol = 1;
  searchparams->TCinc = static_cast<float>(protocol->TCinc);
  searchparams->SearchDepth = protocol->SearchDepth;
  searchparams->timelimit = protocol->TimeLimit[board.side];
  searchparams->ST = static_cast<float>(protocol->ST);
  searchparams->NPS = protocol->NPS;
  searchparams->SearchTime = searchparams->maxtime = 0.0f;
  searchparams->infinite = searchparams->ponder = searchparams->pondering = 0;
  searchparams->nodes = 0;
  searchparams->post = ProtocolFlag(protocol, POST);
  if (protocol->TCMove == 0)
    searchparams->movestogo = 0;
  else
    searchparams->movestogo = (protocol->NextPeriod - board.GameCnt + 1) / 2;
  // A period already run out (a set-up past it) leaves at least this move to play.
  if (protocol->TCMove != 0 && searchparams->movestogo < 1) searchparams->movestogo = 1;
  MoveListInit(&searchparams->movelist);
  searchparams->listen = 1;
  searchparams->mate = 0;
  searchparams->suite = 0;
}

void SearchParamsCreateGo(searchparams_t *searchparams, const board_t *board, const ucigo_t *go,
                          const movelist_t *movelist) {
  searchparams->protocol = 0;
  searchparams->movestogo = go->movestogo > 0 ? go->movestogo : 0;
  int white = board->side == 0;
  // Milliseconds to seconds in floating point: 500 ms is half a second, not 0.
  searchparams->timelimit = static_cast<float>(white ? go->wtime : go->btime) / 1000.0f;
  searchparams->TCinc = static_cast<float>(white ? go->winc : go->binc) / 1000.0f;
  if (searchparams->TCinc < 0) searchparams->TCinc = 0;
  searchparams->ST = go->movetime > 0 ? static_cast<float>(go->movetime) / 1000.0f : 0.0f;
  searchparams->SearchDepth = go->depth > 0 ? go->depth : 0;
  searchparams->infinite = go->infinite != 0;
  searchparams->nodes = go->nodes;
  searchparams->ponder = go->ponder != 0;
  if (searchparams->ponder) searchparams->infinite = 1;
  searchparams->pondering = SearchOptions.Ponder;
  searchparams->NPS = 0;
  searchparams->post = 0;
  searchparams->SearchTime = searchparams->maxtime = 0.0f;
  if (movelist)
    MoveListCopy(&searchparams->movelist, movelist);
  else
    MoveListInit(&searchparams->movelist);
  searchparams->listen = 1;
  searchparams->mate = go->mate > 0 ? go->mate : 0;
  searchparams->suite = 0;
}

float ClockPlanned(float t) {
  if (t <= 0) return 0.0f;
  return t * (1.0f - std::exp(-t / LOW_CLOCK));
}

void IterateSetTime(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                    searchstats_t *searchstats) {
  searchstats->ElapsedTime = Elapsed(searchdata);
  bool limited = searchparams->SearchDepth > 0 || searchparams->nodes != 0 || searchparams->mate > 0;
  // A depth or node limit still answers to the clock when there is one.
  if (limited && searchparams->ST == 0 && searchparams->timelimit <= 0) {
    searchparams->ST = UNLIMITED_ST;
    searchparams->SearchTime = searchparams->maxtime = UNLIMITED_TIME;
  } else if (searchparams->ST != 0) {
    double st = searchparams->ST;
    double t = st > 5 ? st - 0.5 : st * 0.9;
    // The margin of a fixed time already leaves room for the usual lag; a
    // longer overhead comes off the time as well.
    double extra = (static_cast<double>(search.MoveOverhead) - MOVE_OVERHEAD_MS) / 1000.0;
    if (extra > 0) t = t > extra ? t - extra : 0.0;
    searchparams->SearchTime = searchparams->maxtime = static_cast<float>(t);
  } else {
    int moves = searchparams->movestogo;
    if (moves <= 0) moves = searchparams->TCinc == 0 ? search.SuddenDeathMoves : search.ProjectedMoves;
    if (moves <= 0) moves = 1;
    Log("GameCnt=%d Moves left=%d Time left=%f\n", board->GameCnt, moves,
        static_cast<double>(searchparams->timelimit));
    if (searchparams->pondering) {
      int credit = static_cast<int>(static_cast<float>(moves) * search.PonderCredit);
      Log("Applying ponder credit (%d moves)\n", credit);
      moves -= credit;
      if (moves < 1) moves = 1;
    }
    const float clock = searchparams->timelimit > 0 ? searchparams->timelimit : 0.0f;
    float timelimit = ClockPlanned(clock);
    float inc = searchparams->TCinc;
    float reserve = static_cast<float>(search.ReserveMoves);
    if (inc != 0) {
      float banked = timelimit - reserve * inc;
      // The increment arrives only after the move: on a short clock only the
      // planned share of it is spent, so that the clock grows back.
      const float spent_inc = clock > 0 ? inc * (timelimit / clock) : 0.0f;
      // Fewer seconds on the clock than the reserve of increments: the
      // formula would hand out less than nothing.
      if (banked > 0)
        searchparams->SearchTime = banked / static_cast<float>(moves) + spent_inc;
      else
        searchparams->SearchTime = timelimit / (static_cast<float>(moves) + reserve) + spent_inc;
    } else {
      float share = static_cast<float>(moves) + reserve;
      searchparams->SearchTime = share > 0 ? timelimit / share : 0.0f;
    }
    searchparams->maxtime = static_cast<float>(search.PanickTimeFactor) * searchparams->SearchTime;
    // The clock runs on while the move travels to the GUI: never plan to
    // use the time kept back for that.
    float usable = std::min(timelimit, clock - MoveOverheadSeconds());
    if (usable < 0) usable = 0;
    if (searchparams->maxtime > usable * search.FinalCutoff) {
      searchparams->maxtime = usable * search.FinalCutoff;
      Log("Reducing max. searchtime to %f.\n", static_cast<double>(searchparams->maxtime));
      if (searchparams->SearchTime > searchparams->maxtime) searchparams->SearchTime = searchparams->maxtime;
    }
  }
  Log("searchtime=%f maxtime=%f ElapsedTime=%f\n", static_cast<double>(searchparams->SearchTime),
      static_cast<double>(searchparams->maxtime), static_cast<double>(searchstats->ElapsedTime));
}

void SearchCheckTime(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats) {
  float elapsed = Elapsed(searchdata);
  searchstats->ElapsedTime = elapsed;
  // However little time there is, the first iteration is finished.
  if (!searchdata->iteration_done) return;
  if (elapsed >= searchparams->maxtime) {
    Log("Hard timeout.\n");
    SearchAbandon(searchdata);
  }
  if (ReSearching(searchdata)) return;
  if (elapsed >= searchparams->SearchTime && searchdata->RootScore > searchdata->RootAlpha) {
    Log("Soft timeout 1.\n");
    SearchAbandon(searchdata);
  }
  if (elapsed >= searchparams->SearchTime * 4.0f / 3.0f &&
      (searchdata->RootScore == NO_SCORE || searchdata->RootScore > searchdata->RootAlpha)) {
    Log("Soft timeout 2.\n");
    SearchAbandon(searchdata);
  }
}

void SearchClockLook(searchdata_t *searchdata, searchstats_t *searchstats) {
  // A node limit over several threads is watched more closely than the clock.
  if (SmpNodes.limit.load(std::memory_order_relaxed) != 0) {
    searchdata->clock_countdown = SMP_NODE_LIMIT_CHECK;
    if (searchdata->helper == nullptr)
      SmpNodes.main.store(searchstats->NodeCnt + searchstats->QuiesCnt, std::memory_order_relaxed);
  } else {
    searchdata->clock_countdown = CLOCK_CHECK_NODES;
  }
  searchparams_t *searchparams = searchdata->clock_params;
  if (searchparams != nullptr && !searchparams->infinite) SearchCheckTime(searchparams, searchdata, searchstats);
  // A helper thread has no clock: it looks whether the main thread has stopped.
  if (searchdata->helper != nullptr) HelperPoll(searchdata, searchstats);
  // Another thread has finished this iteration: searching on adds nothing.
  const smpshared_t *shared = searchdata->shared;
  if (shared != nullptr && shared->completed.load(std::memory_order_relaxed) >= searchdata->RootDepth)
    longjmp(searchdata->iteration, 1);
}

void SearchCheckNodes(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats) {
  // The helpers' nodes count too (none with one thread).
  if (searchparams->nodes != 0 && searchstats->NodeCnt + searchstats->QuiesCnt + SmpHelperNodes() >= searchparams->nodes &&
      searchdata->iteration_done) {
    Log("Node limit reached.\n");
    SearchAbandon(searchdata);
  }
}

void SearchAbandon(searchdata_t *searchdata) { longjmp(searchdata->rootpointer, 1); }

