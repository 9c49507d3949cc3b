#include "base/util.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// Parses sign and digits at s (after leading white space). Saturates at the int64 range.
// Returns a pointer after the last digit (s itself when there were no digits).
const char *ParseInt64(const char *s, int64_t *value, bool *overflow) {
  const char *p = s;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char *digits = p;
  // Accumulate as a negative number, whose range is one larger.
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  *overflow = false;
  for (; isdigit(static_cast<unsigned char>(*p)); p++) {
    int d = *p - '0';
    if (acc < (lowest + d) / 10) {
      *overflow = true;
      acc = lowest;
    } else if (!*overflow) {
      acc = acc * 10 - d;
    }
  }
  if (p == digits) {
    *value = 0;
    return s;
  }
  if (negative) {
    *value = acc;
  } else if (acc == lowest) {
    *overflow = true;
    *value = std::numeric_limits<int64_t>::max();
  } else {
    *value = -acc;
  }
  return p;
}

}  // namespace

int64_t StrToInt64Sat(const char *s) {
  if (s == nullptr) return 0;
  int64_t v;
  bool overflow;
  ParseInt64(s, &v, &overflow);
  return v;
}

int StrToIntSat(const char *s) {
  int64_t v = StrToInt64Sat(s);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int StrToInt64Exact(const char *s, int64_t *value) {
  if (s == nullptr) return 0;
  bool overflow;
  const char *end = ParseInt64(s, value, &overflow);
  // Like strtol: an empty text converts to 0, anything left over is an error.
  return !overflow && *end == '\0';
}

void StrCopy(char *dst, size_t size, const char *src) {
  if (size == 0) return;
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) memcpy(dst, src, n);
  dst[n] = '\0';
}

void LocalTimeString(char *buf, size_t size) {
  time_t now = time(nullptr);
  struct tm tm_now;
  if (size == 0) return;
  buf[0] = '\0';
  if (localtime_r(&now, &tm_now) == nullptr) return;
  // The classic asctime form: the day of the month padded with a blank.
  strftime(buf, size, "%a %b %e %H:%M:%S %Y", &tm_now);
}

double Percent(uint64_t part, uint64_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void my_string_set(char **variable, const char *string) {
  char *copy = strdup(string ? string : "");
  if (copy == nullptr) abort();
  free(*variable);
  *variable = copy;
}

void my_string_clear(char **variable) {
  free(*variable);
  *variable = nullptr;
}

void my_string_append(char **dst, const char *src) {
  if (src == nullptr) src = "";
  size_t a = *dst ? strlen(*dst) : 0, b = strlen(src);
  char *joined = static_cast<char *>(malloc(a + b + 1));
  if (joined == nullptr) abort();
  if (a) memcpy(joined, *dst, a);
  memcpy(joined + a, src, b + 1);
  free(*dst);
  *dst = joined;
}

int my_string_equal(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return a == b;
  return strcmp(a, b) == 0;
}

int my_string_case_equal(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return a == b;
  return strcasecmp(a, b) == 0;
}

void my_machine(char *hostname, int size) {
  if (size <= 0) return;
  snprintf(hostname, static_cast<size_t>(size), "%s", "localhost");
}
