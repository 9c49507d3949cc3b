// Start-up cost of the board tables: everything built once before the first
// position. The whole set-up should stay well under 30 ms.
#include <benchmark/benchmark.h>

#include "board/bitboard.h"
#include "board/magic.h"
#include "board/piece.h"

namespace {

void BM_BitBoardInit(benchmark::State &state) {
  for (auto _ : state) {
    BitBoardInit();
    benchmark::DoNotOptimize(bitboards.MoveArray[0][0]);
  }
  state.SetLabel("tables of square sets and bit-scan tables");
}
BENCHMARK(BM_BitBoardInit)->Unit(benchmark::kMillisecond);

// Filling the attack tables at run time, as the build-time generator does.
void BM_MagicPieceInit(benchmark::State &state) {
  BitBoardInit();
  for (auto _ : state) {
    MagicPieceInit(bishop);
    MagicPieceInit(rook);
    benchmark::DoNotOptimize(MagicRookTable[0][0]);
  }
  state.SetLabel("bishop and rook attack tables");
}
BENCHMARK(BM_MagicPieceInit)->Unit(benchmark::kMillisecond);

// All table set-up of the board done at start-up, in start-up order (the attack
// tables are built with the program; MagicInit only prints).
void BM_BoardTablesInit(benchmark::State &state) {
  for (auto _ : state) {
    BitBoardInit();
    MagicInit();
    benchmark::DoNotOptimize(MagicBishopTable[0][0]);
  }
}
BENCHMARK(BM_BoardTablesInit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
