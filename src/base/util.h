#pragma once
// Small helpers: saturating number parsing, bounded copies, owned texts, dates, shares.

#include <cstddef>
#include <cstdint>

// Reads a decimal integer: leading blanks skipped, optional sign, digits up to the first
// non-digit; 0 when there are none. Values beyond the type's range saturate.
int StrToIntSat(const char *s);
int64_t StrToInt64Sat(const char *s);
// Same, but also reports whether the whole text (after the blanks) was a valid number
// that fits: returns 1 and stores the value, else 0.
int StrToInt64Exact(const char *s, int64_t *value);

// Copies src into dst of `size` bytes, cut to size - 1 characters and always terminated.
void StrCopy(char *dst, size_t size, const char *src);

// The local date and time as "Sun Dec 20 03:35:40 2026" (24 characters).
void LocalTimeString(char *buf, size_t size);

// part as a percentage of whole; 0 when whole is 0 (no lookups yet, say).
double Percent(uint64_t part, uint64_t whole);

// Owned texts: heap copies, null means not set.
void my_string_set(char **variable, const char *string);
void my_string_clear(char **variable);
void my_string_append(char **dst, const char *src);
int my_string_equal(const char *a, const char *b);
int my_string_case_equal(const char *a, const char *b);
// Writes the machine name ("localhost") into hostname, cut to size - 1 characters.
void my_machine(char *hostname, int size);
