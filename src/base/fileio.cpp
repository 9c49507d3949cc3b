#include "base/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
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
// Appending to a regular file that fails part-way cuts the file back to its
// old length, so that it never ends in half a record.
bool WriteInPlace(const char *path, const char *mode, const std::function<bool(FILE *)> &write,
                  file_failure_t *failure) {
  FILE *f = fopen(path, mode);
  if (f == nullptr) {
    Fail(failure, file_failure_t::CREATE, errno);
    return false;
  }
  struct stat st;
  const bool appending = mode[0] == 'a' && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  const off_t old_size = appending ? st.st_size : 0;
  // The descriptor outlives the stream, for the cut after a failed close.
  const int fd = appending ? dup(fileno(f)) : -1;
  int error = 0;
  const bool ok = WriteAndClose(f, write, false, &error);
  if (fd >= 0) {
    if (!ok && ftruncate(fd, old_size) != 0) Log("Cannot cut %s back to %lld bytes\n", path, static_cast<long long>(old_size));
    close(fd);
  }
  if (!ok) {
    Fail(failure, file_failure_t::WRITE, error);
    return false;
  }
  return true;
}

// Longest chain of symbolic links followed to the file they name.
constexpr int LINK_HOPS_MAX = 40;

// The file path names, through any symbolic links: each link is followed, a
// dangling one too (its target is the file to create), relative links from the
// link's own directory. False with ELOOP for a loop or a chain that is too long.
bool FollowLinks(const std::string &path, std::string *target, int *error) {
  std::string name = path;
  for (int hops = 0; hops <= LINK_HOPS_MAX; hops++) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = name;
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = readlink(name.c_str(), link.data(), link.size());
    if (n < 0) {
      *error = errno;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    if (link.empty() || link[0] != '/') {
      const size_t slash = name.rfind('/');
      if (slash != std::string::npos) link = name.substr(0, slash + 1) + link;
    }
    name = link;
  }
  *error = ELOOP;
  return false;
}

