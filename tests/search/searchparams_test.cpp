// Time allocation, clock and node checks and the two constructors of the
// search limits.
#include "search/searchparams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "../app/startup_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "record/game.h"
#include "search/searchdata.h"
#include "search/searchstats.h"
#include "base/option.h"
#include "record/protocol.h"

namespace {

class SearchParamsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SearchInit(&SearchOptions);
    memset(&sp_, 0, sizeof sp_);
    memset(&sd_, 0, sizeof sd_);
    memset(&ss_, 0, sizeof ss_);
    TimerStart(&sd_.timer);
    ASSERT_EQ(BoardFromFen(&board_, GAME_START_FEN, 0), FEN_SUCCESS);
  }
  // An option change, then the snapshot a search takes when it starts.
  static void SetOption(const char *name, const char *value) {
    qelchess_set_option(name, value);
    SearchInit(&SearchOptions);
  }
  // Pretends the search started `seconds` ago.
  void Age(double seconds) {
    TimerStart(&sd_.timer);
    int64_t whole = static_cast<int64_t>(seconds);
    int32_t micro = static_cast<int32_t>((seconds - static_cast<double>(whole)) * 1e6);
    sd_.timer.tv_sec -= whole;
    sd_.timer.tv_usec -= micro;
    if (sd_.timer.tv_usec < 0) {
      sd_.timer.tv_usec += 1000000;
      sd_.timer.tv_sec -= 1;
    }
  }
  // True when the check abandoned the search.
  template <class Check>
  bool Abandons(Check check) {
    if (setjmp(sd_.rootpointer) == 0) {
      check();
      return false;
    }
    return true;
  }
  searchparams_t sp_;
  searchdata_t sd_;
  searchstats_t ss_;
  board_t board_;
};

struct time_case_t {
  const char *name;
  float timelimit, inc, st;
  int movestogo, depth, pondering;
  uint64_t nodes;
  float searchtime, maxtime;
};

TEST_F(SearchParamsTest, AllocatesTheClockByTheFormulasWithTheDefaults) {
  const time_case_t cases[] = {
      {"sudden death", 300, 0, 0, 0, 0, 0, 0, 300.0f / 52, 4 * 300.0f / 52},
      {"sudden death with ponder credit", 300, 0, 0, 0, 0, 1, 0, 300.0f / 43, 4 * 300.0f / 43},
      {"increment", 60, 2, 0, 0, 0, 0, 0, 46.0f / 35 + 2, 4 * (46.0f / 35 + 2)},
      {"moves to go", 10, 0, 0, 40, 0, 0, 0, 10.0f / 47, 4 * 10.0f / 47},
      {"fixed 3 s", 0, 0, 3, 0, 0, 0, 0, 2.7f, 2.7f},
      {"fixed 10 s", 0, 0, 10, 0, 0, 0, 0, 9.5f, 9.5f},
      {"depth without a clock", 0, 0, 0, 0, 8, 0, 0, 99999.5f, 99999.5f},
      {"nodes without a clock", 0, 0, 0, 0, 0, 0, 5000, 99999.5f, 99999.5f},
      // A depth or node limit under a clock still answers to the clock.
      {"depth under a clock", 300, 0, 0, 0, 20, 0, 0, 300.0f / 52, 4 * 300.0f / 52},
      {"nodes under a clock", 300, 0, 0, 0, 0, 0, 1000000, 300.0f / 52, 4 * 300.0f / 52},
      // Fewer seconds left than the reserve of increments: timelimit / (moves + 7) + inc.
      {"increment larger than the clock", 60, 30, 0, 3, 0, 0, 0, 36.0f, (60 - MoveOverheadSeconds()) * 0.7f},
      // A short clock is shared out only in part: 0.3 s plans with 0.3 * (1 - exp(-0.3)) = 0.0778 s
      // and spends the same share (0.259) of the increment; the hard limit is 70 % of the part.
      {"a few hundred ms with an increment", 0.3f, 2, 0, 0, 0, 0, 0, 0.0778f * 0.7f, 0.0778f * 0.7f},
      {"a few hundred ms", 0.3f, 0, 0, 0, 0, 0, 0, 0.0778f / 52, 4 * 0.0778f / 52},
      {"a few hundred ms with a small increment", 0.3f, 0.1f, 0, 0, 0, 0, 0, 0.0778f / 42 + 0.0259f,
       0.0778f * 0.7f},
      // Some time is kept back still at 1 s (63 % planned), none to speak of from 10 s.
      {"a second", 1, 0, 0, 0, 0, 0, 0, 0.632f / 52, 4 * 0.632f / 52},
      {"flag fallen", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"negative clock", -2, 0, 0, 0, 0, 0, 0, 0, 0},
      {"movetime 500 ms", 0, 0, 0.5f, 0, 0, 0, 0, 0.45f, 0.45f},
  };
  for (const time_case_t &c : cases) {
    SCOPED_TRACE(c.name);
    sp_.timelimit = c.timelimit;
    sp_.TCinc = c.inc;
    sp_.ST = c.st;
    sp_.movestogo = c.movestogo;
    sp_.SearchDepth = c.depth;
    sp_.pondering = c.pondering;
    sp_.nodes = c.nodes;
    IterateSetTime(&board_, &sp_, &sd_, &ss_);
    EXPECT_NEAR(sp_.SearchTime, c.searchtime, 1e-3 * (1 + c.searchtime));
    EXPECT_NEAR(sp_.maxtime, c.maxtime, 1e-3 * (1 + c.maxtime));
  }
}

