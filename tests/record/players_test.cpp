#include "record/players.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "app/options.h"
#include "record/protocol.h"

namespace {

// Plain globals, because DBListPause is a function pointer without a context argument, so
// CountingPause cannot reach the fixture's members.
int pause_calls = 0;
int pause_answer = 1;
int CountingPause() {
  pause_calls++;
  return pause_answer;
}

class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/qelplayersXXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    path_ = dir_ + "/players.dat";
    ProgramOptionsInit(&Option);
    qelchess_set_option("PlayerLogFile", path_.c_str());
    saved_computer_ = Protocol.computer;
    saved_console_ = Protocol.console;
    Protocol.computer = 0;
    ProtocolSetConsole(&Protocol, 0);
    saved_pause_ = DBListPause;
    DBListPause = CountingPause;
    pause_calls = 0;
    pause_answer = 1;
  }
  void TearDown() override {
    DBListPause = saved_pause_;
    Protocol.computer = saved_computer_;
    ProtocolSetConsole(&Protocol, saved_console_);
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }

  void WriteFile(const std::string &text) {
    // Binary mode and a write by string length keep carriage returns and embedded NUL bytes as
    // given, which the reader test needs.
    std::ofstream out(path_, std::ios::binary);
    out << text;
  }
  // A missing file gives the same empty string as an empty one.
  std::string ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // DBListPlayer reads the file itself, so a test may call this straight after WriteFile.
  static std::string Listing(const char *style) {
    ::testing::internal::CaptureStdout();
    DBListPlayer(style);
    return ::testing::internal::GetCapturedStdout();
  }
  // Copies the names, so the result stays valid when the table is read or sorted again.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < totalplayers; i++) names.push_back(playerdb[i].player);
    return names;
  }

  std::string dir_, path_;
  int saved_computer_ = 0, saved_console_ = 0;
  int (*saved_pause_)() = nullptr;
};

TEST_F(PlayersTest, ResultCountsFromTheEnginesSide) {
  struct case_t {
    int computer;
    const char *result;
    const char *line;
  } cases[] = {
      {0, "1-0", "Fred 1 0 0\n"},
      {0, "1-0 {White mates}", "Fred 1 0 0\n"},
      {0, "0-1", "Fred 0 1 0\n"},
      {1, "1-0", "Fred 0 1 0\n"},
      {1, "0-1 {Black mates}", "Fred 1 0 0\n"},
      {0, "1/2-1/2", "Fred 0 0 1\n"},
      {1, "*", "Fred 0 0 1\n"},
      {0, "", "Fred 0 0 1\n"},
      {0, nullptr, "Fred 0 0 1\n"},
      {0, "1-", "Fred 0 0 1\n"},
      {2, "1-0", "Fred 0 0 1\n"},
      {-1, "0-1", "Fred 0 0 1\n"},
  };
  for (const case_t &c : cases) {
    std::remove(path_.c_str());
    Protocol.computer = c.computer;
    DBUpdatePlayer("Fred", c.result);
    EXPECT_EQ(ReadFile(), c.line) << c.computer << " " << (c.result ? c.result : "(null)");
  }
}

TEST_F(PlayersTest, UpdatesAccumulateAndTheFileStaysSortedBestFirst) {
  DBUpdatePlayer("Fred", "0-1");
  DBUpdatePlayer("Anna", "1-0");
  DBUpdatePlayer("Fred", "1/2-1/2");
  DBUpdatePlayer("Fred", "1-0");
  DBUpdatePlayer("Zoe", "0-1");
  // Fred's loss, draw and win merge into one line: 1.5 points of 3 is 50%, between Anna's 100% and
  // Zoe's 0%, although he was entered first.
  EXPECT_EQ(ReadFile(), "Anna 1 0 0\nFred 1 1 1\nZoe 0 1 0\n");
  // The file reads back to the same entries, and a listing without sorting
  // shows them in file order.
  DBReadPlayer();
  ASSERT_EQ(totalplayers, 3);
  EXPECT_EQ(playerdb[1].wins, 1);
  EXPECT_EQ(playerdb[1].losses, 1);
  EXPECT_EQ(playerdb[1].draws, 1);
  EXPECT_EQ(Listing("rscore"), "Anna 100% 1 0 0\nFred 50% 1 1 1\nZoe  0% 0 1 0\n");
}

