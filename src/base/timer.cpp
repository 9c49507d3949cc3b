/*
 * Splits clock readings into seconds and microseconds; TimerElapsed takes its end point through
 * TimerStart, so both ends share one clock.
 */
#include "base/timer.h"

#include <chrono>

void TimerStart(timer__t *timer) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  timer->tv_sec = us / 1000000;
  timer->tv_usec = static_cast<int32_t>(us % 1000000);
}

double TimerElapsed(const timer__t *timer) {
  timer__t now;
  TimerStart(&now);
  // The microsecond difference may be negative: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2.
  return static_cast<double>(now.tv_sec - timer->tv_sec) + (now.tv_usec - timer->tv_usec) / 1000000.0;
}

void TimerWallClock(int64_t *sec, int32_t *usec) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  *sec = us / 1000000;
  *usec = static_cast<int32_t>(us % 1000000);
}