TEST_F(SearchParamsTest, NeverPlansPastTheClockAndNeverPlansNothing) {
  const float clocks[] = {0.06f, 0.1f, 0.2f, 0.3f, 0.5f, 1, 2, 5, 10, 30, 60, 300, 3600};
  const float incs[] = {0, 0.1f, 1, 2, 5, 12, 30, 60};
  const int togo[] = {0, 1, 2, 3, 5, 10, 40, 80};
  for (float clock : clocks)
    for (float inc : incs)
      for (int moves : togo)
        for (int ponder = 0; ponder < 2; ponder++) {
          SCOPED_TRACE(testing::Message() << clock << " s + " << inc << " s, " << moves << " to go, ponder " << ponder);
          memset(&sp_, 0, sizeof sp_);
          sp_.timelimit = clock;
          sp_.TCinc = inc;
          sp_.movestogo = moves;
          sp_.pondering = ponder;
          IterateSetTime(&board_, &sp_, &sd_, &ss_);
          EXPECT_GT(sp_.SearchTime, 0.0f);
          EXPECT_LE(sp_.SearchTime, sp_.maxtime);
          // The hard limit and the process overhead fit inside the clock.
          EXPECT_LE(sp_.maxtime + MoveOverheadSeconds(), clock);
        }
}

TEST_F(SearchParamsTest, KeepsALargerShareOfAShorterClock) {
  // Without an increment the reserve grows as the clock runs down: the hard
  // limit's share of the clock never grows from one move to the next.
  float previous = 1;
  for (float clock = 20; clock > 0.055f; clock *= 0.9f) {
    SCOPED_TRACE(testing::Message() << clock << " s");
    memset(&sp_, 0, sizeof sp_);
    sp_.timelimit = clock;
    IterateSetTime(&board_, &sp_, &sd_, &ss_);
    const float share = sp_.maxtime / clock;
    EXPECT_LE(share, previous * 1.0001f);
    previous = share;
  }
  EXPECT_LT(previous, 0.02f);
  // With an increment, a clock of a second or less plans less than the
  // increment, so that the clock grows back.
  for (float inc : {0.1f, 0.5f, 2.0f})
    for (float clock = 1; clock > 0.055f; clock *= 0.8f) {
      SCOPED_TRACE(testing::Message() << clock << " s + " << inc << " s");
      memset(&sp_, 0, sizeof sp_);
      sp_.timelimit = clock;
      sp_.TCinc = inc;
      IterateSetTime(&board_, &sp_, &sd_, &ss_);
      EXPECT_LT(sp_.SearchTime, inc);
    }
}