TEST_F(PlayersTest, NamesLoseWhiteSpaceAndAreCut) {
  const std::string long_name(60, 'x');
  struct case_t {
    const char *given;
    std::string stored;
  } cases[] = {
      {"John Smith", "JohnSmith"},
      {"\tJo\r\nhn  Sm\vith\f", "JohnSmith"},
      {"   ", "Unknown"},
      {"", "Unknown"},
      {nullptr, "Unknown"},
      {long_name.c_str(), std::string(49, 'x')},
  };
  for (const case_t &c : cases) {
    std::remove(path_.c_str());
    DBUpdatePlayer(c.given, "1-0");
    EXPECT_EQ(ReadFile(), c.stored + " 1 0 0\n");
    EXPECT_STREQ(lname, c.stored.c_str());
  }
  // The cut name is found again for the same opponent.
  DBUpdatePlayer(long_name.c_str(), "0-1");
  EXPECT_EQ(ReadFile(), std::string(49, 'x') + " 1 1 0\n");
}

// The stored name must be a prefix of the name searched for, not the other way round: "Bobby"
// finds "Bob", but "Bo" finds nothing.
TEST_F(PlayersTest, SearchIsCaseSensitiveAndAcceptsAStoredPrefix) {
  WriteFile("Bob 1 0 0\nalice 0 1 0\n");
  DBReadPlayer();
  EXPECT_EQ(DBSearchPlayer("Bob"), 0);
  EXPECT_EQ(DBSearchPlayer("Bobby"), 0);
  EXPECT_EQ(DBSearchPlayer("Bo"), -1);
  EXPECT_EQ(DBSearchPlayer("bob"), -1);
  EXPECT_EQ(DBSearchPlayer("alice"), 1);
  EXPECT_EQ(DBSearchPlayer("Alice"), -1);
  EXPECT_EQ(DBSearchPlayer(""), -1);
  EXPECT_EQ(DBSearchPlayer(nullptr), -1);
  // Because of the prefix rule this win goes to Bob, whose count rises from 1 to 2, and no entry
  // for Bobby is added.
  DBUpdatePlayer("Bobby", "1-0");
  EXPECT_EQ(ReadFile(), "Bob 2 0 0\nalice 0 1 0\n");
}

TEST_F(PlayersTest, ReaderTakesRecordsOfExactlyFourFields) {
  const std::string long_name(200, 'L');
  std::string text =
      "Ann 1 2 3\n"
      "garbage\n"
      "Bob 1 2\n"
      "Cy x 2 3\n"
      "Dee 4 5 6 and more words\n"
      "\n"
      "   Eve\t7\t8\t9\r\n"
      "Fay 99999999999 1 1\n"
      "Gil 1.5 1 1\n" +
      long_name + " 1 1 1\n" +
      std::string("Hal\0x 1 2 3\n", 12) +
      "Ida +2 3 4\n"
      "Jo 1 2 300000000000000000000000000000000000000000000000000\n"
      "# Kay 1 2 3\n"
      "Kim 0 0 0";  // no line end at the end of the file
  WriteFile(text);
  DBReadPlayer();
  std::vector<std::string> want = {"Ann", "Eve", std::string(49, 'L'), "Ida", "Kim"};
  EXPECT_EQ(Names(), want);
  ASSERT_EQ(totalplayers, 5);
  EXPECT_EQ(playerdb[1].losses, 8);
  EXPECT_EQ(playerdb[3].wins, 2);
}

