/*
 * Exercises the file writers and the bounded reader on real files, links, pipes and devices. Each
 * test of the fixture gets its own scratch directory, where path_ names the file under test, and
 * compares contents and directory entries after a write that succeeds, fails or is killed. Steps
 * that would end or restrict the process run in a forked child, which answers through its exit
 * status while the parent inspects the files.
 */
#include "base/fileio.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char dir[] = "/tmp/qelfileioXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/players.dat";
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so leftovers such as the temporary file of a killed
    // writer go first. unlink removes a link itself, not the file it names.
    for (const std::string &f : Entries()) unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }
  // Names starting with a dot are skipped, which drops "." and ".." too. The order is that of
  // readdir, so lists of several names must be sorted before they are compared.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR *d = opendir(dir_.c_str());
    if (d == nullptr) return names;
    while (const dirent *e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    return names;
  }
  void Put(const std::string &name, const std::string &text) {
    FILE *f = fopen((dir_ + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
  }
  void Put(const std::string &text) {
    FILE *f = fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
  }
  // Returns a marker when the file can't be opened, so that a lost file is not mistaken for an
  // empty one.
  std::string Get() const {
    std::string text;
    FILE *f = fopen(path_.c_str(), "r");
    if (f == nullptr) return "<missing>";
    for (int c; (c = getc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
  }
  std::string dir_, path_;
};

TEST_F(FileIoTest, ReplacesOnlyAfterACompleteWrite) {
  Put("old contents\n");
  // A mode unlike the usual default, so that a replacement which failed to carry it over would
  // show.
  chmod(path_.c_str(), 0640);
  file_failure_t failure;
  // A writer that gives up half-way leaves the old file and no temporary one.
  EXPECT_FALSE(FileWriteReplacing(path_.c_str(), [](FILE *f) { fputs("half", f); return false; }, &failure));
  EXPECT_EQ(failure.stage, file_failure_t::WRITE);
  EXPECT_EQ(Get(), "old contents\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"players.dat"});
  // A complete write replaces it and keeps its permissions.
  EXPECT_TRUE(FileWriteReplacing(path_.c_str(), [](FILE *f) { return fputs("new\n", f) >= 0; }, &failure));
  EXPECT_EQ(Get(), "new\n");
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"players.dat"});
}

TEST_F(FileIoTest, AProcessKilledWhileWritingLeavesTheOldFile) {
  Put("opponent 1 2 3\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The flush pushes the half-written text out of the stdio buffer, and SIGKILL cannot be caught,
  // so no cleanup can run. The _exit is reached only if the kill did not happen, and then
  // WIFSIGNALED fails in the parent.
  if (child == 0) {
    FileWriteReplacing(path_.c_str(), [](FILE *f) {
      fputs("opponent 1 2", f);
      fflush(f);
      raise(SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Get(), "opponent 1 2 3\n");
}

TEST_F(FileIoTest, LinksAreFollowedToTheFileTheyName) {
  const std::string target = dir_ + "/target.dat";
  struct case_t {
    const char *name;
    std::string link_to;  // what the link names
    bool written;         // the write goes through
  } cases[] = {
      {"link to a file", "target.dat", true},
      {"absolute link to a file", target, true},
      {"dangling link", "target.dat", true},
      {"link to a link", "middle.lnk", true},
      {"link to itself", "players.dat", false},
      {"loop of two", "other.lnk", false},
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory, as the link and the target of the case before
    // would get in the way.
    for (const std::string &f : Entries()) unlink((dir_ + "/" + f).c_str());
    if (std::string(c.name) != "dangling link") {
      FILE *f = fopen(target.c_str(), "w");
      fputs("old\n", f);
      fclose(f);
    }
    ASSERT_EQ(symlink(c.link_to.c_str(), path_.c_str()), 0);
    if (c.link_to == "middle.lnk") {
      ASSERT_EQ(symlink("target.dat", (dir_ + "/middle.lnk").c_str()), 0);
    }
    if (c.link_to == "other.lnk") {
      ASSERT_EQ(symlink("players.dat", (dir_ + "/other.lnk").c_str()), 0);
    }
    // The replacing write comes first and the append second, so a link that works ends with
    // "new\nnew\n". For the dangling link the first write also has to create the target.
    for (bool append : {false, true}) {
      file_failure_t failure;
      const auto write = [](FILE *f) { return fputs("new\n", f) >= 0; };
      const bool ok = append ? FileAppend(path_.c_str(), write, &failure)
                             : FileWriteReplacing(path_.c_str(), write, &failure);
      EXPECT_EQ(ok, c.written) << append;
      if (!c.written) {
        EXPECT_EQ(failure.error, ELOOP) << append;
      }
    }
    // The link stays a link; the file it names holds the new text.
    struct stat st;
    // lstat looks at the link itself; stat would follow it and hide a link replaced by a regular
    // file.
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (c.written) {
      EXPECT_EQ(Get(), "new\nnew\n");
    }
    // The check made ahead of a write must agree with the write: a dangling link can be created
    // through, a loop cannot.
    EXPECT_TRUE(FileCanCreate(path_.c_str()) == c.written);
  }
}

TEST_F(FileIoTest, TemporaryFilesOfKilledWritersAreRemovedAtTheNextWrite) {
  Put("old\n");
  // Both carry six letters or digits after the dash. The names below differ in the length or
  // characters of that ending, or in the file name before it.
  const std::vector<std::string> stale = {"players.dat.qelchess-Ab12Cd", "players.dat.qelchess-zzzzzz"};
  // Files of other names are none of ours, however alike.
  const std::vector<std::string> others = {"players.dat.backup", "players.dat.qelchess-toolong1",
                                           "other.dat.qelchess-Ab12Cd", "players.dat.qelchess-a.b-c"};
  for (const std::string &f : stale) Put(f, "half");
  for (const std::string &f : others) Put(f, "keep");
  // A temporary file a running writer holds locked is left alone.
  const std::string held = dir_ + "/players.dat.qelchess-Held00";
  const int fd = open(held.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // An flock lock belongs to the open file description, so a writer that opens the file anew meets
  // the lock even though the child inherits fd.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(FileWriteReplacing(path_.c_str(), [](FILE *f) { return fputs("new\n", f) >= 0; }) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Closed only after the child has ended, since closing releases the lock and the file would then
  // look abandoned.
  close(fd);
  EXPECT_EQ(Get(), "new\n");
  std::vector<std::string> left = Entries();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = others;
  want.push_back("players.dat");
  want.push_back("players.dat.qelchess-Held00");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

TEST_F(FileIoTest, AFailedAppendLeavesTheFileAsItWas) {
  // Past a file-size limit a write fails with EFBIG (the signal ignored, as the engine
  // does); what was appended before the failure is cut off again.
  Put(std::string(1000, 'a'));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The limit is set in a child because it applies to the whole process, and a lowered hard limit
  // can't be raised again without privilege.
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    // The file holds 1000 bytes and 720 are appended, which makes 1720: 500 bytes fit below the
    // limit before the write fails, and those must be cut off again.
    struct rlimit limit = {1500, 1500};
    setrlimit(RLIMIT_FSIZE, &limit);
    file_failure_t failure;
    // fputs may merely fill the stdio buffer and report success, so the error can surface as late
    // as the flush; FileAppend has to fail then too.
    const bool ok = FileAppend(path_.c_str(), [](FILE *f) { return fputs(std::string(720, 'g').c_str(), f) >= 0; },
                               &failure);
    _exit(!ok && failure.error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get(), std::string(1000, 'a'));
}

TEST_F(FileIoTest, ReportsWhereAndWhyAWriteFailed) {
  file_failure_t failure;
  const std::string missing = dir_ + "/no/such/dir/file";
  EXPECT_FALSE(FileWriteReplacing(missing.c_str(), [](FILE *) { return true; }, &failure));
  // The directory does not exist, so the failure comes before the callback's result could matter.
  EXPECT_EQ(failure.stage, file_failure_t::CREATE);
  EXPECT_EQ(failure.error, ENOENT);
  // A device is written in place and stays a device; a full one fails at the write.
  EXPECT_FALSE(FileWriteReplacing("/dev/full", [](FILE *f) { return fputs("x\n", f) >= 0; }, &failure));
  EXPECT_EQ(failure.stage, file_failure_t::WRITE);
  EXPECT_EQ(failure.error, ENOSPC);
  EXPECT_FALSE(FileAppend("/dev/full", [](FILE *f) { return fputs("x\n", f) >= 0; }, &failure));
  EXPECT_EQ(failure.error, ENOSPC);
  EXPECT_TRUE(FileWriteReplacing("/dev/null", [](FILE *f) { return fputs("x\n", f) >= 0; }));
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Still a character device: moving a finished temporary file over the name would have left a
  // regular file there.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // Appending keeps what was there.
  Put("a\n");
  EXPECT_TRUE(FileAppend(path_.c_str(), [](FILE *f) { return fputs("b\n", f) >= 0; }));
  EXPECT_EQ(Get(), "a\nb\n");
}

// Bytes of a reader that stops on its own.
size_t ReadAll(FILE *f) {
  size_t n = 0;
  while (getc(f) != EOF) n++;
  // The stream is closed here, so callers must not use f afterwards.
  fclose(f);
  return n;
}

TEST_F(FileIoTest, StreamsThatNeverEndStopAtTheirBounds) {
  // In each case one bound is far larger than the other, so the count shows which of them stopped
  // the reading: 1001 is the line bound plus one, 5000 the byte bound exactly.
  struct case_t {
    const char *name;
    const char *path;
    size_t max_bytes, max_line, expected;
  } cases[] = {
      // /dev/zero has no line ends: the line bound stops it just past the bound.
      {"endless line", "/dev/zero", 1 << 20, 1000, 1001},
      {"endless input", "/dev/zero", 5000, 1 << 20, 5000},
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *f = FileOpenReadBounded(c.path, "r", c.max_bytes, c.max_line);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), c.expected);
  }
  // A pipe of lines is cut at the byte bound.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Small enough for the pipe's buffer on Linux, so the write does not block although nobody is
  // reading yet.
  const std::string text(3000, '\n');
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // With the write end closed, a reader that missed its bound would meet the end of input after
  // 3000 bytes and fail the count instead of waiting forever.
  close(fds[1]);
  // The reader takes a path, and /dev/fd gives the open pipe one.
  const std::string fifo = "/dev/fd/" + std::to_string(fds[0]);
  FILE *f = FileOpenReadBounded(fifo.c_str(), "r", 2000, 10);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), 2000u);
  close(fds[0]);
  // A regular file is read whole, whatever the bounds.
  Put(std::string(50000, 'x') + "\n" + std::string(50000, 'y'));
  f = FileOpenReadBounded(path_.c_str(), "r", 100, 10);
  ASSERT_NE(f, nullptr);
  // 50000 + 1 + 50000 bytes, far past both the byte bound of 100 and the line bound of 10.
  EXPECT_EQ(ReadAll(f), 100001u);
}

}  // namespace
