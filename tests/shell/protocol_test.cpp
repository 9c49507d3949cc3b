/*
 * Checks the protocol record as ProtocolInit leaves it, then the calls that change its flags and
 * the log lines these write. The tests work on the global Protocol, and the opponent-name test
 * also changes LOGNAME, which it puts back if it was set.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "shell/log.h"
#include "shell/protocol.h"
#include "shell/random.h"
#include "shell_fixture.h"

using ProtocolTest = ShellTest;

TEST_F(ProtocolTest, StartsWithFortyMovesInFiveMinutes) {
  EXPECT_EQ(Protocol.protocol, 1);
  EXPECT_EQ(Protocol.console, 0);  // tests never run with console output allowed
  EXPECT_EQ(Protocol.TCMove, 40);
  EXPECT_FLOAT_EQ(Protocol.TCTime, 5.0f);
  // TCTime counts minutes and TimeLimit seconds: 5 * 60 = 300 for each side.
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[0], 300.0f);
  EXPECT_FLOAT_EQ(Protocol.TimeLimit[1], 300.0f);
  EXPECT_EQ(Protocol.NextPeriod, 80);
  EXPECT_EQ(Protocol.computer, 1);
  EXPECT_EQ(Protocol.state_flags.load(), 0u);
  EXPECT_STREQ(Protocol.game.InitialFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Protocol.game.result, 4);
  EXPECT_STREQ(Protocol.game.event, "Computer Chess Game");
  EXPECT_STREQ(Protocol.game.site, "localhost");
  EXPECT_STREQ(Protocol.game.round, "*");
}

TEST_F(ProtocolTest, OpponentNameComesFromLogname) {
  const char *old = getenv("LOGNAME");
  // Copied at once, because the setenv and unsetenv calls below may invalidate the pointer getenv
  // returned.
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
  std::regex form("QEL Chess [0-9]+\\.[0-9]+\\.[0-9]+-32");
#else
  std::regex form("QEL Chess [0-9]+\\.[0-9]+\\.[0-9]+-64");
#endif
  EXPECT_TRUE(std::regex_match(Protocol.progname, form)) << Protocol.progname;
}

TEST_F(ProtocolTest, FlagChangesAreLogged) {
  LogSetFile(&LogDefault, "flags.log");
  LogSetState(&LogDefault, 1);
  ProtocolSetFlag(&Protocol, POST);
  ProtocolSetFlag(&Protocol, HARD);
  ProtocolClearFlag(&Protocol, POST);
  EXPECT_EQ(Protocol.state_flags.load(), HARD);
  // HARD is set and QUIT is not, so a true result shows that one matching bit of the mask is
  // enough.
  EXPECT_TRUE(ProtocolFlag(&Protocol, HARD | QUIT));
  EXPECT_FALSE(ProtocolFlag(&Protocol, POST));
  std::string log = Read("flags.log");
  EXPECT_NE(log.find("DEBUG: Set   0x1000\n"), std::string::npos);
  EXPECT_NE(log.find("DEBUG: Set   0x4000\n"), std::string::npos);
  // POST is 0x1000, so the log holds that value twice, once set and once cleared.
  EXPECT_NE(log.find("DEBUG: Clear 0x1000\n"), std::string::npos);
}
