// Command handlers driven with the words of a line, without the reader thread.
#include "frontend/cmd.h"
#include "frontend/help.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "frontend/diag.h"
#include "frontend/interp.h"
#include "record/game.h"
#include "base/input.h"
#include "base/option.h"
#include "base/util.h"
#include "record/protocol.h"

namespace {

// The tests build on the state earlier lines leave: a line's effect is read from the global
// Protocol and Option as well as from the text Run returns, so the order of the Run calls in a
// test matters.
class CmdTest : public LineTest {};

TEST_F(CmdTest, TableEndsAfterItsRowsAndFindsEachCommandByItsWord) {
  int rows = 0;
  while (commands[rows].name) rows++;
  EXPECT_EQ(rows, COMMAND_COUNT);
  // Every heading of the help names a command, or an input understood during a search.
  for (int i = 0; helpstr[i]; i++) {
    if (helpstr[i][0] == ' ') continue;
    if (strchr("+.", helpstr[i][0]) && helpstr[i][1] == '\0') continue;
    bool found = false;
    for (int k = 0; commands[k].name && !found; k++) found = tokeneq(helpstr[i], commands[k].name);
    EXPECT_TRUE(found) << helpstr[i];
  }
  // And every command has a heading of its own, so that "help WORD" explains it.
  for (int k = 0; commands[k].name; k++) {
    bool found = false;
    for (int i = 0; helpstr[i] && !found; i++) {
      const size_t n = strcspn(helpstr[i], " ");
      found = helpstr[i][0] != ' ' && n == strlen(commands[k].name) && strncmp(helpstr[i], commands[k].name, n) == 0;
    }
    EXPECT_TRUE(found) << "no help for " << commands[k].name;
  }
}

TEST_F(CmdTest, OptionLinesForEveryType) {
  option_t combo{};
  combo.name = const_cast<char *>("Style");
  combo.type = const_cast<char *>("combo");
  combo.value = const_cast<char *>("Solid");
  combo.var_nb = 3;
  combo.var[0] = const_cast<char *>("Risky");
  combo.var[1] = const_cast<char *>("Solid");
  combo.var[2] = const_cast<char *>("Normal");
  option_t slider{};
  slider.name = const_cast<char *>("Aggression");
  slider.type = const_cast<char *>("Slider");
  slider.value = const_cast<char *>("7");
  slider.min = const_cast<char *>("0");
  slider.max = const_cast<char *>("10");
  option_t check{};
  check.name = const_cast<char *>("Ponder");
  check.type = const_cast<char *>("check");
  check.value = const_cast<char *>("TRUE");
  option_t reset{};
  reset.name = const_cast<char *>("Defaults");
  reset.type = const_cast<char *>("Reset");
  reset.value = const_cast<char *>("ignored");
  struct {
    const option_t *opt;
    const char *line;
  } cases[] = {
      {&combo, "feature option=\"Style -combo Risky /// *Solid /// Normal\""},
      {&slider, "feature option=\"Aggression -Slider 7 0 10\""},
      {&check, "feature option=\"Ponder -check 1\""},
      {&reset, "feature option=\"Defaults -Reset\""},
      {OptionFind(&Option, "Hash"), "feature option=\"Hash -spin 48 3 32768\""},
      {OptionFind(&Option, "LogFile"), "feature option=\"LogFile -file qelchess.log\""},
  };
  char *line = nullptr;
  for (const auto &c : cases) {
    ASSERT_NE(c.opt, nullptr);
    format_xboard_option_line(&line, c.opt);
    EXPECT_STREQ(line, c.line);
  }
  my_string_clear(&line);
}

// The 9000 characters must come through both the formatter and the "protover 2" reply, where the
// closing quote and newline show that nothing was cut off.
TEST_F(CmdTest, LongOptionValueIsExportedWhole) {
  std::string path(9000, 'x');
  qelchess_set_option("BookFile", path.c_str());
  char *line = nullptr;
  format_xboard_option_line(&line, OptionFind(&Option, "BookFile"));
  EXPECT_EQ(std::string(line), "feature option=\"BookFile -file " + path + "\"");
  my_string_clear(&line);
  std::string out = Run("protover 2");
  EXPECT_NE(out.find("feature option=\"BookFile -file " + path + "\"\n"), std::string::npos);
}

// The clocks run in seconds. "undo" takes back Nf3 and returns its 4.0 to White, 100 to 104.
// "remove" takes back two plies, so White gets 1.5 more (105.5) and Black 2.0 (102).
TEST_F(CmdTest, UndoAndRemoveGiveTheThinkingTimeBack) {
  Run("new");
  Run("e4");
  Run("e5");
  Run("Nf3");
  game_t *game = &Protocol.game;
  // No search runs here, so the thinking times are written into the record by hand. Even plies are
  // White's, as the game starts from the opening position.
  game->boards[0].et = 1.5f;  // White's e4
  game->boards[1].et = 2.0f;  // Black's e5
  game->boards[2].et = 4.0f;  // White's Nf3
  Protocol.TimeLimit[0] = Protocol.TimeLimit[1] = 100.0f;
  Run("undo");
  EXPECT_EQ(game->RealGameCnt, 2);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 104.0f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 100.0f);
  EXPECT_EQ(Protocol.computer, 1);  // White to move: the engine takes Black
  // White is to move again after "remove", so setting the colours as "undo" does would give 1.
  // Starting from 0 makes that visible.
  Protocol.computer = 0;
  Run("remove");
  EXPECT_EQ(game->RealGameCnt, 0);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 105.5f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 102.0f);
  EXPECT_EQ(Protocol.computer, 0);  // "remove" leaves the colours alone
  // The taken-back moves stay in the record until overwritten.
  EXPECT_NE(game->boards[2].move, 0);
}

