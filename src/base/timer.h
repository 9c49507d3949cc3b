#pragma once
// Elapsed-time measurement on a monotonic clock, and the wall clock for stamps.

#include <cstdint>

// A point in time on the monotonic clock (never steps back when the wall clock is set).
struct timer__t {
  int64_t tv_sec;
  int32_t tv_usec;
};

void TimerStart(timer__t *timer);
// Seconds since TimerStart, microsecond resolution.
double TimerElapsed(const timer__t *timer);

// Current wall-clock time (seconds and microseconds since the epoch).
void TimerWallClock(int64_t *sec, int32_t *usec);
