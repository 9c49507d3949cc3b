#include "suite/solve.h"

#include <cinttypes>
#include <string>

#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "eval/etable.h"
#include "eval/ptable.h"
#include "search/iterate.h"
#include "search/searchinput.h"
#include "search/searchstats.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"
#include "suite/epd.h"

namespace {

// Points an STS record gives for move: the sum over its c0 entries that are
// the move; *max receives the record's best score (at least 0).
int64_t StsPoints(const movelist_t *scored, int move, int64_t *max) {
  int64_t best = 0, points = 0;
  for (int i = 0; i < scored->gencnt; i++) {
    const leaf &entry = scored->moves[i];
    if (entry.score > best) best = entry.score;
    if (move != 0 && (entry.move & MOVEMASK) == (move & MOVEMASK)) points += entry.score;
  }
  *max = best;
  return points;
}

// A line other than the one that started the run ends it between records,
// unless it is one the run answers and goes on ("ping": a GUI asking whether
// the engine is alive).
bool SuiteInterrupted(searchparams_t *searchparams, searchstats_t *searchstats) {
  for (;;) {
    if (ProtocolFlag(&Protocol, QUIT)) return true;
    char *line = InputLook();
    if (line == nullptr) return false;
    InputTrim(line);
    search_input_t in{searchparams, nullptr, searchstats, line, true};
    if (!SearchInputAnswerBetween(&in)) return true;
  }
}

void RunSuite(const char *file, searchparams_t *searchparams, bool sts, solveresult_t *result) {
  solveresult_t totals{};
  // The name may live in the input mailbox, which the next line overwrites.
  const std::string name = file ? file : "";
  epd_iter_t it;
  EPDIterInit(&it);
  const bool opened = !name.empty() && EPDIterStart(&it, name.c_str());
  if (result) *result = totals;
  // The run takes a while: let the reader go on, so that "quit" or any other
  // line can end it. The search answers "." and "+" itself. (The caller counts
  // on the line being released, also when the run ends at once.)
  if (input_status.load() == 1) InputWakeup();
  // A node total of 0 would read as a suite that ran: a missing file says so instead.
  if (!opened) {
    Output("Error opening file %s\n", name.c_str());
    return;
  }
  if (searchparams->ST == 0) searchparams->ST = SOLVE_DEFAULT_ST;
  searchparams->suite = 1;

  epd_t epd;
  searchstats_t searchstats;
  while (!SuiteInterrupted(searchparams, &searchstats) && EPDIterNext(&it, &epd)) {
    TTableZero(&TTable);
    PTableZero(&PTable);
    ETableZero(&ETable);
    EPDShow(&epd);
    movelist_t scored;
    MoveListInit(&scored);
    if (sts) MoveListFromString(&epd.board, &scored, epd.c0);

    // Iterate adjusts the limits it is given: each record starts from the
    // caller's.
    searchparams_t params = *searchparams;
    board_t board = epd.board;
    SearchStatsInit(&searchstats);
    Iterate(&board, &params, &searchstats);
    totals.nodes += searchstats.NodeCnt + searchstats.QuiesCnt;

    const int move = searchstats.RootPV;
    const bool correct = move != 0 && MoveListContains(&epd.bm, move);
    totals.total++;
    if (correct) totals.correct++;
    char san[SAN_SIZE];
    MoveToSAN(&epd.board, move, san);
    Output("\nmove=%s ", san);
    Output(correct ? "(Correct)\n" : "(Incorrect)\n");
    Output("Correct=%d Total=%d\n", totals.correct, totals.total);
    if (sts) {
      int64_t max = 0;
      totals.score += StsPoints(&scored, move, &max);
      totals.max += max;
      Output("Total score=%" PRId64 " Max=%" PRId64 "\n", totals.score, totals.max);
    }
    Output("============================\n");
  }
  EPDIterClose(&it);
  Output("\nTotal nodes = %" PRIu64 "\n", totals.nodes);
  if (result) *result = totals;
}

}  // namespace

void Solve(const char *file, searchparams_t *searchparams, solveresult_t *result) {
  RunSuite(file, searchparams, false, result);
}

void SolveSTS(const char *file, searchparams_t *searchparams, solveresult_t *result) {
  RunSuite(file, searchparams, true, result);
}