TEST_F(CmdTest, UndoReopensAFinishedGame) {
  Run("setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  std::string out = Run("Ra8");
  EXPECT_NE(out.find("1-0 {White Mates}\n"), std::string::npos);
  EXPECT_EQ(Protocol.game.result, GAME_WHITE_WINS);
  // Sets the result a second time by command, so "undo" has to drop both the result and its text.
  Run("result 1-0 {White mates}");
  Run("undo");
  EXPECT_EQ(Protocol.game.result, GAME_UNFINISHED);
  EXPECT_EQ(Protocol.game.result_str, nullptr);
}

TEST_F(CmdTest, NewKeepsClocksAndHandsTheEngineBlack) {
  // Three minutes and a two-second increment: the 180 seconds and TCinc of 2 must still be there
  // after "new".
  Run("level 0 3 2");
  // With White to move, "go" gives the engine White, so the later value of 1 can only come from
  // "new".
  Run("go");
  EXPECT_EQ(Protocol.computer, 0);
  Run("force");
  Run("new");
  EXPECT_EQ(Protocol.computer, 1);
  EXPECT_EQ(Protocol.TCinc, 2);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 180.0f);
  EXPECT_FALSE(ProtocolFlag(&Protocol, MANUAL));
  EXPECT_FALSE(ProtocolFlag(&Protocol, THINK));
  // "time" now sets the engine's own clock, "otim" the opponent's.
  Run("time 6000");
  Run("otim 12345");
  // The clock commands count hundredths of a second: 6000 is 60 seconds and 12345 is 123.45.
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 60.0f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 123.45f);
}