// "Move Overhead" comes off a fixed move time as far as it exceeds the 50 ms the fixed-time
// margins already leave, and off the clock before the final cap.
TEST_F(SearchParamsTest, MoveOverheadIsKeptBackFromEveryKindOfLimit) {
  struct case_t {
    const char *name;
    const char *overhead;
    float st;
    float planned;
  } fixed[] = {
      {"default, movetime 2 s", "50", 2, 1.8f},
      {"1 s, movetime 2 s", "1000", 2, 0.85f},
      {"1 s, st 10", "1000", 10, 8.55f},
      {"none, movetime 2 s", "0", 2, 1.8f},
      {"longer than the move time", "3000", 2, 0},
  };
  for (const case_t &c : fixed) {
    SCOPED_TRACE(c.name);
    SetOption("Move Overhead", c.overhead);
    memset(&sp_, 0, sizeof sp_);
    sp_.ST = c.st;
    IterateSetTime(&board_, &sp_, &sd_, &ss_);
    EXPECT_NEAR(sp_.SearchTime, c.planned, 1e-3 * (1 + c.planned));
    EXPECT_NEAR(sp_.maxtime, c.planned, 1e-3 * (1 + c.planned));
  }
  // With the whole clock allowed for the last move, only the overhead keeps the plan inside it.
  SetOption("FinalCutoff", "100");
  auto plan = [this](const char *overhead, float clock, float inc) {
    SetOption("Move Overhead", overhead);
    memset(&sp_, 0, sizeof sp_);
    sp_.timelimit = clock;
    sp_.TCinc = inc;
    sp_.movestogo = 1;
    IterateSetTime(&board_, &sp_, &sd_, &ss_);
    return sp_.maxtime;
  };
  EXPECT_GT(plan("50", 4, 3), 3.0f);
  EXPECT_NEAR(plan("1000", 4, 3), 3.0f, 1e-3);
  for (const char *overhead : {"0", "50", "250", "1000", "3000", "9000"})
    for (float clock : {0.3f, 1.0f, 4.0f, 10.0f, 300.0f})
      for (float inc : {0.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << overhead << " ms, " << clock << " s + " << inc << " s");
        float maxtime = plan(overhead, clock, inc);
        EXPECT_GE(maxtime, 0.0f);
        EXPECT_LE(maxtime, std::max(0.0f, clock - MoveOverheadSeconds()) + 1e-4f);
      }
}

TEST_F(SearchParamsTest, ClockChecksHardAndSoftLimits) {
  sp_.SearchTime = 1.0f;
  sp_.maxtime = 4.0f;
  struct case_t {
    const char *name;
    double elapsed;
    int root_score, root_alpha, root_state;
    bool abandons;
    bool first_iteration_done = true;
  } cases[] = {
      {"early", 0.2, 10, 0, 0, false},
      {"soft 1 with a move in the window", 1.1, 10, 0, 0, true},
      {"soft 1 without a move in the window", 1.1, -5, 0, 0, false},
      {"soft 2 before any root move finished", 1.4, -100000, 0, 0, true},
      {"soft limits wait for a fail-low re-search", 2.0, 10, 0, 1, false},
      {"soft limits wait for a fail-high re-search", 2.0, 10, 0, 2, false},
      {"hard limit even while re-searching", 4.1, 10, 0, 1, true},
      // No limit ends the first iteration: the answer is never a move nobody looked at.
      {"hard limit in the first iteration", 4.1, 10, 0, 0, false, false},
      {"soft limit in the first iteration", 1.4, -100000, 0, 0, false, false},
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.name);
    Age(c.elapsed);
    sd_.iteration_done = c.first_iteration_done;
    sd_.RootScore = c.root_score;
    sd_.RootAlpha = c.root_alpha;
    sd_.RootState = c.root_state;
    EXPECT_EQ(Abandons([&] { SearchCheckTime(&sp_, &sd_, &ss_); }), c.abandons);
    EXPECT_GE(ss_.ElapsedTime, c.elapsed - 0.01);
  }
}

TEST_F(SearchParamsTest, NodeLimitCountsBothKindsOfNodeIn64Bits) {
  sp_.nodes = 5000000000ULL;
  ss_.NodeCnt = 3000000000ULL;
  ss_.QuiesCnt = 1999999999ULL;
  sd_.iteration_done = true;
  EXPECT_FALSE(Abandons([&] { SearchCheckNodes(&sp_, &sd_, &ss_); }));
  ss_.QuiesCnt += 1;
  EXPECT_TRUE(Abandons([&] { SearchCheckNodes(&sp_, &sd_, &ss_); }));
  // The first iteration is finished whatever it costs.
  sd_.iteration_done = false;
  EXPECT_FALSE(Abandons([&] { SearchCheckNodes(&sp_, &sd_, &ss_); }));
  sd_.iteration_done = true;
  sp_.nodes = 0;
  EXPECT_FALSE(Abandons([&] { SearchCheckNodes(&sp_, &sd_, &ss_); }));
}

