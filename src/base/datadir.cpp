/*
 * Turns the running executable's path into a data directory, then resolves file names first
 * against the current directory and then against that one, with "" standing for unknown at each
 * step.
 */
#include "base/datadir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

bool IsDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The directory of the running executable, "" when the system cannot say.
std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  // For "/usr/bin/x" this gives "/usr/bin"; for "/x" it keeps "/", since "" would make DataDirOf
  // give up.
  return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string DataDirOf(const std::string &bindir) {
  if (bindir.empty()) return "";
  for (const char *relative : {"/../share/games/qelchess", "/share/games/qelchess"}) {
    const std::string dir = bindir + relative;
    if (IsDirectory(dir)) return dir;
  }
  return "";
}

std::string DataFileIn(const std::string &datadir, const char *name) {
  if (name == nullptr) return "";
  // An empty name must return here: datadir + "/" would exist and hand back the directory itself.
  // Exists accepts any file type, so a local directory of that name also wins.
  if (name[0] == '\0' || name[0] == '/' || Exists(name) || datadir.empty()) return name;
  const std::string candidate = datadir + "/" + name;
  return Exists(candidate) ? candidate : name;
}

const std::string &DataDir() {
  static const std::string dir = DataDirOf(ExecutableDir());
  return dir;
}

std::string DataFile(const char *name) { return DataFileIn(DataDir(), name); }
