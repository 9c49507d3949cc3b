// The suite solvers over small files: which records count as solved, the STS
// points, the lines printed, and files that cannot be read.
#include "suite/solve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../app/startup_fixture.h"
#include "search/searchparams.h"

namespace {

// Mates in two and three from the WAC suite: every search to depth 6 finds them.
constexpr const char *WAC001 = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -";  // Qg6
constexpr const char *WAC004 = "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -";   // Qxh7+
constexpr const char *WAC005 = "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -";           // Qc4+
constexpr const char *WAC050 = "k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - -";       // Rxb6+

class SolveTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    memset(&sp_, 0, sizeof sp_);
    sp_.protocol = 1;
    sp_.SearchDepth = 6;
    sp_.listen = 0;
  }
  // Runs a suite over text written to a file and returns what it printed.
  std::string Run(const std::string &text, bool sts) {
    Write("suite.epd", text);
    testing::internal::CaptureStdout();
    if (sts)
      SolveSTS("suite.epd", &sp_, &result_);
    else
      Solve("suite.epd", &sp_, &result_);
    return testing::internal::GetCapturedStdout();
  }
  // The lines of out that start with prefix, in order.
  static std::vector<std::string> Lines(const std::string &out, const std::string &prefix) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < out.size()) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(pos, end - pos);
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
      pos = end + 1;
    }
    return lines;
  }
  searchparams_t sp_;
  solveresult_t result_{};
};

TEST_F(SolveTest, CountsTheRecordsWhoseBestMoveIsPlayed) {
  std::string text;
  text += "# a comment line is no record\r\n";
  text += "\r\n";
  text += std::string(WAC001) + " bm Qg6; id \"WAC.001\";\r\n";
  // Either of two best moves counts.
  text += std::string(WAC004) + " bm Rh1, Qxh7+; id \"WAC.004\";\r\n";
  // Without "bm" nothing is correct.
  text += std::string(WAC005) + " id \"WAC.005\";\r\n";
  // A best move the engine does not play.
  text += std::string(WAC005) + " bm Qxd6; id \"WAC.005b\";\r\n";
  // The last line has no line end.
  text += std::string(WAC050) + " bm Rxb6+; id \"WAC.050\";";
  std::string out = Run(text, false);

  EXPECT_EQ(result_.total, 5);
  EXPECT_EQ(result_.correct, 3);
  std::vector<std::string> moves = Lines(out, "move=");
  std::vector<std::string> expected = {"move=Qg6 (Correct)", "move=Qxh7+ (Correct)", "move=Qc4+ (Incorrect)",
                                       "move=Qc4+ (Incorrect)", "move=Rxb6+ (Correct)"};
  EXPECT_EQ(moves, expected) << out;
  std::vector<std::string> counts = Lines(out, "Correct=");
  std::vector<std::string> running = {"Correct=1 Total=1", "Correct=2 Total=2", "Correct=2 Total=3",
                                      "Correct=2 Total=4", "Correct=3 Total=5"};
  EXPECT_EQ(counts, running);
  EXPECT_EQ(Lines(out, "============================").size(), 5u);
  EXPECT_TRUE(Lines(out, "Total score=").empty());
  // The node total is the sum over the searches, printed last.
  ASSERT_GT(result_.nodes, 0u);
  std::string tail = "\nTotal nodes = " + std::to_string(result_.nodes) + "\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  // Without a time of its own each record gets ten seconds.
  EXPECT_FLOAT_EQ(sp_.ST, SOLVE_DEFAULT_ST);
}

TEST_F(SolveTest, EveryRecordIsSearchedFromEmptyTables) {
  // The same record twice: nothing learnt in the first search may shorten the second.
  std::string record = std::string(WAC050) + " bm Rxb6+;\n";
  Run(record, false);
  const uint64_t once = result_.nodes;
  Run(record + record, false);
  EXPECT_EQ(result_.total, 2);
  EXPECT_EQ(result_.nodes, 2 * once);
}

TEST_F(SolveTest, StsRecordsScoreTheMovePlayed) {
  struct case_t {
    const char *record;
    int64_t score, max;  // running sums after the record
  } cases[] = {
      // Qg6 is played: 5 of the record's 10.
      {" bm Qg6; c0 \"Qh4=10, Qg6=5\";", 5, 10},
      // Not listed: nothing, and the maximum still counts.
      {" bm Qg6; c0 \"Qh4=7\";", 5, 17},
      // Listed without points: 100000.
      {" bm Qg6; c0 \"Qg6\";", 100005, 100017},
      // No c0: nothing of nothing.
      {" bm Qg6;", 100005, 100017},
      // A move that is not legal here is no entry, and its points go with it.
      {" c0 \"Qxh7=50, Qg6=3\";", 100008, 100020},
  };
  std::string text;
  for (const case_t &c : cases) text += std::string(WAC001) + c.record + "\n";
  std::string out = Run(text, true);

  std::vector<std::string> expected;
  for (const case_t &c : cases)
    expected.push_back("Total score=" + std::to_string(c.score) + " Max=" + std::to_string(c.max));
  EXPECT_EQ(Lines(out, "Total score="), expected) << out;
  EXPECT_EQ(result_.score, 100008);
  EXPECT_EQ(result_.max, 100020);
  // "(Correct)" still follows bm, which the last record lacks.
  EXPECT_EQ(result_.correct, 4);
  EXPECT_EQ(result_.total, 5);
}

TEST_F(SolveTest, AnUnreadableFileIsReportedInOneLine) {
  for (const char *file : {"no-such-file.epd", "", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(file ? file : "(null)");
    const std::string line = std::string("Error opening file ") + (file ? file : "") + "\n";
    testing::internal::CaptureStdout();
    Solve(file, &sp_, &result_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(result_.total, 0);
    testing::internal::CaptureStdout();
    SolveSTS(file, &sp_, &result_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
  }
}

TEST_F(SolveTest, AFileWithoutRecordsPrintsOnlyTheNodeTotal) {
  std::string out = Run("\n# nothing\nnot a record\n8/8/8/8 w\n", false);
  EXPECT_EQ(out, "\nTotal nodes = 0\n");
  EXPECT_EQ(result_.total, 0);
}

}  // namespace