TEST_F(SearchParamsTest, UciGoTakesTheMoversClockInSeconds) {
  ucigo_t go{};
  go.wtime = 61000;
  go.btime = 59500;
  go.winc = 1500;
  go.binc = 500;
  go.movetime = 250;
  go.depth = 7;
  go.nodes = 6000000000ULL;
  go.movestogo = 12;
  movelist_t only;
  MoveListInit(&only);
  SearchParamsCreateGo(&sp_, &board_, &go, &only);
  EXPECT_EQ(sp_.protocol, 0);
  EXPECT_FLOAT_EQ(sp_.timelimit, 61.0f);
  EXPECT_FLOAT_EQ(sp_.TCinc, 1.5f);
  EXPECT_FLOAT_EQ(sp_.ST, 0.25f);
  EXPECT_EQ(sp_.SearchDepth, 7);
  EXPECT_EQ(sp_.nodes, 6000000000ULL);
  EXPECT_EQ(sp_.movestogo, 12);
  EXPECT_EQ(sp_.infinite, 0);
  EXPECT_EQ(sp_.listen, 1);

  board_t black;
  ASSERT_EQ(BoardFromFen(&black, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0), FEN_SUCCESS);
  go.ponder = 1;
  int e5 = 0;
  ASSERT_NE(MoveFromString(&black, &e5, "e5"), 0);
  leaf l{e5, 0};
  MoveListAdd(&black, &only, &l);
  SearchParamsCreateGo(&sp_, &black, &go, &only);
  EXPECT_FLOAT_EQ(sp_.timelimit, 59.5f);
  EXPECT_FLOAT_EQ(sp_.TCinc, 0.5f);
  // A ponder search runs until "ponderhit" or "stop".
  EXPECT_EQ(sp_.ponder, 1);
  EXPECT_EQ(sp_.infinite, 1);
  ASSERT_EQ(sp_.movelist.gencnt, 1);
  EXPECT_EQ(sp_.movelist.moves[0].move & MOVEMASK, e5 & MOVEMASK);
}

// The fields the UCI command record carries for "go".
struct fake_uci_t {
  board_t board;
  int wtime, winc, btime, binc, ponder, depth, nodes, movetime, movestogo, infinite, mate;
  movelist_t movelist;
};

TEST_F(SearchParamsTest, UciRecordGoesThroughTheGoFields) {
  fake_uci_t uci{};
  BoardCopy(&uci.board, &board_);
  uci.wtime = 500;
  uci.btime = 100000;
  uci.movetime = 0;
  uci.depth = 20;
  uci.infinite = 1;
  MoveListInit(&uci.movelist);
  SearchParamsCreateUci(&sp_, &uci);
  EXPECT_FLOAT_EQ(sp_.timelimit, 0.5f);
  EXPECT_EQ(sp_.SearchDepth, 20);
  EXPECT_EQ(sp_.infinite, 1);
  EXPECT_EQ(sp_.movelist.gencnt, 0);
  // "go depth 20 wtime 500": the depth does not lift the clock.
  sp_.infinite = 0;
  IterateSetTime(&board_, &sp_, &sd_, &ss_);
  EXPECT_LT(sp_.maxtime, 0.5f - MoveOverheadSeconds());
}

TEST_F(SearchParamsTest, GameStateGivesMovesToTheNextControl) {
  GameNew(&Protocol.game);
  Protocol.TCMove = 40;
  Protocol.NextPeriod = 80;
  Protocol.TCinc = 3;
  Protocol.ST = 0;
  Protocol.SearchDepth = 9;
  Protocol.TimeLimit[0] = 123.0f;
  Protocol.TimeLimit[1] = 45.0f;
  SearchParamsCreate(&sp_, &Protocol);
  EXPECT_EQ(sp_.protocol, 1);
  EXPECT_EQ(sp_.movestogo, 40);
  EXPECT_FLOAT_EQ(sp_.timelimit, 123.0f);
  EXPECT_FLOAT_EQ(sp_.TCinc, 3.0f);
  EXPECT_EQ(sp_.SearchDepth, 9);
  EXPECT_EQ(sp_.movelist.gencnt, 0);
  int move = 0;
  ASSERT_NE(MoveFromString(&board_, &move, "e4"), 0);
  ASSERT_EQ(GameAddMove(&Protocol.game, move), 1);
  SearchParamsCreate(&sp_, &Protocol);
  EXPECT_EQ(sp_.movestogo, 40);
  EXPECT_FLOAT_EQ(sp_.timelimit, 45.0f);
  // Sudden death has no moves to go.
  Protocol.TCMove = 0;
  SearchParamsCreate(&sp_, &Protocol);
  EXPECT_EQ(sp_.movestogo, 0);
}

}  // namespace
