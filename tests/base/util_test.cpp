/*
 * Pins down the edge cases of the number parsers, the bounded string copy, the local time text and
 * the timer by comparing results with fixed values. The tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/timer.h"
#include "base/util.h"

TEST(StrToIntSat, ReadsLikeAtoiAndSaturates) {
  struct {
    const char *text;
    int value;
  } cases[] = {
      {"48", 48},          {" 7", 7},           {"  -12abc", -12},  {"+5", 5},
      {"", 0},             {"abc", 0},          {"-", 0},           {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"99999999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999999999999999", INT_MIN},     {"12 34", 12},
  };
  for (const auto &c : cases) EXPECT_EQ(StrToIntSat(c.text), c.value) << c.text;
  EXPECT_EQ(StrToIntSat(nullptr), 0);
  EXPECT_EQ(StrToInt64Sat("9223372036854775807"), INT64_MAX);
  // One past the largest value must clamp, not wrap to a negative number.
  EXPECT_EQ(StrToInt64Sat("9223372036854775808"), INT64_MAX);
  EXPECT_EQ(StrToInt64Sat("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64Sat("-9223372036854775809"), INT64_MIN);
}

TEST(StrToInt64Exact, AcceptsOnlyAWholeNumberThatFits) {
  struct {
    const char *text;
    int ok;
    int64_t value;
  } cases[] = {
      {"1000", 1, 1000}, {"0", 1, 0},  {"", 1, 0},     {"-5", 1, -5},
      {"12x", 0, 0},     {"x", 0, 0},  {"12 ", 0, 0},  {"99999999999999999999", 0, 0},
      {" 3", 1, 3},      {"-", 0, 0},
  };
  for (const auto &c : cases) {
    // No accepted row expects -1, so a call that reports success without storing a value fails
    // below.
    int64_t v = -1;
    EXPECT_EQ(StrToInt64Exact(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(StrCopy, CutsAndTerminates) {
  char buf[4];
  StrCopy(buf, sizeof buf, "abcdef");
  EXPECT_STREQ(buf, "abc");
  // The buffer still holds "abc" here, so an empty result shows that a null source writes a
  // terminator.
  StrCopy(buf, sizeof buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST(LocalTimeString, HasTheClassicFixedWidthForm) {
  char buf[64];
  LocalTimeString(buf, sizeof buf);
  // Fatal on mismatch, because the index checks below rely on this length. "Thu Jan  1 00:00:00
  // 1970" has the form expected.
  ASSERT_EQ(strlen(buf), 24u) << buf;
  EXPECT_EQ(buf[3], ' ');
  EXPECT_EQ(buf[13], ':');
  EXPECT_EQ(buf[16], ':');
}

TEST(Timer, ElapsedGrowsAndNeverGoesBack) {
  timer__t t;
  TimerStart(&t);
  double last = 0.0;
  for (int i = 0; i < 1000; i++) {
    double e = TimerElapsed(&t);
    EXPECT_GE(e, last);
    last = e;
  }
  EXPECT_GE(last, 0.0);
  EXPECT_GE(t.tv_usec, 0);
  EXPECT_LT(t.tv_usec, 1000000);
}
