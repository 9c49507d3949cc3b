// Start-up cost of the evaluation tables: weights, piece-square tables and
// the material table are built once before the first position is set up.
#include <benchmark/benchmark.h>

#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pst.h"

namespace {

void BM_EvalInit(benchmark::State &state) {
  for (auto _ : state) {
    EvalInit(nullptr);
    benchmark::DoNotOptimize(evals);
  }
}
BENCHMARK(BM_EvalInit);

void BM_PSTInit(benchmark::State &state) {
  for (auto _ : state) {
    PSTInit(nullptr);
    benchmark::DoNotOptimize(Pst);
  }
}
BENCHMARK(BM_PSTInit);

void BM_MaterialInit(benchmark::State &state) {
  EvalInit(nullptr);
  for (auto _ : state) {
    MaterialInit();
    benchmark::DoNotOptimize(Material);
  }
  state.SetItemsProcessed(state.iterations() * MATERIAL_TABLE_SIZE);
}
BENCHMARK(BM_MaterialInit)->Unit(benchmark::kMillisecond);

// The whole evaluation part of start-up, in start-up order.
void BM_EvalTablesStartup(benchmark::State &state) {
  for (auto _ : state) {
    PSTInit(nullptr);
    EvalInit(nullptr);
    MaterialInit();
    benchmark::DoNotOptimize(Material);
  }
}
BENCHMARK(BM_EvalTablesStartup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
