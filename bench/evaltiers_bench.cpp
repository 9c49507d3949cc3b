// Which part of the evaluation answers the calls of a real search: fixed-depth
// searches of a few positions (opening, middlegames, an ending), with the share
// of all evaluation calls that each stage settled:
//   before  - the evaluation cache, or the material alone for a null window in the mate range
//   endgame - an endgame scorer's exact score or the lone-king rule
//   tier1   - the material estimate's lazy return
//   tier2   - the cheap terms' lazy return
//   tier3   - the full evaluation
// The shares are percentages of "calls"; the depth is the benchmark's argument.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "eval/etable.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/ttable.h"
#include "app/init.h"

namespace {

constexpr const char *FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 0 11",
    "r1bq1rk1/4bppp/p2ppn2/1p4B1/3QP2P/2N2P2/PPP3P1/2KR1B1R w - b6 0 12",
    "2r3k1/5pp1/p3p2p/1p1pP3/3P4/P3RP2/1P4PP/6K1 w - - 0 30",
    "8/5pk1/6p1/3P4/5P2/6PK/8/8 w - - 0 50",
};

struct tally_t {
  uint64_t calls = 0, computed = 0, tier1 = 0, tier2 = 0, tier3 = 0;
};

// Searches every position to depth from empty tables and adds up what the
// evaluation counted.
void SearchAll(int depth, tally_t *tally) {
  for (const char *fen : FENS) {
    board_t board;
    if (BoardFromFen(&board, fen, 0) != FEN_SUCCESS) continue;
    TTableZero(&TTable);
    ETableZero(&ETable);
    searchparams_t params;
    memset(&params, 0, sizeof params);
    params.protocol = 1;
    params.SearchDepth = depth;
    searchstats_t stats;
    SearchStatsInit(&stats);
    // Every call of the evaluation looks at its cache exactly once.
    const uint64_t lookups = ETable.TotalEvalHashCnt;
    Iterate(&board, &params, &stats);
    tally->calls += ETable.TotalEvalHashCnt - lookups;
    tally->computed += stats.EvalCnt;
    tally->tier1 += stats.EvalMatCnt;
    tally->tier2 += stats.EvalLazyCnt;
    tally->tier3 += stats.EvalFullCnt;
  }
}

double Share(uint64_t part, uint64_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void BM_EvalTiersInSearch(benchmark::State &state) {
  static bool initialised = false;
  if (!initialised) {
    Initialize(0, 0);
    initialised = true;
  }
  tally_t tally;
  for (auto _ : state) SearchAll(static_cast<int>(state.range(0)), &tally);
  const uint64_t answered = tally.tier1 + tally.tier2 + tally.tier3;
  state.counters["calls"] = static_cast<double>(tally.calls) / static_cast<double>(state.iterations());
  state.counters["before%"] = Share(tally.calls - tally.computed, tally.calls);
  state.counters["endgame%"] = Share(tally.computed - answered, tally.calls);
  state.counters["tier1%"] = Share(tally.tier1, tally.calls);
  state.counters["tier2%"] = Share(tally.tier2, tally.calls);
  state.counters["tier3%"] = Share(tally.tier3, tally.calls);
}
BENCHMARK(BM_EvalTiersInSearch)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
