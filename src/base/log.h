#pragma once
// Console output and the log channels: everything the program prints goes through
// Output/OutputConsole, which also copy the text into the default log.

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

// One log channel. The lock serialises the reader thread's and the main thread's writes,
// and every reconfiguration, so that a message never sees a half-changed channel.
struct log_t {
  char *filename;        // file to write; nothing is written while it is null
  FILE *ofp;             // open file, opened lazily on the first write
  int state;             // nonzero = enabled
  int append;            // nonzero = append on opening, else truncate
  int timestamp;         // nonzero = each line starts with a time stamp
  int was_newline;       // nonzero when the next character starts a line
  char *newline_prefix;  // tag written after the time stamp at each line start
  char *banner;          // written with a line end right after the file is opened
  std::mutex lock;
};

extern log_t LogDefault;  // everything printed and read, with time stamps and tags
extern log_t LogDump;     // the search-tree dump

// Longest formatted message; a longer one is cut, with "..." in place of its
// tail and its line end kept, so that the next message starts a line of its own.
constexpr int OUTPUT_MAX = 4095;

// Longest piece of outside text (an input line, a file name, a word read from a
// file) repeated in a message.
constexpr size_t ECHO_MAX = 200;
// Outside text as a message may repeat it: every control byte and every byte
// that is no part of a UTF-8 character written as \xNN, and the text cut after
// `limit` characters with "..." (never inside a character).
std::string Printable(const char *text, size_t limit = ECHO_MAX);
std::string Printable(const std::string &text, size_t limit = ECHO_MAX);

// Prints to standard output (flushed) and logs with the tag "OUT: ".
void Output(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Whether a person reads the output: OutputConsole prints only then. Off until set.
void LogSetConsole(int console);
// Whether the UCI dialect is spoken: OutputUser then writes "info string" lines. Off until set.
void LogSetUci(int uci);
int LogIsUci(void);
// Prints only in a console run; always logs with the tag "CONSOLE: ".
void OutputConsole(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Prints a message for the user in the form the current dialect allows without
// breaking the protocol: "info string" under UCI, "tellusererror" for an xboard
// GUI, a plain line in a console run.
void OutputUser(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes an internal trace message to the default log (tag "DEBUG: ").
void Log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats and writes a message to any channel with its current tag.
void LogString(log_t *logger, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes finished text (never taken as a format) to a channel with `tag` in place of the
// channel's tag for this message only; the swap happens under the channel's lock.
void LogTagged(log_t *logger, const char *tag, const char *text);
// The same followed by a line end, as one message.
void LogTaggedLine(log_t *logger, const char *tag, const char *text);

void LogInit(log_t *logger);
// These three close the open file; the next write reopens it with the new settings.
void LogSetFile(log_t *logger, const char *filename);
void LogSetState(log_t *logger, int state);
void LogSetAppend(log_t *logger, int append);
void LogSetTimeStamp(log_t *logger, int timestamp);
void LogSetNewlinePrefix(log_t *logger, const char *s);

