#pragma once
// A fresh start-up that executes command lines as the command loop does and
// hands back what each printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/startup_fixture.h"
#include "frontend/cmd.h"
#include "frontend/interp.h"

class LineTest : public ShellTest {
 protected:
  // The handlers split the line in place, so it goes through a writable copy.
  std::string Run(const std::string &line) {
    line_.assign(line.begin(), line.end());
    line_.push_back('\0');
    testing::internal::CaptureStdout();
    ParseLine(Session, line_.data());
    return testing::internal::GetCapturedStdout();
  }

 private:
  std::vector<char> line_;
};
