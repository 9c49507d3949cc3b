/*
 * Checks the global Protocol record: the defaults a test starts with, the names it carries, and
 * how its flags change and are logged. The defaults are read as they stand when a test begins,
 * while the opponent name is tested by changing the environment and running ProtocolInit again.
 * The flag test turns logging on first, then compares both the flag word and the log file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/log.h"
#include "record/protocol.h"
#include "base/random.h"
#include "../app/startup_fixture.h"

using ProtocolTest = ShellTest;

TEST_F(ProtocolTest, StartsWithFortyMovesInFiveMinutes) {
  EXPECT_EQ(Protocol.protocol, 1);
  EXPECT_EQ(Protocol.console, 0);  // tests never run with console output allowed
  EXPECT_EQ(Protocol.TCMove, 40);
  EXPECT_FLOAT_EQ(Protocol.TCTime, 5.0f);
  // TCTime is in minutes and TimeLimit in seconds: 5 * 60 = 300 for each side.
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 300.0f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 300.0f);
  // Counted in half moves: 40 moves by both sides make 80.
  EXPECT_EQ(Protocol.NextPeriod, 80);
  EXPECT_EQ(Protocol.computer, 1);
  EXPECT_EQ(Protocol.state_flags.load(), 0u);
  EXPECT_STREQ(Protocol.game.InitialFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Protocol.game.result, GAME_UNFINISHED);
  EXPECT_STREQ(Protocol.game.event, "Computer Chess Game");
  EXPECT_STREQ(Protocol.game.site, "localhost");
  EXPECT_STREQ(Protocol.game.round, "*");
}

TEST_F(ProtocolTest, OpponentNameComesFromLogname) {
  const char *old = getenv("LOGNAME");
  // Copied because the setenv below may overwrite or free the text that old points to.
  std::string saved = old ? old : "";
  setenv("LOGNAME", "alice", 1);
  ProtocolInit(&Protocol);
  EXPECT_STREQ(Protocol.name, "alice");
  unsetenv("LOGNAME");
  ProtocolInit(&Protocol);
  EXPECT_STREQ(Protocol.name, "Unknown");
  if (old) setenv("LOGNAME", saved.c_str(), 1);
}

TEST_F(ProtocolTest, VersionStringNamesTheBuild) {
#ifdef QEL_BUILD_32BIT
  const std::string suffix = "-32";
#else
  const std::string suffix = "-64";
#endif
  // "QEL Chess", a blank, three numbers joined by points, the build suffix.
  std::string name = Protocol.progname;
  ASSERT_EQ(name.rfind("QEL Chess ", 0), 0u) << name;
  // Guards the unsigned subtractions below, which would wrap on a short name. "QEL Chess 1.2.3-64"
  // has 18 characters, so number gets 18 - 10 - 3 = 5 of them.
  ASSERT_GT(name.size(), 10 + suffix.size());
  EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix) << name;
  std::string number = name.substr(10, name.size() - 10 - suffix.size());
  int points = 0;
  for (char c : number) {
    if (c == '.') points++;
    else EXPECT_TRUE(isdigit(static_cast<unsigned char>(c))) << name;
  }
  EXPECT_EQ(points, 2) << name;
  EXPECT_FALSE(number.empty() || number.front() == '.' || number.back() == '.') << name;
}

TEST_F(ProtocolTest, FlagChangesAreLogged) {
  LogSetFile(&LogDefault, "flags.log");
  LogSetState(&LogDefault, 1);
  ProtocolSetFlag(&Protocol, POST);
  ProtocolSetFlag(&Protocol, HARD);
  ProtocolClearFlag(&Protocol, POST);
  EXPECT_EQ(Protocol.state_flags.load(), HARD);
  // One matching bit is enough: QUIT is not set, yet the combined mask reports true.
  EXPECT_TRUE(ProtocolFlag(&Protocol, HARD | QUIT));
  EXPECT_FALSE(ProtocolFlag(&Protocol, POST));
  std::string log = Read("flags.log");
  EXPECT_NE(log.find("DEBUG: Set   0x1000\n"), std::string::npos);
  EXPECT_NE(log.find("DEBUG: Set   0x4000\n"), std::string::npos);
  EXPECT_NE(log.find("DEBUG: Clear 0x1000\n"), std::string::npos);
}
