/*
 * Runs move generation and evaluation over a file of test positions, either timing many
 * repetitions or printing the result for each position. TestRun picks a test by name; the speed
 * tests hand a lambda to TimePositions and the move listings hand a generator to ListPositions,
 * while TestEval walks the file itself. Each run opens its own iterator and reads until
 * EPDIterNext returns 0, which also closes the file.
 */
#include "suite/test.h"

#include <cinttypes>
#include <cstdint>

#include "board/board.h"
#include "board/genmove.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/score.h"
#include "search/searchdata.h"
#include "search/searchstats.h"
#include "base/input.h"
#include "base/log.h"
#include "base/timer.h"
#include "suite/epd.h"

namespace {

constexpr const char *TEST_FILE = "wac.epd";
constexpr int MOVE_GEN_REPS = 2000000;
constexpr int CAPTURE_GEN_REPS = 200000;
constexpr int EVAL_REPS = 30000;

// Opens the test positions; false (and an iterator with no file) without them.
bool OpenPositions(epd_iter_t *it) {
  EPDIterInit(it);
  // Callers ignore the result: a failed open leaves fp null, so their first EPDIterNext returns 0
  // and the loop body never runs.
  return EPDIterStart(it, TEST_FILE) != 0;
}

// Times body() over every position; returns the total count it reports and
// leaves the running time in *et.
template <class Body>
uint64_t TimePositions(double *et, Body body) {
  epd_iter_t it;
  OpenPositions(&it);
  uint64_t count = 0;
  *et = 0.0;
  epd_t epd;
  while (EPDIterNext(&it, &epd)) {
    timer__t timer;
    // The clock covers only body(), not reading or parsing the record. *et keeps the sum, so
    // bodies of 2 s and 3 s print 2 and then 5.
    TimerStart(&timer);
    count += body(&epd.board);
    *et += TimerElapsed(&timer);
    Output("Time = %f\n", *et);
  }
  return count;
}

// Prints the moves bare: the generators leave the scores unset.
void ShowMoves(const board_t *board, movelist_t *movelist) {
  for (int i = 0; i < movelist->gencnt; i++) movelist->moves[i].score = MOVELIST_NO_SCORE;
  MoveListShow(board, movelist);
}

// Shows every test position with the moves gen() lists for it, and the
// running count of moves after each.
template <class Gen>
void ListPositions(Gen gen) {
  epd_iter_t it;
  OpenPositions(&it);
  uint64_t count = 0;
  epd_t epd;
  while (EPDIterNext(&it, &epd)) {
    BoardShow(&epd.board);
    movelist_t movelist;
    gen(&epd.board, &movelist);
    ShowMoves(&epd.board, &movelist);
    // The total runs across positions: lists of 20 and 35 moves print 20 and then 55.
    count += static_cast<uint64_t>(movelist.gencnt);
    Output("No. of moves generated = %" PRIu64 "\n\n", count);
  }
}

// The full-window score of the position with fresh search data.
int FullEval(const board_t *board, searchstats_t *searchstats) {
  searchdata_t searchdata;
  SearchDataInit(&searchdata);
  SearchDataResetMargins(&searchdata);
  evaldata_t evaldata;
  return Evaluate(board, &searchdata, searchstats, &evaldata, -INFINITE_SCORE, INFINITE_SCORE);
}

}  // namespace

void TestMoveGenSpeed(void) {
  double et = 0.0;
  uint64_t count = TimePositions(&et, [](const board_t *board) {
    movelist_t movelist;
    uint64_t n = 0;
    for (int i = 0; i < MOVE_GEN_REPS; i++) {
      GenMoves(board, &movelist);
      // The sum needs 64 bits: a position with 30 moves adds 60000000, so 72 such positions would
      // already overflow 32 bits.
      n += static_cast<uint64_t>(movelist.gencnt);
    }
    return n;
  });
  Output("No. of moves generated = %" PRIu64 "\n", count);
  Output("Time taken = %f secs\n", et);
  // When no position was read, et is still 0 and the division is skipped.
  if (et > 0) Output("Rate = %f moves/sec.\n", static_cast<double>(count) / et);
}

void TestCaptureGenSpeed(void) {
  double et = 0.0;
  uint64_t count = TimePositions(&et, [](const board_t *board) {
    movelist_t movelist;
    uint64_t n = 0;
    for (int i = 0; i < CAPTURE_GEN_REPS; i++) {
      GenPseudoCaptures(board, &movelist);
      n += static_cast<uint64_t>(movelist.gencnt);
    }
    return n;
  });
  Output("No. of moves generated = %" PRIu64 "\n", count);
  Output("Time taken = %f\n", et);
  if (et > 0) Output("Rate = %f\n", static_cast<double>(count) / et);
}

void TestEvalSpeed(void) {
  searchstats_t searchstats;
  SearchStatsInit(&searchstats);
  double et = 0.0;
  // The count TimePositions returns is dropped. One searchstats record, captured by reference,
  // serves every position, and its EvalCnt is the total reported below.
  TimePositions(&et, [&searchstats](const board_t *board) {
    searchdata_t searchdata;
    SearchDataInit(&searchdata);
    evaldata_t evaldata;
    // The evaluation cache would answer every call after the first: skip it,
    // so that each call computes the whole evaluation.
    for (int i = 0; i < EVAL_REPS; i++) {
      // Each repetition starts from reset margins, whatever the previous one left in searchdata.
      SearchDataResetMargins(&searchdata);
      EvaluateFresh(board, &searchdata, &searchstats, &evaldata, -INFINITE_SCORE, INFINITE_SCORE);
    }
    return uint64_t{0};
  });
  Output("No. of positions evaluated = %" PRIu64 "\n", searchstats.EvalCnt);
  Output("Time taken = %f\n", et);
  if (et > 0) Output("Rate = %f\n", static_cast<double>(searchstats.EvalCnt) / et);
}

void TestMoveList(void) {
  ListPositions([](const board_t *board, movelist_t *movelist) { GenMoves(board, movelist); });
}

void TestCaptureList(void) {
  ListPositions([](const board_t *board, movelist_t *movelist) {
    GenPseudoCaptures(board, movelist);
    // The generator is only pseudo-legal, so the list is filtered before ListPositions counts and
    // prints it. TestCaptureGenSpeed has no such step, so its counts can be higher for the same
    // position.
    MoveListFilter(board, movelist);
  });
}

void TestEval(void) {
  epd_iter_t it;
  OpenPositions(&it);
  epd_t epd;
  while (EPDIterNext(&it, &epd)) {
    BoardShow(&epd.board);
    searchstats_t searchstats;
    SearchStatsInit(&searchstats);
    int score = FullEval(&epd.board, &searchstats);
    Output(epd.board.side == 0 ? "W : " : "B : ");
    Output("score = %d\n\n", score);
  }
}

int TestRun(const char *name) {
  if (tokeneq(name, "movelist"))
    TestMoveList();
  else if (tokeneq(name, "capture"))
    TestCaptureList();
  else if (tokeneq(name, "movegenspeed"))
    TestMoveGenSpeed();
  else if (tokeneq(name, "capturespeed"))
    TestCaptureGenSpeed();
  else if (tokeneq(name, "eval"))
    TestEval();
  else if (tokeneq(name, "evalspeed"))
    TestEvalSpeed();
  else
    return 0;
  // Means that the name matched a test, not that any position was read.
  return 1;
}
