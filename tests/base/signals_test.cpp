// A stop signal (SIGTERM, SIGHUP) that arrives while a file is written ends the
// program only once the file is complete; with no write under way it ends it at once.
#include "base/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/fileio.h"

namespace {

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SignalsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The same name in the death test's child, which runs the test again from the start.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qel_signals_") + test->test_suite_name() + "_" + test->name();
    for (char &c : name)
      if (c == '/') c = '_';
    path_ = ::testing::TempDir() + name;
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

// The signal comes between two pieces of one write: both pieces reach the file.
TEST_P(SignalsTest, AppendInterruptedBySignalIsWrittenWhole) {
  const int sig = GetParam();
  EXPECT_EXIT(
      {
        SignalsInit();
        FileAppend(path_.c_str(), [sig](FILE *f) {
          fputs("first half\n", f);
          raise(sig);
          return fputs("second half\n", f) >= 0;
        });
        _exit(0);
      },
      ::testing::KilledBySignal(sig), "");
  EXPECT_EQ(Read(path_), "first half\nsecond half\n");
}

TEST_P(SignalsTest, ReplacedFileIsNewWholeAfterSignal) {
  const int sig = GetParam();
  { std::ofstream(path_) << "old\n"; }
  EXPECT_EXIT(
      {
        SignalsInit();
        FileWriteReplacing(path_.c_str(), [sig](FILE *f) {
          fputs("new 1\n", f);
          raise(sig);
          return fputs("new 2\n", f) >= 0;
        });
        _exit(0);
      },
      ::testing::KilledBySignal(sig), "");
  EXPECT_EQ(Read(path_), "new 1\nnew 2\n");
}

// Holds nest: the program ends when the outermost one ends, not before.
TEST_P(SignalsTest, OutermostHoldDecides) {
  const int sig = GetParam();
  EXPECT_EXIT(
      {
        SignalsInit();
        {
          signal_hold_t outer;
          { signal_hold_t inner; raise(sig); }
          std::ofstream(path_) << "after the inner hold\n";
        }
        std::ofstream(path_, std::ios::app) << "after the outer hold\n";
        _exit(0);
      },
      ::testing::KilledBySignal(sig), "");
  EXPECT_EQ(Read(path_), "after the inner hold\n");
}

TEST_P(SignalsTest, NoWriteUnderWayEndsAtOnce) {
  const int sig = GetParam();
  EXPECT_EXIT(
      {
        SignalsInit();
        raise(sig);
        std::ofstream(path_) << "never\n";
        _exit(0);
      },
      ::testing::KilledBySignal(sig), "");
  EXPECT_EQ(Read(path_), "");
}

INSTANTIATE_TEST_SUITE_P(StopSignals, SignalsTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
