#pragma once
// Safe file writing and bounded file reading, shared by every module that keeps
// data in files (settings, player database, books, games, positions).

#include <cstddef>
#include <cstdio>
#include <functional>

// Why a write failed: the stage, and the system's error number.
struct file_failure_t {
  enum { NONE = 0, CREATE = 1, WRITE = 2 } stage;
  int error;
};

// Writes a file through write(FILE *) into a temporary file beside path, and
// renames it over path only when every write, the flush and the close
// succeeded, so that a full disk, a killed process or a vanished directory
// never costs the old file. The new file keeps the old one's permissions.
// Symbolic links are followed (a dangling one to the file it names, which is
// created; a loop fails with ELOOP). Temporary files that killed writers
// left beside the file are removed first.
// True when path holds the new content; otherwise *failure (when given) says
// why, and path is as it was. write returns false to give up.
bool FileWriteReplacing(const char *path, const std::function<bool(FILE *)> &write,
                        file_failure_t *failure = nullptr);

// Whether a file at path could be written by FileWriteReplacing (a device or a
// pipe that exists, or a regular file that can be made or replaced there: no
// directory, no link loop, a directory that takes a new file); leaves nothing
// behind. Otherwise *failure says why.
bool FileCanCreate(const char *path, file_failure_t *failure = nullptr);

// Appends to path through write(FILE *), checking every write, the flush and
// the close. True when everything was written; otherwise a regular file is
// cut back to its old length, so that it holds only whole records.
bool FileAppend(const char *path, const std::function<bool(FILE *)> &write, file_failure_t *failure = nullptr);

// Prints a message for the user in the form the current dialect allows without
// breaking the protocol: "info string" under UCI, "tellusererror" for an
// xboard GUI, a plain line in a console run. Also logged.
void FileTellUser(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports a failed write of path: "Error: cannot write PATH: REASON".
void FileReportWriteError(const char *path, const file_failure_t &failure);

// Most bytes read from a stream that is no regular file (a device, a pipe),
// and the longest line read from one; regular files are always read whole.
inline constexpr size_t FILE_STREAM_MAX_BYTES = size_t{256} << 20;
inline constexpr size_t FILE_STREAM_MAX_LINE = size_t{64} << 10;

// Opens path for reading like fopen. A regular file is returned as it is; any
// other file (a device, a pipe, a terminal) is read through a stream that ends
// after FILE_STREAM_MAX_BYTES bytes or a line longer than FILE_STREAM_MAX_LINE,
// with a message naming the file, so that a reader never hangs on an input
// that never ends (/dev/zero, say).
FILE *FileOpenRead(const char *path, const char *mode = "r");
// The same with other bounds (for tests).
FILE *FileOpenReadBounded(const char *path, const char *mode, size_t max_bytes, size_t max_line);
