// Evaluation speed over the WAC positions: the full evaluation with a full
// window (the cache is not consulted, so every call computes every term), and
// the same calls answered by the evaluation cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/position.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/ptable.h"
#include "search/searchdata.h"
#include "search/searchstats.h"

namespace {

// The test positions: $QEL_TEST_DATA, else the copy in the source tree.
std::string TestData() {
  const char *env = getenv("QEL_TEST_DATA");
  return env ? env : QEL_TEST_DATA;
}

const std::vector<board_t> &Positions() {
  static std::vector<board_t> positions = [] {
    EngineTablesInit();
    EvalCachesInit();
    std::vector<board_t> out;
    std::ifstream in(TestData() + "/wac.epd");
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      board_t b;
      if (!line.empty() && BoardFromFen(&b, line.c_str(), 0) == FEN_SUCCESS) out.push_back(b);
    }
    return out;
  }();
  return positions;
}

template <bool USE_CACHE>
void EvaluateAll(benchmark::State &state) {
  const std::vector<board_t> &positions = Positions();
  if (positions.empty()) {
    state.SkipWithError("wac.epd not found");
    return;
  }
  static searchdata_t searchdata;
  searchdata.etable = &ETable;
  searchdata.ptable = &PTable;
  searchstats_t searchstats;
  memset(&searchstats, 0, sizeof searchstats);
  evaldata_t evaldata;
  for (auto _ : state) {
    for (const board_t &b : positions) {
      SearchDataResetMargins(&searchdata);
      const int v = USE_CACHE ? Evaluate(&b, &searchdata, &searchstats, &evaldata, -99999, 99999)
                              : EvaluateFresh(&b, &searchdata, &searchstats, &evaldata, -99999, 99999);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(positions.size()));
  state.counters["positions"] = static_cast<double>(positions.size());
}

// Evaluations per second of the full evaluation (the pawn table still helps).
void BM_EvaluateFullWindow(benchmark::State &state) { EvaluateAll<false>(state); }
BENCHMARK(BM_EvaluateFullWindow);

// The same calls once the evaluation cache holds every position.
void BM_EvaluateCached(benchmark::State &state) { EvaluateAll<true>(state); }
BENCHMARK(BM_EvaluateCached);

}  // namespace

BENCHMARK_MAIN();
