// Searching with helper threads: they come and go with the "Threads" option,
// stop with the main thread and leave its results sound.
#include "search/smp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../shell/shell_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/moveseq.h"
#include "board/notation.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "eval/etable.h"
#include "eval/ptable.h"
#include "search/ttable.h"
#include "shell/option.h"

namespace {

class SmpTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TTableZero(&TTable);
    memset(&sp_, 0, sizeof sp_);
    sp_.protocol = 1;
    MoveListInit(&sp_.movelist);
  }
  void TearDown() override {
    OptionSet(&Option, "Threads", "1");
    SmpSetThreads(1);
    ShellTest::TearDown();
  }
  // Empties the tables that carry one search's results into the next.
  static void Clear() {
    TTableZero(&TTable);
    PTableZero(&PTable);
    ETableZero(&ETable);
  }
  void SetFen(const char *fen) { ASSERT_EQ(BoardFromFen(&board_, fen, 0), FEN_SUCCESS) << fen; }
  int Move(const char *text) {
    int move = 0;
    MoveFromString(&board_, &move, text);
    EXPECT_NE(move, 0) << text;
    return move;
  }
  void Run(const char *threads) {
    ASSERT_EQ(OptionSet(&Option, "Threads", threads), 1);
    board_t before;
    BoardCopy(&before, &board_);
    testing::internal::CaptureStdout();
    Iterate(&board_, &sp_, &ss_);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(BoardIsEqual(&before, &board_), 0);
    // Nothing runs on after the search has answered.
    EXPECT_FALSE(SmpRunning());
    EXPECT_EQ(SmpHelperNodes(), 0u);
  }
  searchparams_t sp_;
  searchstats_t ss_;
  board_t board_;
};

TEST_F(SmpTest, HelpersFollowTheOptionBetweenSearches) {
  SetFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9");
  sp_.SearchDepth = 3;
  struct Case {
    const char *threads;
    int helpers;
  } cases[] = {{"4", 3}, {"2", 1}, {"1", 0}, {"3", 2}, {"128", 127}, {"1", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.threads);
    Run(c.threads);
    EXPECT_EQ(SmpHelpers(), c.helpers);
    EXPECT_NE(ss_.RootPV, 0);
  }
  // Out-of-range requests are clamped.
  SmpSetThreads(0);
  EXPECT_EQ(SmpHelpers(), 0);
  SmpSetThreads(100000);
  EXPECT_EQ(SmpHelpers(), MAX_SEARCH_THREADS - 1);
}

// Whatever ends the main thread's search (a depth limit, a node limit, the
// clock, a forced reply), the helpers stop with it and the answer is the
// main thread's sound result.
TEST_F(SmpTest, EveryWayOfEndingStopsTheHelpers) {
  struct Case {
    const char *fen, *best;
    int depth;
    uint64_t nodes;
    float st;
    int score;  // 0: not checked
  } cases[] = {
      // Mate in two (WAC.001) under a depth limit.
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6", 6, 0, 0, 9997},
      // A node limit in a middlegame.
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9", nullptr, 0, 20000, 0, 0},
      // Fixed time per move.
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9", nullptr, 0, 0, 0.2f, 0},
      // A single legal reply (the king must step out of check).
      {"7k/8/8/8/8/8/6q1/7K w - - 0 1", "Kxg2", 4, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fen);
    SetFen(c.fen);
    memset(&sp_, 0, sizeof sp_);
    sp_.protocol = 1;
    MoveListInit(&sp_.movelist);
    sp_.SearchDepth = c.depth;
    sp_.nodes = c.nodes;
    sp_.ST = c.st;
    Run("4");
    ASSERT_NE(ss_.RootPV, 0);
    EXPECT_EQ(MoveSeqValidate(&board_, &ss_.RootPVSeq), 1);
    if (c.best) {
      EXPECT_EQ(ss_.RootPV & MOVEMASK, Move(c.best) & MOVEMASK);
    }
    if (c.score) {
      EXPECT_EQ(ss_.RootPVScore, c.score);
    }
  }
}

// With one thread the search is the plain one: the same nodes and result as
// before any helper existed, also after helpers have come and gone.
TEST_F(SmpTest, OneThreadAfterSeveralSearchesAsBefore) {
  SetFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9");
  sp_.SearchDepth = 7;
  Clear();
  Run("1");
  const uint64_t nodes = ss_.NodeCnt + ss_.QuiesCnt;
  const int best = ss_.RootPV;
  Run("4");
  Clear();
  Run("1");
  EXPECT_EQ(ss_.NodeCnt + ss_.QuiesCnt, nodes);
  EXPECT_EQ(ss_.RootPV, best);
}

}  // namespace
