#pragma once
// The input thread: standard input is read by a thread of its own into a one-line mailbox,
// so that the main thread can search and still notice new commands at once.

#include <atomic>

// 1 while a line is in the mailbox and not yet released, else 0.
extern std::atomic<int> input_status;

// How the reader thread takes part in stopping the program: request() is called as soon
// as a "quit" line (or the end of input) is read, before the line is delivered, so that a
// running search notices it at once; once requested() is true the reader reads no more.
struct input_quit_t {
  void (*request)();
  bool (*requested)();
};

// Starts the reader thread.
void InputInit(input_quit_t quit);
// Blocks until a line is waiting (returns at once when one is).
void InputWait(void);
// The waiting line (logged with "PEEK: "), or null; does not consume it.
char *InputLook(void);
// Releases the waiting line (logged with "KILL: ") so that the next one can be read.
// Call only while a line is waiting.
void InputWakeup(void);
void InputCleanup(void);
// True once standard input has ended: the "quit" in the mailbox (or executed)
// stands for the end of input, not for a line anybody typed.
bool InputEnded(void);

// Removes the line's trailing white space, the line end included.
void InputTrim(char *line);
// The same, and points words at the line's words: words[0] the first word, words[1] the
// rest after it, words[2] the rest after the second word.
void InputSplit(char *line, char *words[3]);
// 1 when the first words of s and t are equal (case-sensitive).
int tokeneq(const char *s, const char *t);
