#include "base/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/signals.h"

namespace {

// The mode a new file gets: the old file's, or the default for new files.
mode_t NewFileMode(const struct stat *old) {
  if (old != nullptr) return old->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void Fail(file_failure_t *failure, int stage, int error) {
  if (failure == nullptr) return;
  failure->stage = static_cast<decltype(failure->stage)>(stage);
  failure->error = error != 0 ? error : EIO;
}

// Runs write on an open stream and closes it; false when anything failed, with
// the first error number in *error.
bool WriteAndClose(FILE *f, const std::function<bool(FILE *)> &write, bool sync, int *error) {
  errno = 0;
  bool ok = write(f);
  if (!ok || ferror(f)) {
    *error = errno;
    ok = false;
  }
  if (fflush(f) != 0) {
    if (ok) *error = errno;
    ok = false;
  }
  // On the disk before the rename, so that a crash leaves either file whole.
  if (ok && sync && fsync(fileno(f)) != 0 && errno != EINVAL && errno != EROFS) {
    *error = errno;
    ok = false;
  }
  if (fclose(f) != 0) {
    if (ok) *error = errno;
    ok = false;
  }
  return ok;
}

// A device or a pipe is written in place: it cannot be replaced, and replacing
// it (the engine may run as root) would put a plain file where /dev/null was.
bool WriteInPlace(const char *path, const char *mode, const std::function<bool(FILE *)> &write,
                  file_failure_t *failure) {
  FILE *f = fopen(path, mode);
  if (f == nullptr) {
    Fail(failure, file_failure_t::CREATE, errno);
    return false;
  }
  int error = 0;
  if (!WriteAndClose(f, write, false, &error)) {
    Fail(failure, file_failure_t::WRITE, error);
    return false;
  }
  return true;
}

// The stream of FileOpenRead on a file that is no regular file.
struct bounded_t {
  int fd;
  size_t total;
  size_t line;
  size_t max_bytes;
  size_t max_line;
  bool stopped;
  std::string path;
};

ssize_t BoundedRead(void *cookie, char *buf, size_t size) {
  bounded_t *b = static_cast<bounded_t *>(cookie);
  if (b->stopped) return 0;
  ssize_t got;
  do {
    got = read(b->fd, buf, size);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return got;
  size_t n = static_cast<size_t>(got);
  for (size_t i = 0; i < n; i++) {
    b->line = buf[i] == '\n' ? 0 : b->line + 1;
    if (++b->total >= b->max_bytes || b->line > b->max_line) {
      const bool long_line = b->line > b->max_line;
      b->stopped = true;
      OutputUser("Error: stopped reading %s after %zu bytes: %s\n", Printable(b->path).c_str(), b->total,
                   long_line ? "a line without end" : "an input without end");
      return static_cast<ssize_t>(i + 1);
    }
  }
  return got;
}

int BoundedClose(void *cookie) {
  bounded_t *b = static_cast<bounded_t *>(cookie);
  const int r = close(b->fd);
  delete b;
  return r;
}

}  // namespace

bool FileWriteReplacing(const char *path, const std::function<bool(FILE *)> &write, file_failure_t *failure) {
  // A stop signal waits until the file is in place (or the temporary one removed).
  signal_hold_t hold;
  if (failure != nullptr) *failure = {file_failure_t::NONE, 0};
  if (path == nullptr || *path == '\0') {
    Fail(failure, file_failure_t::CREATE, ENOENT);
    return false;
  }
  struct stat st;
  const bool exists = stat(path, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(path, "wb", write, failure);
  // A link is followed, so that the file it names is replaced, not the link.
  std::string target = path;
  if (exists) {
    if (char *real = realpath(path, nullptr)) {
      target = real;
      free(real);
    }
  }
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    Fail(failure, file_failure_t::CREATE, errno);
    return false;
  }
  fchmod(fd, NewFileMode(exists ? &st : nullptr));
  FILE *f = fdopen(fd, "wb");
  if (f == nullptr) {
    Fail(failure, file_failure_t::CREATE, errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  int error = 0;
  bool ok = WriteAndClose(f, write, true, &error);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    Fail(failure, file_failure_t::WRITE, error);
  }
  return ok;
}

bool FileAppend(const char *path, const std::function<bool(FILE *)> &write, file_failure_t *failure) {
  // A stop signal waits until the appended text is complete.
  signal_hold_t hold;
  if (failure != nullptr) *failure = {file_failure_t::NONE, 0};
  if (path == nullptr || *path == '\0') {
    Fail(failure, file_failure_t::CREATE, ENOENT);
    return false;
  }
  return WriteInPlace(path, "a", write, failure);
}

void FileReportWriteError(const char *path, const file_failure_t &failure) {
  const char *why = strerror(failure.error != 0 ? failure.error : EIO);
  Log("Cannot write %s: %s\n", path ? path : "", why);
  OutputUser("Error: cannot write %s: %s\n", Printable(path).c_str(), why);
}

FILE *FileOpenReadBounded(const char *path, const char *mode, size_t max_bytes, size_t max_line) {
  if (path == nullptr) return nullptr;
  FILE *f = fopen(path, mode);
  if (f == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISREG(st.st_mode)) return f;
  const int fd = dup(fileno(f));
  fclose(f);
  if (fd < 0) return nullptr;
  bounded_t *b = new bounded_t{fd, 0, 0, max_bytes, max_line, false, path};
  cookie_io_functions_t io{};
  io.read = BoundedRead;
  io.close = BoundedClose;
  FILE *bounded = fopencookie(b, "r", io);
  if (bounded == nullptr) BoundedClose(b);
  return bounded;
}

FILE *FileOpenRead(const char *path, const char *mode) {
  return FileOpenReadBounded(path, mode, FILE_STREAM_MAX_BYTES, FILE_STREAM_MAX_LINE);
}
