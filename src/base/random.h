#pragma once
// The process-wide random seed.

#include <cstdint>

// Drawn once at start-up from rand() (high 32 bits first); differs from run to run.
extern uint64_t _Random;

void RandomInit(void);
