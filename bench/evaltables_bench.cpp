// Start-up cost of the evaluation tables: weights, piece-square tables and
// the material table are built once before the first position is set up.
#include <benchmark/benchmark.h>

#include "eval/eval.h"
#include "board/material.h"
#include "eval/materialfill.h"
#include "board/pst.h"

namespace {

void BM_EvalInit(benchmark::State &state) {
  for (auto _ : state) {
    EvalInit();
    benchmark::DoNotOptimize(evals);
  }
}
BENCHMARK(BM_EvalInit);

void BM_PSTInit(benchmark::State &state) {
  for (auto _ : state) {
    PSTInit();
    benchmark::DoNotOptimize(Pst);
  }
}
BENCHMARK(BM_PSTInit);

// What computing the table costs (done at build time; start-up only sets the deltas).
void BM_MaterialFill(benchmark::State &state) {
  static material_slot_t table[MATERIAL_TABLE_SIZE];
  const material_weights_t weights = {{0, 100, 350, 350, 550, 1100, 0, 0}, 2, 4};
  for (auto _ : state) {
    MaterialFill(weights, table);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * MATERIAL_TABLE_SIZE);
}
BENCHMARK(BM_MaterialFill)->Unit(benchmark::kMillisecond);

// The whole evaluation part of start-up, in start-up order.
void BM_EvalTablesStartup(benchmark::State &state) {
  for (auto _ : state) {
    PSTInit();
    EvalInit();
    MaterialInit();
    benchmark::DoNotOptimize(Material);
  }
}
BENCHMARK(BM_EvalTablesStartup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
