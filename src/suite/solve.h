#pragma once
// Test-suite solving: every record of an EPD file is searched from scratch
// and the engine's move is checked against the record's best moves ("bm"),
// and for STS suites scored by the points its "c0" comment gives each move.
#include <cstdint>

#include "search/searchparams.h"

// Totals of one suite run.
struct solveresult_t {
  int correct;        // records whose best move the engine played
  int total;          // records searched
  int64_t score;      // STS points earned
  int64_t max;        // STS points available
  uint64_t nodes;     // search and quiescence nodes over every record
};

// Fixed time per position when the parameters give none, seconds.
inline constexpr float SOLVE_DEFAULT_ST = 10.0f;

// Runs the suite in file under the given limits, printing each record, the
// move played and the running counts, and the node total at the end. An
// unreadable file prints only the node total. The command line that started
// the run is released before the first search; the run stops between records
// once QUIT is set or another line waits (that line is left for the command
// loop). result, when not null, receives the totals.
void Solve(const char *file, searchparams_t *searchparams, solveresult_t *result = nullptr);
// The same for an STS suite: also prints the running sums of points and of
// the records' maxima.
void SolveSTS(const char *file, searchparams_t *searchparams, solveresult_t *result = nullptr);
