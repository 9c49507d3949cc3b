#pragma once
// An engine as a child process: started through the shell from a command
// line, fed lines on its standard input and read line by line from its
// standard output with a deadline, and ended for good.
#include <sys/types.h>

#include <cstdint>
#include <string>

struct engine_proc_t {
  pid_t pid = -1;
  int to_engine = -1;    // the engine's standard input
  int from_engine = -1;  // the engine's standard output
  std::string pending;   // read but not yet returned as a line
  bool eof = false;      // the engine closed its output
  int exit_status = -1;  // waitpid status once reaped, else -1
};

// Milliseconds on a monotonic clock.
int64_t NowMs();

// Starts "exec COMMAND" under /bin/sh in directory dir (empty: the current
// one), pinned to core cpu when cpu >= 0. Its standard error is discarded
// unless keep_stderr. false with a reason in *error when it cannot start.
bool EngineStart(engine_proc_t *engine, const std::string &command, const std::string &dir, int cpu,
                 bool keep_stderr, std::string *error);
// Writes the line and a line end; false when the engine no longer reads.
bool EngineSend(engine_proc_t *engine, const std::string &line);
// Results of EngineReadLine.
enum { ENGINE_LINE = 1, ENGINE_TIMEOUT = 0, ENGINE_EOF = -1 };
// The next output line (without its line end, a carriage return dropped)
// before the monotonic time deadline_ms. Lines longer than 64 KiB are cut.
int EngineReadLine(engine_proc_t *engine, std::string *line, int64_t deadline_ms);
// Whether the process has ended (reaps it); *status gets its wait status.
bool EngineExited(engine_proc_t *engine);
// Closes its input, gives it grace_ms to leave, then kills it; always reaps it.
void EngineStop(engine_proc_t *engine, int grace_ms);
// A short text for how the process ended ("exit code 3", "signal 11"), or "running".
std::string EngineExitText(const engine_proc_t *engine);
