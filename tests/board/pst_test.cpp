/*
 * Compares the built piece-square tables with literal entries, then checks relations across them:
 * black is the negated mirror of white, two piece codes have empty rows, and a rebuild gives the
 * same bytes. The fixture rebuilds the global Pst before each test, so the tests read the shared
 * table without filling it themselves. The last tests capture the text that PSTShow prints and
 * compare it by character.
 */
#include "board/pst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/piece.h"
#include "board/square.h"
#include "app/options.h"

namespace {

class PstTables : public ::testing::Test {
 protected:
  void SetUp() override { PSTInit(); }
};

TEST_F(PstTables, WhiteValues) {
  struct case_t {
    int piece, square, stage, value;
  };
  // The king rows tell the stages apart: the centre costs 30 at stage 0 (E4) and earns 34 at stage
  // 1 (D4), so swapped stage indices would fail here.
  const case_t cases[] = {
    {knight, A8, 0, -135}, {knight, H8, 0, -135}, {knight, A1, 0, -50}, {knight, E4, 0, 15},
    {knight, E6, 0, 20},   {knight, A1, 1, -40},  {knight, E4, 1, 10},  {knight, A8, 1, -40},
    {bishop, D4, 0, 8},    {bishop, C1, 0, -16},  {bishop, A1, 0, -18}, {bishop, E5, 1, 6},
    {king, G1, 0, 50},     {king, E1, 0, 10},     {king, E4, 0, -30},   {king, A1, 1, -102},
    {king, D4, 1, 34},     {king, B2, 1, -34},    {king, A4, 1, -34},
    {pawn, E4, 0, 25},     {pawn, E2, 0, 5},      {pawn, A2, 0, -15},   {pawn, D3, 0, 15},
    {pawn, E5, 0, 15},     {pawn, E4, 1, 0},
    {queen, D4, 1, 8},     {queen, A1, 1, -24},   {queen, D1, 0, -5},   {queen, D4, 0, 0},
    {rook, D1, 0, 3},      {rook, A7, 0, -6},     {rook, D1, 1, 0},
  };
  for (const case_t &c : cases)
    EXPECT_EQ(Pst[c.piece][white][c.square][c.stage], c.value)
        << notation[c.piece] << " " << algbr[c.square] << " stage " << c.stage;
}

TEST_F(PstTables, BlackIsNegatedMirrorOfWhite) {
  // With A1 as 0, sq ^ 56 flips the rank and keeps the file: E5 is 36, and 36 ^ 56 is 28, which is
  // E4.
  for (int piece = 0; piece < 8; piece++)
    for (int sq = 0; sq < 64; sq++)
      for (int stage = 0; stage < 2; stage++)
        ASSERT_EQ(Pst[piece][black][sq][stage], -Pst[piece][white][sq ^ 56][stage])
            << piece << " " << algbr[sq] << " " << stage;
  // Fixed numbers are needed because a table of zeros would pass the loop. Black's A1 mirrors A8,
  // where White's knight has -135.
  EXPECT_EQ(Pst[knight][black][A1][0], 135);
  EXPECT_EQ(Pst[pawn][black][E5][0], -25);
}

TEST_F(PstTables, EmptyAndBlackPawnRowsStayZero) {
  for (int piece : {static_cast<int>(empty), static_cast<int>(bpawn)})
    for (int colour = 0; colour < 2; colour++)
      for (int sq = 0; sq < 64; sq++)
        for (int stage = 0; stage < 2; stage++) ASSERT_EQ(Pst[piece][colour][sq][stage], 0);
}

TEST_F(PstTables, StartingPositionSumsToZero) {
  const int back[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
  int sum[2] = {0, 0};
  int white_only[2] = {0, 0};
  for (int stage = 0; stage < 2; stage++)
    for (int f = 0; f < 8; f++) {
      white_only[stage] += Pst[back[f]][white][f][stage] + Pst[pawn][white][8 + f][stage];
      sum[stage] += Pst[back[f]][white][f][stage] + Pst[pawn][white][8 + f][stage];
      // 56 + f and 48 + f are the mirrored squares of f and 8 + f, so each black entry cancels the
      // white one.
      sum[stage] += Pst[back[f]][black][56 + f][stage] + Pst[pawn][black][48 + f][stage];
    }
  EXPECT_EQ(sum[0], 0);
  EXPECT_EQ(sum[1], 0);
  EXPECT_NE(white_only[0], 0);  // not trivially zero
}

// A rebuild starts from zero: tables do not accumulate over repeated calls.
TEST_F(PstTables, RebuildIsIdempotent) {
  // Must keep the dimensions and element type of Pst, because the copy and the comparison both run
  // over sizeof Pst bytes.
  static int before[8][2][64][2];
  std::memcpy(before, Pst, sizeof Pst);
  PSTInit();
  PSTInit();
  EXPECT_EQ(std::memcmp(before, Pst, sizeof Pst), 0);
}

TEST_F(PstTables, TuningOptionsAreReadButChangeNoEntry) {
  static int before[8][2][64][2];
  std::memcpy(before, Pst, sizeof Pst);
  ProgramOptionsInit(&Option);
  qelchess_set_option("T1", "12345");
  qelchess_set_option("T3", "-999");
  qelchess_set_option("T5", "1000000");
  EXPECT_EQ(pst.T1, 12345);
  EXPECT_EQ(pst.T2, 0);
  EXPECT_EQ(pst.T3, -999);
  EXPECT_EQ(pst.T5, 1000000);
  EXPECT_EQ(pst.KingCentreEndgame, 4362);
  EXPECT_EQ(std::memcmp(before, Pst, sizeof Pst), 0);
  // Options are global, so the defaults are put back for the tests that follow.
  ProgramOptionsInit(&Option);
  EXPECT_EQ(pst.T1, 0);
}

std::string Show(int piece, int colour, int stage) {
  ::testing::internal::CaptureStdout();
  PSTShow(piece, colour, stage);
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(PstTables, ShowPrintsRankEightFirst) {
  const std::string out = Show(knight, white, 0);
  const std::string first = " -135  -25  -15  -10  -10  -15  -25 -135\n";
  ASSERT_GE(out.size(), first.size());
  EXPECT_EQ(out.substr(0, first.size()), first);
  // A line is eight fields of five characters and a newline, 41 in all.
  EXPECT_EQ(out.size(), 8u * 41u);
  // The last line is the first rank.
  EXPECT_EQ(out.substr(7 * 41), "  -50  -40  -30  -25  -25  -30  -40  -50\n");
}

TEST_F(PstTables, ShowBlackEndingKing) {
  const std::string out = Show(king, black, 1);
  // Rank 8 of Black's ending king table is White's rank 1 negated.
  EXPECT_EQ(out.substr(0, 41), "  102   68   51   34   34   51   68  102\n");
}

TEST_F(PstTables, ShowIgnoresInvalidArguments) {
  // Each call has one bad argument and two good ones, so every rejection is tested alone.
  EXPECT_EQ(Show(knight, white, 2), "");
  EXPECT_EQ(Show(knight, white, -1), "");
  EXPECT_EQ(Show(empty, white, 0), "");
  EXPECT_EQ(Show(8, white, 0), "");
  EXPECT_EQ(Show(knight, 2, 0), "");
}

}  // namespace