// "time" is the engine's clock and "otim" the opponent's in the orders xboard
// sends them: before "go" (which may change the engine's colour), after it,
// before the opponent's move, in force mode, around "playother".
TEST_F(CmdTest, TimeIsTheClockOfTheColourTheEngineMovesWithNext) {
  struct {
    const char *what;
    std::vector<const char *> lines;
    int engine;  // the engine's colour when it moves next
  } cases[] = {
      {"go after new takes White", {"new", "level 0 10 0", "time 700", "otim 90000", "go"}, 0},
      {"the opponent's move after new: Black", {"new", "level 0 10 0", "time 700", "otim 90000", "e4"}, 1},
      {"after go", {"new", "level 0 10 0", "go", "time 700", "otim 90000"}, 0},
      {"force, a move, then go", {"new", "force", "e4", "time 700", "otim 90000", "go"}, 1},
      {"force, then playother", {"new", "force", "e4", "time 700", "otim 90000", "playother"}, 0},
      {"playother, then the clocks", {"new", "force", "e4", "playother", "time 700", "otim 90000"}, 0},
      {"a second go keeps them", {"new", "time 700", "otim 90000", "go", "go"}, 0},
      {"the engine's move, then the opponent's clocks and move",
       {"new", "go", "e4", "time 700", "otim 90000", "e5"}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases send no "level" of their own, so each one starts from the same five-minute
    // control.
    Run("level 0 5 0");
    for (const char *line : c.lines) Run(line);
    ASSERT_EQ(Protocol.computer, c.engine);
    // "time 700" is 7 seconds and "otim 90000" is 900. Values this far apart show at once when the
    // two clocks are swapped.
    EXPECT_FLOAT_EQ(Protocol.TimeLimit[c.engine], 7.0f);
    EXPECT_FLOAT_EQ(Protocol.TimeLimit[c.engine ^ 1], 900.0f);
  }
}

// Periods are counted in plies of both sides. Forty moves make 80 plies, and Black to move at move
// 30 is ply 2 * 29 + 1 = 59, so the period ends at 80. Ten moves make 20 plies, and White to move
// at move 31 is ply 60, exactly on a boundary: the next end is 80, not 60.
TEST_F(CmdTest, SetupsFinishTheTimeControlPeriod) {
  struct {
    const char *level;
    const char *fen;
    int next_period;
  } cases[] = {
      // 40 moves per period: a set-up at ply 59 ends the period at ply 80.
      {"level 40 5 0", "4k3/8/8/8/8/8/8/4K2R b - - 0 30", 80},
      {"level 10 5 0", "4k3/8/8/8/8/8/8/4K2R w - - 0 31", 80},
  };
  for (const auto &c : cases) {
    Run(c.level);
    Run(std::string("setboard ") + c.fen);
    EXPECT_EQ(Protocol.NextPeriod, c.next_period) << c.fen;
  }
}

TEST_F(CmdTest, MovesStopAtTheEndOfTheRecord) {
  Run("new");
  game_t *game = &Protocol.game;
  // Knights out and back: 1200 plies of a legal game.
  const int cycle[4] = {MoveWord(6, 21), MoveWord(62, 45), MoveWord(21, 6), MoveWord(45, 62)};
  // Only the moves are filled in, not played through commands. The record's length is a multiple
  // of four, so the knights are back home, White is to move and Nf3 would be legal if there were
  // room for it.
  for (int i = 0; i < GAME_MAX_PLY; i++) game->boards[i].move = cycle[i % 4];
  game->RealGameCnt = GAME_MAX_PLY;
  std::string out = Run("Nf3");
  EXPECT_EQ(out, "Illegal move (game record full): Nf3\n");
  EXPECT_EQ(game->RealGameCnt, GAME_MAX_PLY);
  // A refused move must not set the engine thinking.
  EXPECT_FALSE(ProtocolFlag(&Protocol, THINK));
  // Taking back the last ply leaves Black to move with the knight on f6, so Ng8 is legal and fills
  // the one free slot again.
  Run("undo");
  out = Run("Ng8");
  EXPECT_EQ(out.find("Illegal"), std::string::npos);
  EXPECT_EQ(game->RealGameCnt, GAME_MAX_PLY);
}

// The second call must append to the file and not replace it. A path that cannot be opened gives a
// message instead of a file.
TEST_F(CmdTest, EpdSaveAppendsOneLinePerCall) {
  Run("e4");
  Run("epdsave two.epd");
  Run("epdsave two.epd");
  EXPECT_EQ(Read("two.epd"),
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n");
  EXPECT_EQ(Run("epdsave no/such/dir/x.epd"), "Cannot write to file no/such/dir/x.epd\n");
}

// Names of 128 and 200 characters are still accepted, while 5000 get the syntax message, as do a
// missing book name and a missing second file.
TEST_F(CmdTest, BookFileNamesOfAnyLengthNeverOverrun) {
  std::string longname(5000, 'b');
  struct {
    std::string line;
    bool syntax;
  } cases[] = {
      {"book add games.pgn", true},
      {"book add", true},
      {"book add " + longname + " book.dat", true},
      {"book convert book.dat " + longname, true},
      {"book convert book.dat", true},
      {"book add " + std::string(128, 'a') + " " + std::string(200, 'c'), false},
  };
  for (const auto &c : cases) {
    std::string out = Run(c.line);
    // Only the presence of the syntax message is compared, since an accepted line may print other
    // text. The shortened line keeps failure output readable.
    EXPECT_EQ(out.find("The syntax") != std::string::npos, c.syntax) << c.line.substr(0, 40);
  }
}

TEST_F(CmdTest, ExitLeavesAnalysisAndRestoresTheFlags) {
  Run("easy");
  Run("analyze");
  EXPECT_TRUE(ProtocolFlag(&Protocol, ANALYZE | MANUAL | POST | HARD));
  // A second "analyze" must not save the analysis flags over the ones to restore: if it did,
  // "exit" would leave HARD set although "easy" had cleared it.
  Run("analyze");
  // Logging starts only now, so the file holds what "exit" writes and none of the flag changes
  // made by "analyze".
  LogSetFile(&LogDefault, "exit.log");
  LogSetState(&LogDefault, 1);
  Run("exit");
  EXPECT_FALSE(ProtocolFlag(&Protocol, ANALYZE));
  EXPECT_FALSE(ProtocolFlag(&Protocol, HARD));
  EXPECT_FALSE(ProtocolFlag(&Protocol, QUIT));
  // The flags are restored as a whole: no line claims that one flag alone changed.
  const std::string log = Read("exit.log");
  EXPECT_EQ(log.find("Clear 0x"), std::string::npos) << log;
  EXPECT_EQ(log.find("Set   0x"), std::string::npos) << log;
  // With no analysis left to leave, the same word ends the program.
  Run("exit");
  EXPECT_TRUE(ProtocolFlag(&Protocol, QUIT));
}

// A session of its own: the handlers, the user's move and the game-end record change
// its game, clocks and flags, and leave the program's session as it was.
class OwnSessionTest : public LineTest {
 protected:
  void SetUp() override {
    LineTest::SetUp();
    ProtocolInit(&own_);
    set_myname(&own_);
    GameNew(&own_.game);
  }
  void TearDown() override {
    GameFree(&own_.game);
    my_string_clear(&own_.name);
    LineTest::TearDown();
  }
  std::string RunOwn(const std::string &line) {
    std::vector<char> copy(line.begin(), line.end());
    copy.push_back('\0');
    testing::internal::CaptureStdout();
    ParseLine(session_, copy.data());
    return testing::internal::GetCapturedStdout();
  }
  protocol_t own_{};
  session_t session_ = {&own_, false, false, -1, {}};
};

TEST_F(OwnSessionTest, HandlersChangeOnlyTheSessionTheyAreHanded) {
  Run("new");
  Run("level 40 5 0");
  const uint32_t flags = Protocol.state_flags.load();
  const float clocks[2] = {Protocol.TimeLimit[0], Protocol.TimeLimit[1]};
  const int computer = Protocol.computer, next_period = Protocol.NextPeriod;
  struct {
    const char *line;
    const char *shows;  // a piece of the output, or "" for none
  } lines[] = {
      {"level 0 10 0", ""},
      {"force", ""},
      {"e4", ""},
      {"time 700", ""},
      {"otim 90000", ""},
      {"go", ""},
      {"undo", ""},
      {"playother", ""},
      {"setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1", ""},
      {"Ra8", "1-0 {White Mates}\n"},
      {"result 1-0 {White mates}", ""},
      {"undo", ""},
      {"analyze", ""},
      {"exit", ""},
      {"quit", ""},
  };
  for (const auto &c : lines) {
    const std::string out = RunOwn(c.line);
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.line << ": " << out;
  }
  // The session's own record moved on.
  EXPECT_EQ(own_.game.result, GAME_UNFINISHED);
  EXPECT_EQ(own_.TCMove, 0);
  EXPECT_TRUE(ProtocolFlag(&own_, QUIT));
  EXPECT_FALSE(session_.game_recorded);
  // The program's is as it was.
  EXPECT_EQ(Protocol.state_flags.load(), flags);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], clocks[0]);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], clocks[1]);
  EXPECT_EQ(Protocol.computer, computer);
  EXPECT_EQ(Protocol.NextPeriod, next_period);
  EXPECT_EQ(Protocol.TCMove, 40);
  EXPECT_EQ(Protocol.game.RealGameCnt, 0);
  EXPECT_EQ(Protocol.game.result, GAME_UNFINISHED);
}

