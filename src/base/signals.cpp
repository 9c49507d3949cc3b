#include "base/signals.h"

#include <csignal>

#include <atomic>

namespace {

// Lock-free, so that a handler on either thread may read and write them.
std::atomic<int> holds{0};
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Ends the process the way the signal would have: its exit status says why.
void Die(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

extern "C" void OnStopSignal(int sig) {
  pending.store(sig);
  if (holds.load() == 0) Die(sig);
}

}  // namespace

void SignalsInit(void) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // A write interrupted by the handler goes on where it was.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A write past the file-size limit then fails with EFBIG, which is reported
  // like any other failed write, instead of killing the engine mid-game.
  signal(SIGXFSZ, SIG_IGN);
}

signal_hold_t::signal_hold_t() { holds.fetch_add(1); }

signal_hold_t::~signal_hold_t() {
  if (holds.fetch_sub(1) == 1) {
    int sig = pending.load();
    if (sig != 0) Die(sig);
  }
}
