/*
 * Runs an engine as a child process joined by two pipes and passes text lines both ways.
 * EngineStart fills the engine_proc_t that the other functions share. EngineReadLine gathers raw
 * bytes in pending, from which TakeLine cuts lines, so one read may serve several calls.
 * EngineExited and EngineStop record the wait status when they reap the child, and that status
 * outlives EngineStop, so EngineExitText can still be asked afterwards.
 */
#include "engine_proc.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr size_t MAX_LINE = 65536;

// Everything up to and including the first line end, or false.
bool TakeLine(engine_proc_t *engine, std::string *line) {
  const size_t end = engine->pending.find('\n');
  if (end == std::string::npos) {
    if (engine->pending.size() < MAX_LINE) return false;
    // A line without end: hand over what fits and drop the rest up to its end later.
    *line = engine->pending.substr(0, MAX_LINE);
    engine->pending.erase(0, MAX_LINE);
    return true;
  }
  *line = engine->pending.substr(0, end < MAX_LINE ? end : MAX_LINE);
  // The erase goes past the line end even when the line was cut to MAX_LINE, so the next call
  // starts on a fresh line.
  engine->pending.erase(0, end + 1);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool EngineStart(engine_proc_t *engine, const std::string &command, const std::string &dir, int cpu,
                 bool keep_stderr, std::string *error) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  if (pipe(out_pipe) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    close(in_pipe[0]);
    close(in_pipe[1]);
    return false;
  }
  // With exec the engine takes the shell's place and keeps its pid, so SIGKILL and the wait status
  // concern the engine itself, not a shell around it.
  const std::string shell_command = "exec " + command;
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + strerror(errno);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    if (!keep_stderr) {
      const int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) dup2(null_fd, 2);
    }
    // Only the three standard descriptors reach the engine.
    const long max_fd = sysconf(_SC_OPEN_MAX);
    // This also closes the child's spare copies of the pipe ends. If it kept the write end of its
    // own input, it would never see the end of that input when the parent closes its side.
    for (long fd = 3; fd < (max_fd > 0 ? max_fd : 1024) && fd < 65536; fd++) close(static_cast<int>(fd));
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    // An ignored signal stays ignored across exec, so the default is put back for the engine.
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", shell_command.c_str(), static_cast<char *>(nullptr));
    // Reached only if execl fails. EngineStart has already returned true in the parent, so such a
    // failure shows up there as end of output and exit code 127.
    _exit(127);
  }
  // While the parent held the write end of the output pipe, a read could not report the engine's
  // end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  fcntl(in_pipe[1], F_SETFD, FD_CLOEXEC);
  fcntl(out_pipe[0], F_SETFD, FD_CLOEXEC);
  engine->pid = pid;
  engine->to_engine = in_pipe[1];
  engine->from_engine = out_pipe[0];
  engine->pending.clear();
  engine->eof = false;
  engine->exit_status = -1;
  return true;
}

bool EngineSend(engine_proc_t *engine, const std::string &line) {
  if (engine->to_engine < 0) return false;
  const std::string text = line + "\n";
  size_t done = 0;
  // A pipe may take only part of the text, so the loop goes on from the first unwritten byte.
  while (done < text.size()) {
    const ssize_t n = write(engine->to_engine, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int EngineReadLine(engine_proc_t *engine, std::string *line, int64_t deadline_ms) {
  for (;;) {
    // Buffered lines come before the clock check, so they are returned even after the deadline.
    if (TakeLine(engine, line)) return ENGINE_LINE;
    if (engine->eof || engine->from_engine < 0) {
      // A last line without a line end is handed over once; the next call then reports ENGINE_EOF.
      if (!engine->pending.empty()) {
        *line = engine->pending;
        engine->pending.clear();
        return ENGINE_LINE;
      }
      return ENGINE_EOF;
    }
    const int64_t left = deadline_ms - NowMs();
    if (left <= 0) return ENGINE_TIMEOUT;
    pollfd p{engine->from_engine, POLLIN, 0};
    // One wait is capped at 1000000 ms to fit poll's int; the loop then works out the time left
    // again.
    const int r = poll(&p, 1, static_cast<int>(left > 1000000 ? 1000000 : left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[8192];
    const ssize_t n = read(engine->from_engine, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      engine->eof = true;
      continue;
    }
    engine->pending.append(buf, static_cast<size_t>(n));
  }
}

bool EngineExited(engine_proc_t *engine) {
  if (engine->pid < 0) return true;
  // A reaped pid must not be waited for again, hence the stored status answers.
  if (engine->exit_status != -1) return true;
  int status = 0;
  const pid_t r = waitpid(engine->pid, &status, WNOHANG);
  if (r == engine->pid) {
    engine->exit_status = status;
    return true;
  }
  return false;
}

void EngineStop(engine_proc_t *engine, int grace_ms) {
  if (engine->to_engine >= 0) close(engine->to_engine);
  engine->to_engine = -1;
  if (engine->pid >= 0) {
    const int64_t deadline = NowMs() + grace_ms;
    while (!EngineExited(engine) && NowMs() < deadline) usleep(5000);
    if (!EngineExited(engine)) {
      // SIGKILL cannot be caught, so the blocking waitpid below is not left to the engine's
      // goodwill.
      kill(engine->pid, SIGKILL);
      int status = 0;
      if (waitpid(engine->pid, &status, 0) == engine->pid) engine->exit_status = status;
    }
  }
  if (engine->from_engine >= 0) close(engine->from_engine);
  engine->from_engine = -1;
  engine->pid = -1;
}

std::string EngineExitText(const engine_proc_t *engine) {
  if (engine->exit_status == -1) return "running";
  const int s = engine->exit_status;
  if (WIFEXITED(s)) return "exit code " + std::to_string(WEXITSTATUS(s));
  if (WIFSIGNALED(s)) return std::string("signal ") + std::to_string(WTERMSIG(s));
  return "ended";
}