// The clocks "time" and "otim" file follow the colour of the session they were sent to.
TEST_F(OwnSessionTest, ClocksAreFiledInTheirOwnSession) {
  Run("new");
  Run("level 0 5 0");
  RunOwn("new");
  RunOwn("level 0 10 0");
  RunOwn("force");
  RunOwn("e4");
  RunOwn("time 700");
  RunOwn("otim 90000");
  // The other session filed its clocks for Black; the program's "go" (the engine
  // takes White) has nothing filed to move along.
  Protocol.TimeLimit[0] = 100.0f;
  Run("go");
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 100.0f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 300.0f);
  RunOwn("playother");
  EXPECT_EQ(own_.computer, 0);
  EXPECT_FLOAT_EQ(own_.TimeLimit[0], 7.0f);
  EXPECT_FLOAT_EQ(own_.TimeLimit[1], 900.0f);
}

// The root moves "exclude" leaves out of the analysis are the session's own.
TEST_F(OwnSessionTest, ExclusionsBelongToTheirSession) {
  Run("new");
  RunOwn("new");
  EXPECT_EQ(RunOwn("exclude e2e4"), "");
  EXPECT_EQ(RunOwn("exclude g1f3"), "");
  EXPECT_EQ(session_.exclude.moves.gencnt, 2);
  EXPECT_EQ(Session.exclude.moves.gencnt, 0);
  RunOwn("include e2e4");
  EXPECT_EQ(session_.exclude.moves.gencnt, 1);
  Run("exclude d2d4");
  EXPECT_EQ(Session.exclude.moves.gencnt, 1);
  EXPECT_EQ(session_.exclude.moves.gencnt, 1);
  RunOwn("include all");
  EXPECT_EQ(session_.exclude.moves.gencnt, 0);
  EXPECT_EQ(Session.exclude.moves.gencnt, 1);
  Run("include all");
}

// M2 is the plain sum of squared deviations, not yet divided by a count. The data mix a zero, a
// repeated value and one far outlier, which moves the running mean the most.
TEST(OnlineUpdate, MatchesTheTwoPassMeanAndVariance) {
  const double data[] = {197281, 150000, 260000.5, 1e6, 0, 42, 197281};
  uint64_t n = 0;
  double mean = 0, M2 = 0;
  for (double x : data) online_update(x, &n, &mean, &M2);
  double sum = 0;
  for (double x : data) sum += x;
  double m = sum / 7, ss = 0;
  for (double x : data) ss += (x - m) * (x - m);
  EXPECT_EQ(n, 7u);
  EXPECT_NEAR(mean, m, 1e-6);
  // The sum is around 7e11, where neighbouring doubles lie about 1e-4 apart, so the tolerance has
  // to be wider than the mean's.
  EXPECT_NEAR(M2, ss, 1e-3);
}

}  // namespace
