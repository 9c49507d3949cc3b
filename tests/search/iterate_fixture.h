#pragma once
// A whole search through Iterate, as a protocol command would start it: the
// tests set a position and the limits in sp_, run it and read ss_.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../app/startup_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/ttable.h"

class IterateFixture : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TTableZero(&TTable);
    memset(&sp_, 0, sizeof sp_);
    sp_.protocol = 1;
    MoveListInit(&sp_.movelist);
  }
  void SetFen(const char *fen) { ASSERT_EQ(BoardFromFen(&board_, fen, 0), FEN_SUCCESS) << fen; }
  int Move(const char *text) {
    int move = 0;
    MoveFromString(&board_, &move, text);
    EXPECT_NE(move, 0) << text;
    return move;
  }
  // Runs Iterate, returning what it printed; the board must come back unchanged.
  std::string Run() {
    board_t before;
    BoardCopy(&before, &board_);
    testing::internal::CaptureStdout();
    Iterate(&board_, &sp_, &ss_);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(BoardIsEqual(&before, &board_), 0);
    return out;
  }
  searchparams_t sp_;
  searchstats_t ss_;
  board_t board_;
};
