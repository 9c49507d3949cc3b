#pragma once
// The benchmark: nodes per second over three middlegame positions, each
// searched for a fixed time as in play.

// Fixed time per benchmark position, seconds.
inline constexpr float BENCH_ST = 15.0f;

// Searches the benchmark positions for seconds_per_position each (the
// transposition table is kept between them); returns nodes per second, 0 when
// no time could be measured.
double Bench(float seconds_per_position = BENCH_ST);
// The "bench" command and --bench: prints "kNPS=..." with Bench() / 1000.
void BenchShow(void);