TEST_F(PlayersTest, LinesThatAreNoRecordSurviveTheRewrite) {
  // Each is kept as it is, ahead of the records; blank lines hold nothing and go.
  const std::vector<std::string> kept = {
      "# opponents of the club engine",          // a comment
      "Fay 3000000000 1 1",                      // a count beyond 2^31
      "Bob 1 2",                                 // three fields
      "Dee 4 5 6 and more words",                // more than four
      std::string("Hal\0x 1 2 \x01\xff", 12),   // any bytes
  };
  std::string text = "Ann 1 2 3\n\n";
  for (const std::string &line : kept) text += line + "\n";
  text += "   \nKim 5 0 0\n";
  WriteFile(text);
  LogSetUci(1);
  testing::internal::CaptureStdout();
  DBUpdatePlayer("Ann", "1-0");
  const std::string out = testing::internal::GetCapturedStdout();
  LogSetUci(0);
  std::string want;
  for (const std::string &line : kept) want += line + "\n";
  want += "Kim 5 0 0\nAnn 2 2 3\n";
  EXPECT_EQ(ReadFile(), want);
  // One warning, naming the lines.
  EXPECT_EQ(out, "info string Warning: " + path_ +
                     ": 5 lines that hold no player record kept as they are (lines 3, 4, 5, 6, 7)\n");
  // A second game changes the counts only.
  testing::internal::CaptureStdout();
  DBUpdatePlayer("Kim", "0-1");
  testing::internal::GetCapturedStdout();
  want = want.substr(0, want.find("Kim")) + "Kim 5 1 0\nAnn 2 2 3\n";
  EXPECT_EQ(ReadFile(), want);
}

// An opponent's name may begin with what reads like a comment elsewhere: its
// record is found again and its games add up.
TEST_F(PlayersTest, NamesThatLookLikeCommentsAreRecords) {
  for (const char *name : {"#1Engine", ";Bot", "#"}) {
    std::remove(path_.c_str());
    DBUpdatePlayer(name, "1-0");
    DBUpdatePlayer(name, "0-1");
    DBUpdatePlayer(name, "*");
    EXPECT_EQ(ReadFile(), std::string(name) + " 1 1 1\n") << name;
  }
  // A line of words is still no record and is kept as it is.
  WriteFile("# name wins losses draws\n#Bot 1 2 3\n");
  DBReadPlayer();
  ASSERT_EQ(totalplayers, 1);
  EXPECT_STREQ(playerdb[0].player, "#Bot");
}

TEST_F(PlayersTest, CountsSaturate) {
  WriteFile("Max 2147483647 2147483647 2147483647\n");
  for (const char *result : {"1-0", "0-1", "1/2-1/2"}) DBUpdatePlayer("Max", result);
  EXPECT_EQ(ReadFile(), "Max 2147483647 2147483647 2147483647\n");
}

TEST_F(PlayersTest, MissingOrUnwritableFile) {
  DBReadPlayer();
  EXPECT_EQ(totalplayers, 0);
  EXPECT_EQ(Listing(nullptr), "");
  // A directory cannot be written as a file: the update is lost quietly.
  qelchess_set_option("PlayerLogFile", dir_.c_str());
  DBUpdatePlayer("Fred", "1-0");
  DBReadPlayer();
  EXPECT_EQ(totalplayers, 0);
}

// Each entry starts at 50%, so one more win is enough to lift an opponent to the top of the sorted
// file.
std::string ManyPlayers(int n) {
  std::string text;
  for (int i = 0; i < n; i++) text += "P" + std::to_string(i) + " 1 1 1\n";
  return text;
}

