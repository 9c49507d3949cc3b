// The computer's move under xboard: what it writes into the game record, the
// clocks and the time-control period, driven without the reader thread.
#include "frontend/mainloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_fixture.h"
#include "frontend/cmd.h"
#include "record/game.h"
#include "base/option.h"
#include "record/protocol.h"

namespace {

class MainLoopTest : public LineTest {
 protected:
  void SetUp() override {
    LineTest::SetUp();
    // No book file in the scratch directory: keep the book messages out.
    qelchess_set_option("OwnBook", "false");
  }
  static std::string ComputerMove() {
    testing::internal::CaptureStdout();
    DoComputerMove(Session, nullptr);
    return testing::internal::GetCapturedStdout();
  }
};

// The side that moved pays the thinking time recorded with its move and then
// gets the increment; the other clock stays. The only legal move costs nothing.
TEST_F(MainLoopTest, TheMoverPaysItsThinkingTimeAndGetsTheIncrement) {
  struct {
    const char *fen;
    const char *depth;
    int side;
    const char *move_line;  // empty: any move
  } cases[] = {
      {"k7/8/8/8/8/8/1r6/K7 w - - 0 1", "sd 1", 0, "move a1b2\n"},
      {"k7/1R6/8/8/8/8/8/K7 b - - 0 1", "sd 1", 1, "move a8b7\n"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "sd 3", 0, ""},
  };
  for (const auto &c : cases) {
    Run("level 0 2 12");
    Run(std::string("setboard ") + c.fen);
    Run(c.depth);
    Run("go");
    const float before = Protocol.TimeLimit[c.side];
    const float other = Protocol.TimeLimit[c.side ^ 1];
    const std::string out = ComputerMove();
    const game_t *game = &Protocol.game;
    ASSERT_EQ(GameLength(game), 1) << c.fen << "\n" << out;
    const GameRec &rec = game->boards[0];
    EXPECT_NE(rec.move, 0) << c.fen;
    if (c.move_line[0]) {
      EXPECT_EQ(out, c.move_line) << c.fen;
      EXPECT_EQ(rec.et, 0.0f) << c.fen;
    }
    EXPECT_GE(rec.et, 0.0f) << c.fen;
    EXPECT_FLOAT_EQ(Protocol.TimeLimit[c.side], before - rec.et + 12.0f) << c.fen;
    EXPECT_FLOAT_EQ(Protocol.TimeLimit[c.side ^ 1], other) << c.fen;
    EXPECT_FALSE(ProtocolFlag(&Protocol, THINK)) << c.fen;
  }
}

// Reaching the end of a period moves it on by one period of both sides' moves.
TEST_F(MainLoopTest, AMoveThatEndsThePeriodStartsTheNext) {
  Run("level 1 5 0");  // one move each per period: a period is two plies
  // Black to move at ply 1: the current period ends at ply 2.
  Run("setboard k7/1R6/8/8/8/8/8/K7 b - - 0 1");
  ASSERT_EQ(Protocol.NextPeriod, 2);
  Run("go");
  ComputerMove();
  EXPECT_EQ(Protocol.game.RealGameCnt, 2);
  EXPECT_EQ(Protocol.NextPeriod, 4);
  // Without a move count the period stays where it was.
  Run("level 0 5 0");
  Protocol.NextPeriod = 4;
  Run("setboard k7/1R6/8/8/8/8/8/K7 b - - 0 1");
  Run("go");
  ComputerMove();
  EXPECT_EQ(Protocol.NextPeriod, 4);
}

}  // namespace
