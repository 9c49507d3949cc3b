#include "base/input.h"

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/log.h"

std::atomic<int> input_status{0};

namespace {
// Set once standard input has ended; the "quit" that stands for it follows.
std::atomic<bool> input_ended{false};
}  // namespace

bool InputEnded(void) { return input_ended.load(); }

namespace {

// How the reader asks the program to stop and learns that it stops; set by InputInit.
input_quit_t quit_hooks;

// Longest line kept whole; the rest of a longer line is dropped rather than executed.
constexpr size_t LINE_LIMIT = 16u << 20;

// A two-state auto-reset signal: raised until the next wait returns.
struct event_t {
  std::mutex m;
  std::condition_variable cv;
  bool raised = false;
  void Raise() {
    std::lock_guard<std::mutex> guard(m);
    raised = true;
    cv.notify_all();
  }
  void Lower() {
    std::lock_guard<std::mutex> guard(m);
    raised = false;
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return raised; });
    raised = false;
  }
};

// The mailbox. Allocated once and never freed, so that the reader thread may still be
// blocked on it while the process exits.
struct mailbox_t {
  std::mutex mutex;
  event_t input_cond;
  event_t wakeup_cond;
  char *inputstr = nullptr;
  size_t capacity = 0;
};

mailbox_t &Mailbox() {
  static mailbox_t *box = new mailbox_t;
  return *box;
}

bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Reads one line without its line end. False at the end of input with nothing read.
bool ReadLine(std::string *line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = getc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < LINE_LIMIT) line->push_back(static_cast<char>(c));
  }
  return any;
}

void input_func() {
  mailbox_t &box = Mailbox();
  std::string line;
  while (!quit_hooks.requested()) {
    // End of input (the GUI closed the pipe) or a read error: leave in order.
    if (!ReadLine(&line)) {
      line = "quit";
      input_ended.store(true);
    }
    // Trim and look for "quit" on local words before anyone else can see the line, so
    // that a running search notices the request at once.
    char *words[3];
    InputSplit(line.data(), words);
    size_t length = strlen(line.c_str());
    if (tokeneq(words[0], "quit")) quit_hooks.request();
    {
      std::lock_guard<std::mutex> guard(box.mutex);
      if (box.capacity < length + 1) {
        size_t capacity = box.capacity ? box.capacity : 4096;
        while (capacity < length + 1) capacity *= 2;
        char *grown = static_cast<char *>(realloc(box.inputstr, capacity));
        if (grown == nullptr) abort();
        box.inputstr = grown;
        box.capacity = capacity;
      }
      memcpy(box.inputstr, line.c_str(), length + 1);
      input_status.store(1);
    }
    box.input_cond.Raise();
    if (quit_hooks.requested()) return;
    box.wakeup_cond.Wait();
  }
}

}  // namespace

void InputInit(input_quit_t quit) {
  quit_hooks = quit;
  mailbox_t &box = Mailbox();
  box.input_cond.Lower();
  box.wakeup_cond.Lower();
  input_status.store(0);
  std::thread(input_func).detach();
}

void InputWait(void) {
  if (input_status.load() != 1) Mailbox().input_cond.Wait();
}

char *InputLook(void) {
  if (input_status.load() != 1) return nullptr;
  char *line = Mailbox().inputstr;
  LogTaggedLine(&LogDefault, "PEEK: ", line);
  return line;
}

void InputWakeup(void) {
  mailbox_t &box = Mailbox();
  if (box.inputstr) LogTaggedLine(&LogDefault, "KILL: ", box.inputstr);
  {
    std::lock_guard<std::mutex> guard(box.mutex);
    input_status.store(0);
  }
  box.input_cond.Lower();
  box.wakeup_cond.Raise();
}

void InputCleanup(void) {}

void InputSplit(char *line, char *words[3]) {
  char *p = line;
  for (int k = 0; k < 3; k++) {
    while (*p && IsSpace(*p)) p++;
    words[k] = p;
    while (*p && !IsSpace(*p)) p++;
  }
  // Remove trailing white space, the line end included; a blank line becomes empty.
  char *last = nullptr;
  for (char *q = line; *q; q++)
    if (!IsSpace(*q)) last = q;
  if (last)
    last[1] = '\0';
  else
    line[0] = '\0';
}

void InputTrim(char *line) {
  char *words[3];
  InputSplit(line, words);
}

int tokeneq(const char *s, const char *t) {
  if (s == nullptr || t == nullptr) return 0;
  while (*s && IsSpace(*s)) s++;
  while (*t && IsSpace(*t)) t++;
  while (*s && !IsSpace(*s) && *s == *t) s++, t++;
  bool s_end = *s == '\0' || IsSpace(*s);
  bool t_end = *t == '\0' || IsSpace(*t);
  return s_end && t_end;
}