TEST_F(PlayersTest, TheTableOfFiveHundredIsNeverOverrun) {
  // More opponents in the file than the table holds: reading stops, and an
  // update would drop lines, so it changes nothing.
  const std::string crowded = ManyPlayers(600);
  WriteFile(crowded);
  DBReadPlayer();
  EXPECT_EQ(totalplayers, PLAYER_MAX);
  EXPECT_STREQ(playerdb[PLAYER_MAX - 1].player, "P499");
  DBUpdatePlayer("Newcomer", "1-0");
  EXPECT_EQ(ReadFile(), crowded);
  // Even a known opponent is refused here: writing back the 500 entries read would lose P500 to
  // P599.
  DBUpdatePlayer("P3", "1-0");
  EXPECT_EQ(ReadFile(), crowded);

  // Exactly full: a known opponent is counted, a new one is refused.
  const std::string full = ManyPlayers(PLAYER_MAX);
  WriteFile(full);
  DBUpdatePlayer("Newcomer", "1-0");
  EXPECT_EQ(ReadFile(), full);
  DBUpdatePlayer("P7", "1-0");
  DBReadPlayer();
  EXPECT_EQ(totalplayers, PLAYER_MAX);
  // P7 now has 2 1 1, which is 2.5 points of 4 or 62%, ahead of the others at 50%.
  EXPECT_STREQ(playerdb[0].player, "P7");
  EXPECT_EQ(playerdb[0].wins, 2);

  // One place left: the newcomer takes it.
  WriteFile(ManyPlayers(PLAYER_MAX - 1));
  DBUpdatePlayer("Newcomer", "1-0");
  DBReadPlayer();
  EXPECT_EQ(totalplayers, PLAYER_MAX);
  EXPECT_STREQ(playerdb[0].player, "Newcomer");
  // Invalid lines after the last entry do not count as stored opponents.
  WriteFile(ManyPlayers(PLAYER_MAX - 1) + "junk\nmore junk here\n");
  // Were the two junk lines counted, the file would seem to hold 501 opponents and the update
  // would be refused, leaving 499.
  DBUpdatePlayer("Other", "0-1");
  DBReadPlayer();
  EXPECT_EQ(totalplayers, PLAYER_MAX);
}

TEST_F(PlayersTest, Orders) {
  WriteFile(
      "bob 1 1 0\n"      // 50
      "Bob 3 0 2\n"      // 80 (3 + 1 points of 5)
      "alice 4 1 0\n"    // 80
      "Zed 2 1 0\n"      // 66, fractional 0.664
      "Idle 0 0 0\n"     // no games: 0
      "Yan 67 34 0\n"    // 66, fractional 0.663
      "Max 5 0 0\n");    // 100
  DBReadPlayer();
  DBSortPlayer("name");
  // Names compare by character code, so capitals come before all lower-case letters.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "Idle", "Max", "Yan", "Zed", "alice", "bob"}));

  // Sorting rearranges the table in place, so the file is read again before each new order is
  // tried.
  DBReadPlayer();
  DBSortPlayer("score");
  std::vector<std::string> by_score = Names();
  ASSERT_EQ(by_score.size(), 7u);
  EXPECT_EQ(by_score[0], "Max");
  // Equal integer percentages may come in either order.
  EXPECT_TRUE((by_score[1] == "Bob" && by_score[2] == "alice") ||
              (by_score[1] == "alice" && by_score[2] == "Bob"));
  EXPECT_TRUE((by_score[3] == "Zed" && by_score[4] == "Yan") ||
              (by_score[3] == "Yan" && by_score[4] == "Zed"));
  EXPECT_EQ(by_score[5], "bob");
  EXPECT_EQ(by_score[6], "Idle");

  // The fractional score tells 2/3 from 67/101, and is also best first.
  DBReadPlayer();
  DBSortPlayer("reverse");
  std::vector<std::string> by_fraction = Names();
  EXPECT_EQ(by_fraction[0], "Max");
  // Places 1 and 2 are not checked, since Bob and alice both have 4 points of 5.
  EXPECT_EQ(by_fraction[3], "Zed");
  EXPECT_EQ(by_fraction[4], "Yan");
  EXPECT_EQ(by_fraction[5], "bob");
  EXPECT_EQ(by_fraction[6], "Idle");

  // Styles are matched by their first letters; anything else keeps file order.
  DBReadPlayer();
  DBSortPlayer("names-please");
  EXPECT_EQ(Names()[0], "Bob");
  const std::vector<std::string> file_order = {"bob", "Bob", "alice", "Zed", "Idle", "Yan", "Max"};
  // "rscore" does not begin with a known style, "sc" stops short of "score", and "Name" differs in
  // case.
  for (const char *style : {"rscore", "sc", "", "Name"}) {
    DBReadPlayer();
    DBSortPlayer(style);
    EXPECT_EQ(Names(), file_order) << style;
  }
  DBReadPlayer();
  DBSortPlayer(nullptr);
  EXPECT_EQ(Names(), file_order);

  // These indexes rely on the table still being in file order after the null style above.
  EXPECT_LT(namecompare(&playerdb[1], &playerdb[0]), 0);  // "Bob" before "bob"
  EXPECT_EQ(scorecompare(&playerdb[1], &playerdb[2]), 0);
  EXPECT_GT(rscorecompare(&playerdb[5], &playerdb[3]), 0);  // Yan after Zed
}

