#pragma once
// SIGTERM and SIGHUP (a GUI or a terminal going away) end the program, but
// never in the middle of a file write: a write under way finishes first, so
// that a game, the player database or the settings file is either written
// whole or not touched.

// Installs the handlers.
void SignalsInit(void);

// Holds off the end of the program for as long as it lives: a stop signal
// that arrives meanwhile takes effect when the outermost hold ends.
class signal_hold_t {
 public:
  signal_hold_t();
  ~signal_hold_t();
  signal_hold_t(const signal_hold_t &) = delete;
  signal_hold_t &operator=(const signal_hold_t &) = delete;
};
