// Searching with helper threads: they come and go with the "Threads" option,
// stop with the main thread and leave its results sound.
#include "search/smp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "iterate_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/moveseq.h"
#include "board/notation.h"
#include "search/helperlink.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "eval/etable.h"
#include "eval/score.h"
#include "eval/ptable.h"
#include "search/ttable.h"
#include "base/option.h"

namespace {

class SmpTest : public IterateFixture {
 protected:
  void TearDown() override {
    qelchess_set_option("Threads", "1");
    SmpSetThreads(1);
    IterateFixture::TearDown();
  }
  // Empties the tables that carry one search's results into the next.
  static void Clear() {
    TTableZero(&TTable);
    PTableZero(&PTable);
    ETableZero(&ETable);
  }
  void Run(const char *threads) {
    qelchess_set_option("Threads", threads);
    IterateFixture::Run();
    // Nothing runs on after the search has answered.
    EXPECT_FALSE(SmpRunning());
    EXPECT_EQ(SmpHelperNodes(), 0u);
  }
};

TEST_F(SmpTest, HelpersFollowTheOptionBetweenSearches) {
  SetFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9");
  sp_.SearchDepth = 3;
  struct case_t {
    const char *threads;
    int helpers;
  } cases[] = {{"4", 3}, {"2", 1}, {"1", 0}, {"3", 2}, {"128", 127}, {"1", 0}};
  for (const case_t &c : cases) {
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
  struct case_t {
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
  for (const case_t &c : cases) {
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

// The answer of a search on several threads is a complete iteration of one
// of them, at least as deep as asked, whichever thread finished it.
TEST_F(SmpTest, AnswerIsACompleteIterationOfTheDepthAsked) {
  const char *fens[] = {
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9",
      "r2qr1k1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/2KR3R w - - 4 13",
      "8/8/1p1k4/p1p1p3/P1P1P3/1P1K4/8/8 w - - 0 1",
  };
  for (const char *threads : {"2", "4"}) {
    for (const char *fen : fens) {
      SCOPED_TRACE(std::string(threads) + " threads: " + fen);
      SetFen(fen);
      Clear();
      sp_.SearchDepth = 10;
      Run(threads);
      ASSERT_NE(ss_.RootPV, 0);
      EXPECT_GE(ss_.RootPVDepth, 10);
      ASSERT_GE(ss_.RootPVSeq.gencnt, 1);
      EXPECT_EQ(ss_.RootPVSeq.moves[0] & MOVEMASK, ss_.RootPV & MOVEMASK);
      EXPECT_EQ(MoveSeqValidate(&board_, &ss_.RootPVSeq), 1);
      EXPECT_LT(ss_.RootPVScore < 0 ? -ss_.RootPVScore : ss_.RootPVScore, INFINITE_SCORE);
    }
  }
}

// The record through which the threads of one search share their iterations.
TEST(SmpSharedTest, ThreadsSpreadOverTheNextDepths) {
  smpshared_t shared;
  SmpSharedReset(&shared, 4);
  // Four threads: at most half of them on one depth, except the main thread,
  // which always takes the next one.
  struct step_t {
    int own;
    bool helper;
    int depth;
  } steps[] = {{0, false, 1}, {0, true, 1}, {0, true, 2}, {0, true, 2}, {0, true, 3}, {0, false, 1}};
  for (const step_t &step : steps) EXPECT_EQ(SmpEnterDepth(&shared, step.own, step.helper, 150), step.depth);
  SmpLeaveDepth(&shared, 1);
  SmpLeaveDepth(&shared, 1);
  SmpLeaveDepth(&shared, 1);
  // A finished depth 1: nobody searches it again; a helper skips the crowded 2.
  moveseq_t none;
  MoveSeqInit(&none);
  SmpPublish(&shared, 1, 11, 20, 5, &none);
  EXPECT_EQ(shared.completed.load(), 1);
  EXPECT_EQ(SmpEnterDepth(&shared, 0, true, 150), 3);
  EXPECT_EQ(SmpEnterDepth(&shared, 0, false, 150), 2);
  // Never beyond the limit, however crowded.
  EXPECT_EQ(SmpEnterDepth(&shared, 149, true, 150), 150);
  EXPECT_EQ(SmpEnterDepth(&shared, 149, true, 150), 150);
  EXPECT_EQ(SmpEnterDepth(&shared, 150, true, 150), 150);

  // Two threads: the helper searches one depth beyond the main thread.
  SmpSharedReset(&shared, 2);
  EXPECT_EQ(SmpEnterDepth(&shared, 4, false, 150), 5);
  EXPECT_EQ(SmpEnterDepth(&shared, 4, true, 150), 6);
}

TEST(SmpSharedTest, TheDeepestFinishedIterationIsKept) {
  smpshared_t shared;
  SmpSharedReset(&shared, 3);
  int move = 0, score = 0, seldepth = 0, taken = 0;
  moveseq_t pv, got;
  MoveSeqInit(&pv);
  pv.moves[0] = 1234;
  pv.moves[1] = 5678;
  pv.gencnt = 2;
  EXPECT_FALSE(SmpTake(&shared, 1, &move, &score, &seldepth, &got, &taken));
  SmpPublish(&shared, 7, 1234, -35, 19, &pv);
  // A shallower iteration finished later changes nothing.
  moveseq_t other = pv;
  other.moves[0] = 99;
  SmpPublish(&shared, 6, 99, 400, 30, &other);
  SmpPublish(&shared, 7, 99, 400, 30, &other);
  EXPECT_EQ(shared.completed.load(), 7);
  EXPECT_FALSE(SmpTake(&shared, 8, &move, &score, &seldepth, &got, &taken));
  ASSERT_TRUE(SmpTake(&shared, 7, &move, &score, &seldepth, &got, &taken));
  EXPECT_EQ(taken, 7);
  EXPECT_EQ(move, 1234);
  EXPECT_EQ(score, -35);
  EXPECT_EQ(seldepth, 19);
  ASSERT_EQ(got.gencnt, 2);
  EXPECT_EQ(got.moves[1], 5678);
  ASSERT_TRUE(SmpTake(&shared, 3, &move, &score, &seldepth, &got, &taken));
  EXPECT_EQ(taken, 7);
  // A new search starts from nothing.
  SmpSharedReset(&shared, 3);
  EXPECT_EQ(shared.completed.load(), 0);
  EXPECT_FALSE(SmpTake(&shared, 1, &move, &score, &seldepth, &got, &taken));
}

}  // namespace