TEST_F(PlayersTest, ListingFormatAndEmptyEntries) {
  WriteFile("Ann 1 2 0\nIdle 0 0 0\nMax 5 0 0\nDrew 0 0 3\n");
  // Draws count half, so Drew's three give 1.5 of 3, or 50%. Idle has no games and gets 0% instead
  // of a division by zero.
  EXPECT_EQ(Listing("none"),
            "Ann 33% 1 2 0\n"
            "Idle  0% 0 0 0\n"
            "Max 100% 5 0 0\n"
            "Drew 50% 0 0 3\n");
}

std::string ListingOf(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; i++) text += "P" + std::to_string(i) + " 50% 1 1 0\n";
  return text;
}

TEST_F(PlayersTest, ConsoleListingPausesAfterEveryTenEntries) {
  std::string text;
  // Numbers 10 to 34 all have two digits, so sorting by name keeps them in numeric order; P9 would
  // land after P34.
  for (int i = 10; i < 35; i++) text += "P" + std::to_string(i) + " 1 1 0\n";
  WriteFile(text);
  const std::string prompt = "[Type a character to continue.]\n";

  ProtocolSetConsole(&Protocol, 1);
  EXPECT_EQ(Listing("name"),
            ListingOf(10, 10) + prompt + ListingOf(20, 10) + prompt + ListingOf(30, 5));
  EXPECT_EQ(pause_calls, 2);

  // An answer that ends the wait without going on ("quit") ends the list.
  pause_calls = 0;
  pause_answer = 0;
  // The prompt is printed before the answer is asked for, so it appears even when the answer ends
  // the list.
  EXPECT_EQ(Listing("name"), ListingOf(10, 10) + prompt);
  EXPECT_EQ(pause_calls, 1);

  // A GUI reads the whole list without being asked anything.
  pause_calls = 0;
  ProtocolSetConsole(&Protocol, 0);
  EXPECT_EQ(Listing("name"), ListingOf(10, 25));
  EXPECT_EQ(pause_calls, 0);
}

TEST_F(PlayersTest, CountsSaturateInsteadOfOverflowing) {
  WriteFile("Old 2147483647 2147483647 2147483647\n");
  DBUpdatePlayer("Old", "1-0");
  EXPECT_EQ(ReadFile(), "Old 2147483647 2147483647 2147483647\n");
  // Equal counts give 50%, but their sum is three times the largest int, so the percentage cannot
  // be worked out in int arithmetic.
  EXPECT_EQ(Listing(nullptr), "Old 50% 2147483647 2147483647 2147483647\n");
}

}  // namespace
