/*
 * Feeds CmdLineParse short argument lists and checks the flags and values it leaves in cmdline_t.
 * The cases separate two ways a reading can go wrong: help is set for words it can't use, bad_hash
 * for an unacceptable hash size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/init.h"

namespace {

cmdline_t Parse(std::vector<std::string> args) {
  std::vector<char *> argv;
  static std::string prog = "qelchess";
  // The program name fills argv[0], so the words under test start at index 1: {"-s", "12x"} is
  // parsed with a count of 3.
  argv.push_back(prog.data());
  for (auto &a : args) argv.push_back(a.data());
  cmdline_t cmd;
  CmdLineParse(static_cast<int>(argv.size()), argv.data(), &cmd);
  return cmd;
}

}  // namespace

TEST(CmdLine, RecognisesEachWordExactly) {
  EXPECT_TRUE(Parse({"-v"}).version);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_TRUE(Parse({"--sig"}).sig);
  EXPECT_TRUE(Parse({"--bench"}).bench);
  EXPECT_TRUE(Parse({"--tune"}).tune);
  for (const char *x : {"-x", "--xboard", "xboard"}) EXPECT_TRUE(Parse({x}).xboard) << x;
  for (const char *p : {"-p", "--post", "post"}) EXPECT_TRUE(Parse({p}).post) << p;
  EXPECT_TRUE(Parse({"-e"}).easy);
  EXPECT_TRUE(Parse({"--manual"}).manual);
  EXPECT_STREQ(Parse({"-c", "my.ini"}).config, "my.ini");
  EXPECT_STREQ(Parse({"--config", "a b.ini"}).config, "a b.ini");
  cmdline_t all = Parse({"xboard", "post", "-e", "-m", "-s", "1000"});
  EXPECT_FALSE(all.help);
  EXPECT_TRUE(all.xboard && all.post && all.easy && all.manual);
  EXPECT_EQ(all.hashsize, 1000);
}

TEST(CmdLine, UsageForHelpUnknownWordsAndMissingValues) {
  // Words match by case ("-X" and "Xboard" fail), and a value must be an argument of its own, not
  // joined by "=".
  const std::vector<std::vector<std::string>> cases = {
      {"-h"}, {"--help"}, {"-X"}, {"--hashsize=10"}, {"--config=my.ini"}, {"-s"}, {"-c"},
      {"-x", "-c"}, {"Xboard"}, {"-v", "bogus"}, {""},
  };
  for (const auto &c : cases) {
    cmdline_t cmd = Parse(c);
    EXPECT_TRUE(cmd.help) << c.back();
    // A missing size asks for the usage text; it does not count as a bad size.
    EXPECT_FALSE(cmd.bad_hash) << c.back();
  }
}

TEST(CmdLine, HashSizeChecks) {
  // The largest size accepted is 67108863, one below 2^26. The last value is 2^64, which would
  // wrap to 0 in 64 bits and must be refused, not taken for the valid 0.
  struct {
    const char *value;
    int bad;
    int64_t size;
  } cases[] = {
      {"67108863", 0, 67108863}, {"67108864", 1, 0}, {"12x", 1, 0},  {"-1", 1, 0},
      {"0", 0, 0},               {"", 0, 0},         {"1000", 0, 1000},
      {"18446744073709551616", 1, 0},
  };
  for (const auto &c : cases) {
    cmdline_t cmd = Parse({"-s", c.value});
    EXPECT_EQ(cmd.bad_hash, c.bad) << c.value;
    EXPECT_FALSE(cmd.help) << c.value;
    EXPECT_EQ(cmd.hashsize, c.size) << c.value;
  }
}

TEST(CmdLine, BadHashSizeStopsBeforeLaterArguments) {
  cmdline_t cmd = Parse({"-s", "12x", "-h"});
  EXPECT_TRUE(cmd.bad_hash);
  // Reading ended at "12x", so "-h" was not seen.
  EXPECT_FALSE(cmd.help);
  // A request for the usage text earlier on does not stop the reading: the bad size
  // still ends the run with its own message.
  for (const char *first : {"-h", "--bogus"}) {
    cmdline_t late = Parse({first, "-s", "67108864", "-x"});
    EXPECT_TRUE(late.bad_hash) << first;
    EXPECT_FALSE(late.xboard) << first;
  }
  // The value of -c is always the next argument, even when it looks like an option.
  EXPECT_STREQ(Parse({"-c", "-s"}).config, "-s");
}
