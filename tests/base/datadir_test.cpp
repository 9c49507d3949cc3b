#include "base/datadir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch tree standing for an install prefix, a build tree and a working directory.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qel-datadir-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::create_directories(root_ + "/cwd");
    fs::current_path(root_ + "/cwd");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  void Touch(const std::string &path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }
  std::string root_;
  fs::path old_cwd_;
};

TEST_F(DataDirTest, FoundBesideAnInstalledOrABuildTreeExecutable) {
  // Installed: prefix/games/qelchess reads prefix/share/games/qelchess.
  fs::create_directories(root_ + "/prefix/games");
  fs::create_directories(root_ + "/prefix/share/games/qelchess");
  EXPECT_EQ(fs::canonical(DataDirOf(root_ + "/prefix/games")), fs::canonical(root_ + "/prefix/share/games/qelchess"));
  // Build tree: the copy below the executable's own directory.
  fs::create_directories(root_ + "/build/share/games/qelchess");
  EXPECT_EQ(DataDirOf(root_ + "/build"), root_ + "/build/share/games/qelchess");
  // Neither: no data directory.
  EXPECT_EQ(DataDirOf(root_ + "/cwd"), "");
  EXPECT_EQ(DataDirOf(""), "");
  // A file of that name is no directory.
  Touch(root_ + "/odd/share/games/qelchess");
  EXPECT_EQ(DataDirOf(root_ + "/odd"), "");
}

TEST_F(DataDirTest, TheCurrentDirectoryWinsThenTheDataDirectory) {
  const std::string data = root_ + "/data";
  Touch(data + "/qelchess.bin");
  Touch(data + "/books/wide.bin");
  Touch(data + "/both.bin");
  Touch(root_ + "/cwd/both.bin");
  const struct {
    const char *name;
    std::string want;
  } cases[] = {
      {"qelchess.bin", data + "/qelchess.bin"},        // missing here: the shipped one
      {"books/wide.bin", data + "/books/wide.bin"},    // a relative path below it too
      {"both.bin", "both.bin"},                        // an existing file here wins
      {"nothing.bin", "nothing.bin"},                  // missing everywhere: the name as asked
      {"/abs/qelchess.bin", "/abs/qelchess.bin"},      // absolute names are never moved
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(DataFileIn(data, c.name), c.want) << c.name;
  EXPECT_EQ(DataFileIn("", "qelchess.bin"), "qelchess.bin");
  EXPECT_EQ(DataFileIn(data, nullptr), "");
}

}  // namespace
