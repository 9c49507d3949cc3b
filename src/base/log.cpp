#include "base/log.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/timer.h"
#include "base/util.h"

log_t LogDefault;
log_t LogDump;

namespace {
// Set by the front end when it learns who reads the output; read by the reader thread too.
std::atomic<int> console_run{0};
// Set by the UCI front end: messages for the user then go out as "info string".
std::atomic<int> uci_run{0};
}  // namespace

namespace {

constexpr int BUFFER_SIZE = OUTPUT_MAX + 1;

void CloseFile(log_t *logger) {
  if (logger->ofp != nullptr) {
    fclose(logger->ofp);
    logger->ofp = nullptr;
  }
}

// Writes text to an open channel; the caller holds the channel's lock. `prefix` is the tag
// written at each line start (the channel's own tag unless a message swaps it).
void WriteLocked(log_t *logger, const char *prefix, const char *text) {
  if (!logger->state || logger->filename == nullptr) return;
  if (logger->ofp == nullptr) {
    logger->ofp = fopen(logger->filename, logger->append ? "a" : "w");
    // An unwritable log loses the message; the next one tries again.
    if (logger->ofp == nullptr) return;
    fprintf(logger->ofp, "%s\n", logger->banner ? logger->banner : "");
    logger->was_newline = 1;
  }
  FILE *f = logger->ofp;
  const char *tag = prefix ? prefix : "";
  for (const char *p = text; *p; p++) {
    if (logger->was_newline) {
      if (logger->timestamp) {
        int64_t sec;
        int32_t usec;
        TimerWallClock(&sec, &usec);
        fprintf(f, "%010" PRId64 ".%06" PRId32 ": ", sec, usec);
      }
      fputs(tag, f);
      logger->was_newline = 0;
    }
    // Copy the run up to and including the next line end in one go.
    const char *end = strchr(p, '\n');
    size_t n = end ? static_cast<size_t>(end - p) + 1 : strlen(p);
    fwrite(p, 1, n, f);
    p += n - 1;
    if (end) logger->was_newline = 1;
  }
  // Flushed after every message: the log is read after crashes.
  fflush(f);
}

void WriteTagged(log_t *logger, const char *tag, const char *text) {
  std::lock_guard<std::mutex> guard(logger->lock);
  WriteLocked(logger, tag ? tag : logger->newline_prefix, text);
}

constexpr char ELLIPSIS[] = "...";

// Length of the UTF-8 character that starts at p (at most `left` bytes
// available), or 0 when the bytes there are no character of it. C1 control
// characters (U+0080 to U+009F) count as no character either.
size_t Utf8Length(const unsigned char *p, size_t left) {
  const unsigned char c = p[0];
  size_t n;
  unsigned min;
  if (c >= 0xc2 && c <= 0xdf) n = 2, min = 0xa0;
  else if (c >= 0xe0 && c <= 0xef) n = 3, min = 0x800;
  else if (c >= 0xf0 && c <= 0xf4) n = 4, min = 0x10000;
  else return 0;
  if (n > left) return 0;
  unsigned code = c & (0x7f >> n);
  for (size_t i = 1; i < n; i++) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

// A message longer than the buffer: formatted whole, then cut so that what is
// printed still ends with the message's line end.
void FormatLong(char *buf, size_t size, const char *fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  const int n = vsnprintf(buf, size, fmt, copy);
  va_end(copy);
  if (n < 0 || static_cast<size_t>(n) < size) return;
  std::string whole(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(whole.data(), whole.size(), fmt, ap);
  whole.pop_back();
  const bool line_end = whole.back() == '\n';
  size_t keep = size - 1 - (sizeof ELLIPSIS - 1) - (line_end ? 1 : 0);
  // Not inside a UTF-8 character.
  while (keep > 0 && (static_cast<unsigned char>(whole[keep]) & 0xc0) == 0x80) keep--;
  whole.resize(keep);
  whole += ELLIPSIS;
  if (line_end) whole += '\n';
  memcpy(buf, whole.c_str(), whole.size() + 1);
}

}  // namespace

std::string Printable(const char *text, size_t limit) {
  std::string out;
  if (text == nullptr) return out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  size_t left = strlen(text);
  size_t shown = 0;
  while (left > 0) {
    if (shown == limit) {
      out += ELLIPSIS;
      break;
    }
    size_t n = 1;
    if (*p >= 0x20 && *p < 0x7f) {
      out += static_cast<char>(*p);
    } else if (*p >= 0x80 && (n = Utf8Length(p, left)) > 0) {
      out.append(reinterpret_cast<const char *>(p), n);
    } else {
      n = 1;
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", *p);
      out += hex;
    }
    p += n;
    left -= n;
    shown++;
  }
  return out;
}

std::string Printable(const std::string &text, size_t limit) { return Printable(text.c_str(), limit); }

void Output(const char *fmt, ...) {
  char buf[BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  FormatLong(buf, sizeof buf, fmt, ap);
  va_end(ap);
  fputs(buf, stdout);
  fflush(stdout);
  WriteTagged(&LogDefault, "OUT: ", buf);
}

void LogSetConsole(int console) { console_run.store(console ? 1 : 0, std::memory_order_relaxed); }

void LogSetUci(int uci) { uci_run.store(uci ? 1 : 0, std::memory_order_relaxed); }

int LogIsUci(void) { return uci_run.load(std::memory_order_relaxed); }

void OutputConsole(const char *fmt, ...) {
  char buf[BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  FormatLong(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (console_run.load(std::memory_order_relaxed)) {
    fputs(buf, stdout);
    fflush(stdout);
  }
  WriteTagged(&LogDefault, "CONSOLE: ", buf);
}

void Log(const char *fmt, ...) {
  char buf[BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  WriteTagged(&LogDefault, nullptr, buf);
}

void LogString(log_t *logger, const char *fmt, ...) {
  char buf[BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  WriteTagged(logger, nullptr, buf);
}

void LogTagged(log_t *logger, const char *tag, const char *text) {
  WriteTagged(logger, tag ? tag : "", text ? text : "");
}

void LogTaggedLine(log_t *logger, const char *tag, const char *text) {
  std::lock_guard<std::mutex> guard(logger->lock);
  WriteLocked(logger, tag ? tag : "", text ? text : "");
  WriteLocked(logger, tag ? tag : "", "\n");
}

void LogInit(log_t *logger) {
  std::lock_guard<std::mutex> guard(logger->lock);
  CloseFile(logger);
  my_string_clear(&logger->filename);
  my_string_clear(&logger->newline_prefix);
  my_string_clear(&logger->banner);
  logger->state = 0;
  logger->append = 0;
  logger->timestamp = 0;
  logger->was_newline = 1;
}

void LogSetFile(log_t *logger, const char *filename) {
  std::lock_guard<std::mutex> guard(logger->lock);
  if (filename)
    my_string_set(&logger->filename, filename);
  else
    my_string_clear(&logger->filename);
  CloseFile(logger);
}

void LogSetState(log_t *logger, int state) {
  std::lock_guard<std::mutex> guard(logger->lock);
  logger->state = state;
  CloseFile(logger);
}

void LogSetAppend(log_t *logger, int append) {
  std::lock_guard<std::mutex> guard(logger->lock);
  logger->append = append;
  CloseFile(logger);
}

void LogSetTimeStamp(log_t *logger, int timestamp) {
  std::lock_guard<std::mutex> guard(logger->lock);
  logger->timestamp = timestamp;
}

void LogSetNewlinePrefix(log_t *logger, const char *s) {
  std::lock_guard<std::mutex> guard(logger->lock);
  my_string_set(&logger->newline_prefix, s ? s : "");
}

void OutputUser(const char *fmt, ...) {
  char text[OUTPUT_MAX + 1];
  va_list ap;
  va_start(ap, fmt);
  FormatLong(text, sizeof text, fmt, ap);
  va_end(ap);
  if (uci_run.load(std::memory_order_relaxed))
    Output("info string %s", text);
  else if (console_run.load(std::memory_order_relaxed))
    Output("%s", text);
  else
    Output("tellusererror %s", text);
}
