#include "frontend/annotate.h"

#include <gtest/gtest.h>

namespace {

// The marks by the centipawns the move played loses against the engine's choice, and no
// mark while both keep the game decided for the same side.
TEST(AnnotateMark, MarginsAndDecidedPositions) {
  struct case_t {
    int best, played, nag;
  } cases[] = {
      {20, 20, 0},    {20, -29, 0},   {20, -30, 6},     {20, -79, 6},  {20, -80, 2},
      {20, -279, 2},  {20, -280, 4},  {100, -9990, 4},  {-600, -900, 0},  // lost before and after
      {9995, 600, 0},                                                        // mate missed, still winning
      {9995, 499, 4},                                                        // mate missed, win gone
      {-499, -9990, 4},                                                      // not lost yet, then mated
      {600, 900, 0},  {20, 300, 0},                                          // better than the engine's choice
  };
  for (const case_t &c : cases) EXPECT_EQ(AnnotateMark(c.best, c.played), c.nag) << c.best << " " << c.played;
}

TEST(AnnotateCurveName, ReplacesThePgnEnding) {
  EXPECT_EQ(AnnotateCurveName("out.pgn", 1), "out-1.svg");
  EXPECT_EQ(AnnotateCurveName("dir.v2/Games.PGN", 12), "dir.v2/Games-12.svg");
  EXPECT_EQ(AnnotateCurveName("notes", 3), "notes-3.svg");
}

}  // namespace
