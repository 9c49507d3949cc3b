// The benchmark's rate and the signature's node count: a positive rate, and a
// count that depends on nothing but the search.
#include "suite/bench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../app/startup_fixture.h"
#include "board/board.h"
#include "board/position.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "record/protocol.h"
#include "suite/sig.h"

namespace {

class BenchTest : public ShellTest {};

TEST_F(BenchTest, ShortBenchmarkGivesAPositiveRateAndPrintsNothing) {
  testing::internal::CaptureStdout();
  double nps = Bench(0.3f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(std::isfinite(nps));
  EXPECT_GT(nps, 0.0);
}

TEST_F(BenchTest, QuitEndsTheBenchmarkBeforeItsFirstSearch) {
  ProtocolSetFlag(&Protocol, QUIT);
  double nps = Bench(30.0f);
  ProtocolClearFlag(&Protocol, QUIT);
  // No node was searched; the rate is 0, not a division by zero.
  EXPECT_EQ(nps, 0.0);
}

TEST_F(BenchTest, SignatureIsTheSameWhateverRanBefore) {
  testing::internal::CaptureStdout();
  const uint64_t first = SigCompute(5);
  // A search of another position leaves the tables full of its entries.
  board_t board;
  ASSERT_EQ(BoardFromFen(&board, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 0),
            FEN_SUCCESS);
  searchparams_t sp;
  memset(&sp, 0, sizeof sp);
  sp.protocol = 1;
  sp.SearchDepth = 6;
  searchstats_t ss;
  Iterate(&board, &sp, &ss);
  const uint64_t second = SigCompute(5);
  const uint64_t deeper = SigCompute(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_GT(first, 0u);
  EXPECT_EQ(first, second);
  EXPECT_GT(deeper, first);
}

}  // namespace
