#pragma once
// Start-up: the command line and the one-time initialisation of every subsystem.

#include <cstdint>

// What the command line asks for.
struct cmdline_t {
  int help;      // usage text requested or an argument not understood
  int bad_hash;  // the hash size was rejected
  int version;
  int sig;
  int bench;
  int tune;
  int xboard;
  int post;
  int easy;
  int manual;
  int64_t hashsize;  // transposition-table slots; 0 = unchanged
  const char *config;  // settings file, or null
};

// Reads the arguments (argv[0] is the program name); stops at a rejected hash size,
// which ends the run before any later argument is looked at.
void CmdLineParse(int argc, char **argv, cmdline_t *cmd);
// Prints the usage text to standard output.
void PrintUsage(const char *progname);

// Brings every subsystem up in its fixed order. console: allow console output (when
// standard output is a terminal); input: start the input thread.
void Initialize(int console, int input);

// The time of each start-up step, filled by InitializeTimed in step order.
inline constexpr int INIT_STEPS_MAX = 24;
struct init_timing_t {
  int count;
  const char *step[INIT_STEPS_MAX];
  double seconds[INIT_STEPS_MAX];
};
// Initialize, recording each step's wall-clock time into timing (which may be null).
void InitializeTimed(int console, int input, init_timing_t *timing);

// Runs the whole program: command line, start-up, front-end loop. Returns the exit code.
int ProgramMain(int argc, char **argv);
