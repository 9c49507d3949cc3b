// Diagnostic commands driven with the words of a line, without the reader thread.
#include "frontend/diag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "board/board.h"
#include "frontend/cmd.h"
#include "record/game.h"
#include "search/history.h"
#include "search/ttable.h"
#include "base/option.h"
#include "record/protocol.h"

namespace {

class DiagTest : public LineTest {
 protected:
  static board_t Current() {
    board_t board;
    BoardFromGame(&board, &Protocol.game, -2);
    return board;
  }
};

int Move(int from, int to) { return (from << 6) | to; }

// A hash entry is only a hint when its move is legal in the position: another
// position with the same slot key can have left a move of its own.
TEST_F(DiagTest, HintFromTheHashTableOnlyWithALegalMove) {
  qelchess_set_option("OwnBook", "false");
  TTableZero(&TTable);
  board_t board = Current();
  EXPECT_EQ(Run("hint"), "");

  TTablePut(&TTable, &board, 6, 0, -100, 100, 0, 10, Move(E7, E5));
  EXPECT_EQ(Run("hint"), "");

  TTableZero(&TTable);
  TTablePut(&TTable, &board, 6, 0, -100, 100, 0, 10, Move(E2, E4));
  EXPECT_EQ(Run("hint"), "Hint: e2e4\n");
}

TEST_F(DiagTest, PstPrintsOnlyForAPieceAColourAndAStage) {
  const std::string knight_white_opening = Run("show pst n w 0");
  ASSERT_EQ(std::count(knight_white_opening.begin(), knight_white_opening.end(), '\n'), 8);
  // Commas separate as blanks do; the piece letter may be a capital.
  EXPECT_EQ(Run("show pst N,w,0"), knight_white_opening);
  EXPECT_EQ(Run("show pst n black 1"), Run("show pst n,b,1"));
  EXPECT_NE(Run("show pst n b 1"), knight_white_opening);

  struct case_t {
    const char *line;
  };
  const case_t nothing[] = {
      {"show pst"},          {"show pst n"},           {"show pst n w"},       {"show pst x w 0"},
      {"show pst nb w 0"},   {"show pst n w 2"},       {"show pst n w -1"},    {"show pst n w 0x"},
      {"show pst n w 99999999999999999999999"},      {"show pst nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn w 0"},
      {"show pst , , ,"},
  };
  for (const case_t &c : nothing) EXPECT_EQ(Run(c.line), "") << c.line;
}

TEST_F(DiagTest, UnknownShowWordsPrintNothing) {
  for (const char *line : {"show", "show time", "show boards", "show quiesc", "show \x01\xff"})
    EXPECT_EQ(Run(line), "") << line;
}

// Every look at the position leaves the game, the hash table and the search's
// history as they were.
TEST_F(DiagTest, ShowLeavesGameTablesAndHistoryAlone) {
  Run("setboard r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
  Run("exd4");
  const board_t before = Current();
  const int plies = Protocol.game.RealGameCnt;
  History.history[100] = 1234;
  const history_t history = History;
  TTableZero(&TTable);

  for (const char *word : {"board", "rating", "moves", "escape", "noncapture", "capture", "quietchecks", "hung",
                           "pawns", "eval", "score", "game", "hash", "pin", "pst q b 1", "quiesce",
                           "quiesce -30 30"}) {
    const std::string out = Run(std::string("show ") + word);
    // The board diagram is for console runs only.
    if (strcmp(word, "board") != 0) {
      EXPECT_NE(out, "") << word;
    }
    const board_t after = Current();
    EXPECT_EQ(after.HashKey, before.HashKey) << word;
    EXPECT_EQ(Protocol.game.RealGameCnt, plies) << word;
    EXPECT_EQ(memcmp(&History, &history, sizeof history), 0) << word;
    uint8_t depth, flag;
    int score, move;
    EXPECT_EQ(TTableGet(&TTable, &after, 0, &depth, &flag, &score, &move), 0) << word;
  }
}

TEST_F(DiagTest, QuiesceTakesTheHangingQueen) {
  Run("setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
  const std::string out = Run("show quiesce");
  EXPECT_NE(out.find(" best_move=d2d5\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("score=", 0), 0u) << out;
  // Failing high at once below a window far under the stand pat.
  EXPECT_NE(Run("show quiesce -9000 -8999").find(" nodes=1 best_move=nomove\n"), std::string::npos);
}

// A count deeper than the path can hold is refused before anything runs
// (the count would only end in a stack overflow).
TEST_F(DiagTest, PerftCommandsRefuseDepthsBeyondThePlyLimit) {
  struct case_t {
    const char *line, *out;
  };
  const case_t cases[] = {
      {"perft 251", "Error (depth above 250): perft 251\n"},
      {"perftdiv 100000", "Error (depth above 250): perftdiv 100000\n"},
      {"perftmc 99999999999999999999", "Error (depth above 250): perftmc 99999999999999999999\n"},
  };
  for (const case_t &c : cases) EXPECT_EQ(Run(c.line), c.out) << c.line;
  qelchess_set_option("UseTT", "false");
  const std::string shallow = Run("perft 0");
  EXPECT_EQ(shallow.rfind("Hash disabled. \"hash on\" to enable.\nPerft(0)=1 time=", 0), 0u) << shallow;
  // Below 0 is depth 0: the position itself, and for each move only the move
  // (the lowest number once wrapped round to the deepest count there is).
  const std::string negative = Run("perft -2147483648");
  EXPECT_NE(negative.find("\nPerft(0)=1 time="), std::string::npos) << negative;
  const std::string divided = Run("perftdiv -2147483648");
  EXPECT_NE(divided.find("\nNa3=1  Nc3=1  Nf3=1  Nh3=1  a3=1"), std::string::npos) << divided;
  EXPECT_EQ(divided.find("=0"), std::string::npos) << divided;
}

}  // namespace
