// Start-up time: from process start until the first input line has been read, measured by
// starting the real qelchess binary with "quit" waiting on its standard input; the
// shell's own start-up steps in process, without the tables of the other subsystems; and,
// printed after the benchmarks, each step's share of a first start-up (one fresh child
// process per sample, so no step finds its work done by an earlier run).
//
// The binary is looked for next to this benchmark, or named by QEL_BINARY.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/game.h"
#include "app/init.h"
#include "base/log.h"
#include "app/options.h"
#include "record/protocol.h"

extern char **environ;

namespace {

std::string BinaryPath() {
  if (const char *env = getenv("QEL_BINARY")) return env;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "qelchess";
  self[n] = '\0';
  std::string dir(self);
  return dir.substr(0, dir.rfind('/') + 1) + "qelchess";
}

// Runs the binary once with "quit" on its input; returns its exit status or -1.
int RunOnce(const std::string &binary, const char *arg) {
  int in[2];
  if (pipe(in) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string prog = binary;
  char *argv[] = {prog.data(), const_cast<char *>(arg), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    return -1;
  }
  ssize_t w = write(in[1], "quit\n", 5);
  (void)w;
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ProcessToFirstLine(benchmark::State &state) {
  std::string binary = BinaryPath();
  if (access(binary.c_str(), X_OK) != 0) {
    state.SkipWithError(("no qelchess binary at " + binary).c_str());
    return;
  }
  for (auto _ : state) {
    if (RunOnce(binary, "-x") != 0) {
      state.SkipWithError("qelchess did not exit with 0");
      return;
    }
  }
}
BENCHMARK(BM_ProcessToFirstLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The shell's own steps: protocol state, option registry, log channels, version, game.
void BM_ShellSteps(benchmark::State &state) {
  for (auto _ : state) {
    ProtocolInit(&Protocol);
    ProgramOptionsInit(&Option);
    LogInit(&LogDefault);
    OptionApply(&Option, "LogFile");
    OptionApply(&Option, "Log");
    LogInit(&LogDump);
    set_myname(&Protocol);
    GameNew(&Protocol.game);
    benchmark::DoNotOptimize(Protocol.progname);
  }
}
BENCHMARK(BM_ShellSteps)->Unit(benchmark::kMicrosecond);

// Every start-up step of every subsystem, in process, without the reader thread.
void BM_Initialize(benchmark::State &state) {
  for (auto _ : state) Initialize(0, 0);
}
BENCHMARK(BM_Initialize)->Unit(benchmark::kMillisecond);

// One first start-up in a forked child; its step times come back through a pipe.
bool TimedChild(init_timing_t *timing) {
  int fd[2];
  if (pipe(fd) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fd[0]);
    init_timing_t t{};
    InitializeTimed(0, 0, &t);
    ssize_t w = write(fd[1], &t, sizeof t);
    _exit(w == static_cast<ssize_t>(sizeof t) ? 0 : 1);
  }
  close(fd[1]);
  size_t got = 0;
  char *buf = reinterpret_cast<char *>(timing);
  while (got < sizeof *timing) {
    const ssize_t n = read(fd[0], buf + got, sizeof *timing - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == sizeof *timing && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The median time of each step over `samples` first start-ups, and its share of the total.
void PrintStepShares(int samples) {
  std::vector<init_timing_t> runs;
  for (int i = 0; i < samples; ++i) {
    init_timing_t t{};
    if (TimedChild(&t)) runs.push_back(t);
  }
  if (runs.empty()) {
    printf("start-up steps: no sample\n");
    return;
  }
  const int steps = runs[0].count;
  std::vector<double> median(static_cast<size_t>(steps));
  double total = 0;
  for (int s = 0; s < steps; ++s) {
    std::vector<double> v;
    for (const init_timing_t &t : runs) v.push_back(t.seconds[s]);
    std::sort(v.begin(), v.end());
    median[static_cast<size_t>(s)] = v[v.size() / 2];
    total += median[static_cast<size_t>(s)];
  }
  printf("\nStart-up steps (Initialize in a fresh process, median of %zu):\n", runs.size());
  for (int s = 0; s < steps; ++s) {
    const double ms = median[static_cast<size_t>(s)] * 1000.0;
    printf("  %-52s %8.3f ms %5.1f %%\n", runs[0].step[s], ms, total > 0 ? 100.0 * median[static_cast<size_t>(s)] / total : 0.0);
  }
  printf("  %-52s %8.3f ms\n", "total", total * 1000.0);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintStepShares(9);
  return 0;
}
