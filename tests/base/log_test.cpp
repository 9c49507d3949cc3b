#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/input.h"
#include "base/log.h"
#include "base/util.h"
#include "../app/startup_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  return lines;
}

// A log line starts with "%010ld.%06ld: "; returns what follows, or null without a stamp.
const char *AfterStamp(const std::string &line) {
  if (line.size() < 19) return nullptr;
  for (int i = 0; i < 17; i++) {
    if (i == 10 ? line[i] != '.' : !isdigit(static_cast<unsigned char>(line[i]))) return nullptr;
  }
  if (line[17] != ':' || line[18] != ' ') return nullptr;
  return line.c_str() + 19;
}

}  // namespace

class LogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    LogSetFile(&LogDefault, "t.log");
    LogSetState(&LogDefault, 1);
  }
};

TEST_F(LogTest, EveryLineHasATimeStampAndItsTag) {
  testing::internal::CaptureStdout();
  Log("trace %d\n", 1);
  Output("move %s\n", "e2e4");
  OutputConsole("board\nsecond line\n");
  std::string out = testing::internal::GetCapturedStdout();
  // Not a console run: only Output reaches standard output.
  EXPECT_EQ(out, "move e2e4\n");
  auto lines = Lines(Read("t.log"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");  // every opening starts with an empty line
  const char *tags[] = {"DEBUG: trace 1", "OUT: move e2e4", "CONSOLE: board", "CONSOLE: second line"};
  for (int i = 0; i < 4; i++) {
    const char *rest = AfterStamp(lines[i + 1]);
    ASSERT_NE(rest, nullptr) << lines[i + 1];
    EXPECT_STREQ(rest, tags[i]);
  }
}

TEST_F(LogTest, ConsoleRunsPrintConsoleText) {
  LogSetConsole(1);
  testing::internal::CaptureStdout();
  OutputConsole("for a person\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "for a person\n");
  LogSetConsole(0);
}

TEST_F(LogTest, AnUnfinishedLineIsContinuedWithoutANewStamp) {
  Log("start ");
  Log("and %s\n", "end");
  Log("100%% sure: %s\n", "%d %s %n");
  auto lines = Lines(Read("t.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("DEBUG: start and end"), std::string::npos) << lines[1];
  // A "%" in the finished text is never formatted again.
  EXPECT_NE(lines[2].find("DEBUG: 100% sure: %d %s %n"), std::string::npos) << lines[2];
}

TEST_F(LogTest, LongMessagesAreCut) {
  std::string big(10000, 'x');
  testing::internal::CaptureStdout();
  Output("%s", big.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.size(), static_cast<size_t>(OUTPUT_MAX));
  EXPECT_EQ(out.substr(out.size() - 4), "x...");
  // A cut message keeps its line end, so that the next one starts a line of its own;
  // the cut never falls inside a UTF-8 character.
  struct {
    size_t length;
    const char *piece;
  } cases[] = {{4094, "x"}, {4095, "x"}, {4096, "x"}, {65536, "x"}, {5000, "\xc3\xa9"}};
  for (const auto &c : cases) {
    std::string text;
    while (text.size() < c.length) text += c.piece;
    testing::internal::CaptureStdout();
    Output("Error (unknown command): %s\n", text.c_str());
    Output("pong 3\n");
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 2u) << c.length;
    EXPECT_LE(lines[0].size(), static_cast<size_t>(OUTPUT_MAX - 1)) << c.length;
    EXPECT_EQ(lines[1], "pong 3") << c.length;
    const bool cut = c.length + 26 > static_cast<size_t>(OUTPUT_MAX);
    EXPECT_EQ(lines[0].size() >= 3 && lines[0].substr(lines[0].size() - 3) == "...", cut) << c.length;
    EXPECT_EQ(Printable(lines[0], OUTPUT_MAX), lines[0]) << "a character cut apart at " << c.length;
  }
  Log("\n");
  // Finished text handed to the log directly is kept whole.
  LogTagged(&LogDefault, "RAW: ", big.c_str());
  EXPECT_NE(Read("t.log").find("RAW: " + big), std::string::npos);
}

TEST_F(LogTest, ANewFileNameClosesTheOldFileAndTruncatesTheNew) {
  Log("one\n");
  Write("u.log", "stale\n");
  LogSetFile(&LogDefault, "u.log");
  Log("two\n");
  EXPECT_NE(Read("t.log").find("one"), std::string::npos);
  std::string u = Read("u.log");
  EXPECT_EQ(u.find("stale"), std::string::npos);
  EXPECT_EQ(u[0], '\n');
  EXPECT_NE(u.find("DEBUG: two"), std::string::npos);
  // Off and on again without append truncates at the next write.
  LogSetState(&LogDefault, 0);
  Log("lost\n");
  LogSetState(&LogDefault, 1);
  Log("three\n");
  u = Read("u.log");
  EXPECT_EQ(u.find("two"), std::string::npos);
  EXPECT_EQ(u.find("lost"), std::string::npos);
  EXPECT_NE(u.find("three"), std::string::npos);
}

TEST_F(LogTest, UnwritableFileLosesMessagesQuietly) {
  LogSetFile(&LogDefault, "no/such/dir/x.log");
  testing::internal::CaptureStdout();
  Log("gone\n");
  Output("still printed\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still printed\n");
}

TEST_F(LogTest, TwoThreadsNeverInterleaveInsideAMessage) {
  auto writer = [](char c) {
    std::string body(200, c);
    for (int i = 0; i < 300; i++) Log("%s\n", body.c_str());
  };
  // Reconfigure the tag on one thread while the others write; each message keeps a tag.
  std::thread a(writer, 'a'), b(writer, 'b');
  std::thread c([] {
    for (int i = 0; i < 300; i++) {
      LogSetNewlinePrefix(&LogDefault, (i & 1) ? "DEBUG: " : "OTHER: ");
      LogTaggedLine(&LogDefault, "PEEK: ", "line");
    }
  });
  a.join();
  b.join();
  c.join();
  auto lines = Lines(Read("t.log"));
  ASSERT_EQ(lines.size(), 901u);
  const std::string as(200, 'a'), bs(200, 'b');
  const std::string whole[] = {"DEBUG: " + as, "DEBUG: " + bs, "OTHER: " + as, "OTHER: " + bs, "PEEK: line"};
  for (size_t i = 1; i < lines.size(); i++) {
    const char *rest = AfterStamp(lines[i]);
    ASSERT_NE(rest, nullptr) << lines[i];
    bool known = false;
    for (const auto &w : whole) known |= (w == rest);
    ASSERT_TRUE(known) << lines[i];
  }
}

TEST_F(LogTest, DumpChannelHasNoStampsOrTags) {
  LogSetFile(&LogDump, "d.log");
  LogSetState(&LogDump, 1);
  LogString(&LogDump, "ply %d\n", 3);
  EXPECT_EQ(Read("d.log"), "\nply 3\n");
}

TEST(PrintableText, ControlBytesAreWrittenOutAndLongTextsCut) {
  struct {
    std::string text;
    size_t limit;
    std::string shown;
  } cases[] = {
      {"e2e4", 200, "e2e4"},
      {std::string("a\0b", 3), 200, "a"},  // a C string ends at its NUL
      {"\x01\x1b[2J\x7f\r\n\t", 200, "\\x01\\x1b[2J\\x7f\\x0d\\x0a\\x09"},
      {"caf\xc3\xa9 \xe2\x82\xac", 200, "caf\xc3\xa9 \xe2\x82\xac"},   // UTF-8 stays as it is
      {"\xe9t\xc3", 200, "\\xe9t\\xc3"},                                  // Latin-1 or a cut character does not
      {"\xc2\x85", 200, "\\xc2\\x85"},                                   // nor a C1 control character
      {"\xed\xa0\x80", 200, "\\xed\\xa0\\x80"},                          // nor a surrogate
      {std::string(300, 'y'), 200, std::string(200, 'y') + "..."},
      {std::string(200, 'y'), 200, std::string(200, 'y')},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},               // characters are counted, not bytes
  };
  for (const auto &c : cases) EXPECT_EQ(Printable(c.text.c_str(), c.limit), c.shown) << c.text;
  EXPECT_EQ(Printable(static_cast<const char *>(nullptr)), "");
}

TEST(OwnedText, SetAppendClearCompare) {
  char *s = nullptr;
  my_string_append(&s, "ab");
  EXPECT_STREQ(s, "ab");
  my_string_append(&s, "cd");
  EXPECT_STREQ(s, "abcd");
  my_string_set(&s, s);  // setting a text from itself keeps it
  EXPECT_STREQ(s, "abcd");
  EXPECT_TRUE(my_string_equal(s, "abcd"));
  EXPECT_FALSE(my_string_equal(s, "ABCD"));
  EXPECT_TRUE(my_string_case_equal(s, "ABCD"));
  EXPECT_FALSE(my_string_case_equal(s, "ABC"));
  my_string_clear(&s);
  EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(my_string_equal(nullptr, nullptr));
  EXPECT_FALSE(my_string_case_equal(nullptr, "x"));
  char host[4];
  my_machine(host, sizeof host);
  EXPECT_STREQ(host, "loc");
}
