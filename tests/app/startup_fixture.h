#pragma once
// A fresh start-up without the reader thread, inside a scratch directory, so that log and
// settings files of one test never meet another's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/init.h"
#include "base/log.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qel-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    Initialize(0, 0);
  }
  void TearDown() override {
    // No log file stays open in the directory about to go.
    LogInit(&LogDefault);
    LogInit(&LogDump);
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }
  static std::string Read(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string &name, const std::string &text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }

  std::string dir_;
  std::string old_cwd_;
};
