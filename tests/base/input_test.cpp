/*
 * Checks how a command line is cut into words and how first words are compared. InputSplit trims
 * the line in place and points each word at its start, so a word runs on to the end of the line.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/input.h"

// Words that are missing come back as empty strings, not null.
TEST(SplitInput, WordsRunToTheEndAndTrailingBlanksGo) {
  struct {
    const char *line, *trimmed, *t0, *t1, *t2;
  } cases[] = {
      {"usermove e2e4\n", "usermove e2e4", "usermove e2e4", "e2e4", ""},
      {"   go   \n", "   go", "go", "", ""},
      {"setboard a b c d\r\n", "setboard a b c d", "setboard a b c d", "a b c d", "b c d"},
      {"", "", "", "", ""},
      {"   \n", "", "", "", ""},
      {"\tlevel\t40 5 0", "\tlevel\t40 5 0", "level\t40 5 0", "40 5 0", "5 0"},
  };
  for (const auto &c : cases) {
    // The text is changed in place, so each function gets its own copy.
    std::string buf = c.line;
    char *words[3];
    InputSplit(buf.data(), words);
    EXPECT_STREQ(buf.c_str(), c.trimmed) << c.line;
    EXPECT_STREQ(words[0], c.t0) << c.line;
    EXPECT_STREQ(words[1], c.t1) << c.line;
    EXPECT_STREQ(words[2], c.t2) << c.line;
    std::string trimmed = c.line;
    InputTrim(trimmed.data());
    EXPECT_STREQ(trimmed.c_str(), c.trimmed) << c.line;
  }
}

TEST(SplitInput, HighBytesAreOrdinaryCharacters) {
  std::string buf = "\xff\xfe x\xe9 ";
  char *words[3];
  InputSplit(buf.data(), words);
  EXPECT_STREQ(words[0], "\xff\xfe x\xe9");
  EXPECT_STREQ(words[1], "x\xe9");
}

// Leading blanks are skipped and a blank or tab ends the word, so "  quit" matches "quit" and
// "quitter" does not.
TEST(TokenEq, ComparesFirstWordsExactly) {
  struct {
    const char *s, *t;
    int eq;
  } cases[] = {
      {"quit", "quit", 1}, {"quit now", "quit", 1}, {"quitter", "quit", 0}, {"qui", "quit", 0},
      {"Quit", "quit", 0}, {"", "", 1},             {"", "quit", 0},        {"  quit", "quit", 1},
      {"go\tx", "go", 1},
  };
  for (const auto &c : cases) EXPECT_EQ(tokeneq(c.s, c.t), c.eq) << c.s << " / " << c.t;
}