// The directory part of a file name ("." for a bare name) and the name in it.
void SplitPath(const std::string &path, std::string *dir, std::string *base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *base = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

// A temporary file beside a target is named TARGET.qelchess-XXXXXX; while it is
// written its writer holds a lock on it.
constexpr char TEMP_TAG[] = ".qelchess-";
constexpr size_t TEMP_RANDOM = 6;

bool IsTempOf(const char *name, const std::string &base) {
  const size_t tag = sizeof TEMP_TAG - 1;
  const size_t n = strlen(name);
  if (n != base.size() + tag + TEMP_RANDOM || base.compare(0, base.size(), name, base.size()) != 0 ||
      memcmp(name + base.size(), TEMP_TAG, tag) != 0)
    return false;
  for (size_t i = n - TEMP_RANDOM; i < n; i++)
    if (!isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the temporary files a killed writer of target left behind: those of
// our naming that no running writer holds locked.
void RemoveStaleTemps(const std::string &dir, const std::string &base) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent *e = readdir(d)) {
    if (!IsTempOf(e->d_name, base)) continue;
    const std::string name = dir + "/" + e->d_name;
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(name.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      Log("Removing %s, left by a writer that did not finish\n", name.c_str());
      unlink(name.c_str());
    }
    close(fd);
  }
  closedir(d);
}

// A new temporary file beside target, locked: an unnamed one where the file
// system offers them (a writer killed while writing leaves nothing), else a
// named one. *named is then its name; empty for an unnamed file.
int CreateTemp(const std::string &dir, const std::string &target, mode_t mode, std::string *named) {
  named->clear();
  int fd = -1;
#ifdef O_TMPFILE
  fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    flock(fd, LOCK_EX);
    fchmod(fd, mode);
    return fd;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#else
  (void)dir;
#endif
  std::string temp = target + TEMP_TAG + std::string(TEMP_RANDOM, 'X');
  fd = mkstemp(temp.data());
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  fchmod(fd, mode);
  *named = temp;
  return fd;
}

// Gives an unnamed temporary file the name temp; false with errno set.
bool NameTemp(int fd, const std::string &temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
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
  // A device or a pipe, also through a link (/dev/stdout), is written in place.
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return WriteInPlace(path, "wb", write, failure);
  // A link is followed, so that the file it names is replaced (or created,
  // for a dangling link), not the link.
  std::string target;
  int error = 0;
  if (!FollowLinks(path, &target, &error)) {
    Fail(failure, file_failure_t::CREATE, error);
    return false;
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target.c_str(), "wb", write, failure);
  std::string dir, base;
  SplitPath(target, &dir, &base);
  RemoveStaleTemps(dir, base);
  std::string named;
  const int fd = CreateTemp(dir, target, NewFileMode(exists ? &st : nullptr), &named);
  if (fd < 0) {
    Fail(failure, file_failure_t::CREATE, errno);
    return false;
  }
  FILE *f = fdopen(fd, "wb");
  if (f == nullptr) {
    Fail(failure, file_failure_t::CREATE, errno);
    close(fd);
    if (!named.empty()) unlink(named.c_str());
    return false;
  }
  // The temporary file is named only once it is complete and on the disk; the
  // rename then puts it in place in one step.
  std::string temp = named;
  const auto finish = [&](FILE *out) {
    if (!write(out)) return false;
    if (!named.empty()) return true;
    if (fflush(out) != 0 || fsync(fileno(out)) != 0) return false;
    // Names of our own drawing: the engine's random sequence is left alone.
    std::minstd_rand draw(static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(time(nullptr)) ^
                          static_cast<unsigned>(fd));
    for (int attempt = 0; attempt < 100; attempt++) {
      char suffix[TEMP_RANDOM + 1];
      static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      for (size_t i = 0; i < TEMP_RANDOM; i++) suffix[i] = letters[draw() % 62];
      suffix[TEMP_RANDOM] = '\0';
      temp = target + TEMP_TAG + suffix;
      if (NameTemp(fileno(out), temp)) return true;
      if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
  };
  bool ok = WriteAndClose(f, finish, !named.empty(), &error);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    if (!temp.empty()) unlink(temp.c_str());
    Fail(failure, file_failure_t::WRITE, error);
  }
  return ok;
}

bool FileCanCreate(const char *path, file_failure_t *failure) {
  if (failure != nullptr) *failure = {file_failure_t::NONE, 0};
  std::string target;
  int error = path == nullptr || *path == '\0' ? ENOENT : 0;
  if (error == 0) FollowLinks(path, &target, &error);
  if (error != 0) {
    Fail(failure, file_failure_t::CREATE, error);
    return false;
  }
  // A directory cannot be replaced by a file; a device or a pipe is written in
  // place; a file that exists is replaced through a new one beside it, so its
  // directory must take a new file as well.
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      Fail(failure, file_failure_t::CREATE, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) return true;
  }
  std::string dir, base, named;
  SplitPath(target, &dir, &base);
  signal_hold_t hold;
  const int fd = CreateTemp(dir, target, 0600, &named);
  if (fd < 0) {
    Fail(failure, file_failure_t::CREATE, errno);
    return false;
  }
  if (!named.empty()) unlink(named.c_str());
  close(fd);
  return true;
}

bool FileAppend(const char *path, const std::function<bool(FILE *)> &write, file_failure_t *failure) {
  // A stop signal waits until the appended text is complete.
  signal_hold_t hold;
  if (failure != nullptr) *failure = {file_failure_t::NONE, 0};
  if (path == nullptr || *path == '\0') {
    Fail(failure, file_failure_t::CREATE, ENOENT);
    return false;
  }
  // Opening for appending follows links by itself: a dangling one creates the
  // file it names, a loop fails with ELOOP.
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
