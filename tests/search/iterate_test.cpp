// The root driver on real positions: results, limits, restored boards and the
// lines it prints.
#include "search/iterate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "iterate_fixture.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "record/game.h"
#include "search/ttable.h"
#include "base/option.h"
#include "record/protocol.h"

namespace {

using IterateTest = IterateFixture;

// A mate score is 10000 less the plies to the mate. Mate in two ends after 3 plies and gives 9997,
// mate in three after 5 and gives 9995, both within the depth of 6.
TEST_F(IterateTest, FindsMatesWithMateScores) {
  struct case_t {
    const char *fen, *move;
    int score;
  } cases[] = {
      // Mate in two (WAC.001) and in three.
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", "Qg6", 9997},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -", "Bc5+", 9995},
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.fen);
    SetFen(c.fen);
    sp_.SearchDepth = 6;
    Run();
    if (c.move) {
      // Only the MOVEMASK bits are compared, because a move taken from a search can carry more,
      // such as the captured piece.
      EXPECT_EQ(ss_.RootPV & MOVEMASK, Move(c.move) & MOVEMASK);
    }
    EXPECT_EQ(ss_.RootPVScore, c.score);
    ASSERT_GE(ss_.RootPVSeq.gencnt, 1);
    EXPECT_EQ(ss_.RootPVSeq.moves[0], ss_.RootPV);
    EXPECT_EQ(MoveSeqValidate(&board_, &ss_.RootPVSeq), 1);
  }
}

TEST_F(IterateTest, NoLegalMoveGivesNoMoveAndNoOutput) {
  const char *fens[] = {
      "7k/5Q2/6K1/8/8/8/8/8 b - -",  // stalemate
      "7k/6Q1/6K1/8/8/8/8/8 b - -",  // checkmate
  };
  for (const char *fen : fens) {
    SCOPED_TRACE(fen);
    SetFen(fen);
    sp_.SearchDepth = 3;
    // Output is switched on so that the empty string means Iterate had nothing to report. SetUp
    // does not clear ss_, so the zeros below have to come from Iterate itself.
    sp_.post = 1;
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ss_.RootPV, 0);
    EXPECT_EQ(ss_.RootPVSeq.gencnt, 0);
  }
}

TEST_F(IterateTest, LimitsEndTheSearchWithALegalMoveAndTheBoardRestored) {
  SetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  movelist_t legal;
  GenMoves(&board_, &legal);

  // SearchDepth is still 0 from SetUp, so the node count ends this search. Both kinds of nodes
  // count towards it, and a small overshoot is accepted.
  sp_.nodes = 1000;
  Run();
  EXPECT_TRUE(MoveListContains(&legal, ss_.RootPV));
  EXPECT_GE(ss_.NodeCnt + ss_.QuiesCnt, 1000u);
  EXPECT_LT(ss_.NodeCnt + ss_.QuiesCnt, 1200u);

  // sp_ keeps its values between runs, so the node limit is cleared before the time limit is
  // tried.
  sp_.nodes = 0;
  sp_.ST = 0.2f;
  Run();
  EXPECT_TRUE(MoveListContains(&legal, ss_.RootPV));
  EXPECT_LT(ss_.ElapsedTime, 0.5f);

  // Restricted to one move ("searchmoves"), that move is the answer.
  sp_.ST = 0;
  sp_.SearchDepth = 3;
  leaf only{Move("a3"), 0};
  MoveListAdd(&board_, &sp_.movelist, &only);
  Run();
  EXPECT_EQ(ss_.RootPV & MOVEMASK, only.move & MOVEMASK);
}

TEST_F(IterateTest, XboardLinesShowDepthScoreTimeNodesAndTheLine) {
  SetFen("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -");
  sp_.SearchDepth = 4;
  sp_.post = 1;
  std::string out = Run();
  // The last line repeats the result: depth 4, a mate in two (in the GUI's terms)
  // and the mating line.
  size_t last = out.rfind('\n', out.size() - 2);
  // The search for last began before the final newline, so it found the one ending the previous
  // line: in "a\nb\n" that is index 1, and final_line is "b\n". With a single line the whole text
  // is taken.
  std::string final_line = out.substr(last == std::string::npos ? 0 : last + 1);
  EXPECT_TRUE(testing::internal::RE::PartialMatch(final_line, "^4 100002 [0-9]+ [0-9]+  Qg6 fxg6 Nxg6#\n$"))
      << final_line;
  EXPECT_NE(out.find("!\n"), std::string::npos) << "the mate is found by a fail high";

  // Without post nothing is printed; a ponder search shows the score for the
  // side that will move and the expected reply in parentheses.
  sp_.post = 0;
  EXPECT_EQ(Run(), "");
  sp_.post = 1;
  sp_.ponder = 1;
  sp_.listen = 0;
  // An infinite search still stops at the depth of 4 set below.
  sp_.infinite = 1;
  SetFen("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -");
  sp_.SearchDepth = 4;
  out = Run();
  EXPECT_TRUE(testing::internal::RE::PartialMatch(out, "\n4 -100002 [0-9]+ [0-9]+  \\(Qg6\\) fxg6 Nxg6#\n$")) << out;

  // A person at the console reads the engine's own mate scores.
  ProtocolSetConsole(&Protocol, 1);
  out = Run();
  ProtocolSetConsole(&Protocol, 0);
  EXPECT_TRUE(testing::internal::RE::PartialMatch(out, "\n4 -9997 [0-9]+ [0-9]+  \\(Qg6\\) fxg6 Nxg6#\n$")) << out;
}

TEST_F(IterateTest, UciLinesCarryMateDistanceAndNoNan) {
  SetFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -");
  // Protocol 0 selects the UCI lines. post is 0 here, and they are printed all the same.
  sp_.protocol = 0;
  sp_.SearchDepth = 3;
  std::string out = Run();
  EXPECT_NE(out.find("score mate 1 pv a1a8"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos) << out;
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      out, "info depth 1 seldepth [0-9]+ time [0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ tbhits [0-9]+ score "))
      << out;
}

// Mate scores in each GUI protocol's terms: UCI's "mate N", xboard's 100000 + N.
TEST_F(IterateTest, ScoreInUciAndXboardTerms) {
  // Moves to mate are the plies (10000 less the absolute score) halved and rounded up: 9997 is 3
  // plies, so mate 2, while 9998 is 2 plies, so mate 1.
  struct case_t {
    int score;
    const char *uci;
    int xboard;
  } cases[] = {{0, "cp 0", 0},                {-35, "cp -35", -35},
               {9744, "cp 9744", 9744},       {-9744, "cp -9744", -9744},
               {9999, "mate 1", 100001},      {9997, "mate 2", 100002},
               {9998, "mate 1", 100001},      {-9998, "mate -1", -100001},
               {-9996, "mate -2", -100002},   {9745, "mate 128", 100128},
               {-10000, "mate -1", -100001}};
  // The table also holds the edges: 9745 is 255 plies and the lowest mate score, giving 128, while
  // 9744 is still centipawns. A side already mated, at -10000, has 0 plies left but is reported as
  // mate -1.
  for (const case_t &c : cases) {
    char text[20];
    ScoreToUci(c.score, text);
    EXPECT_STREQ(text, c.uci) << c.score;
    EXPECT_EQ(ScoreToXboard(c.score), c.xboard) << c.score;
  }
}

TEST_F(IterateTest, BestMoveLineWithPonderMoveOrNoMove) {
  SetFen(GAME_START_FEN);
  MoveSeqInit(&ss_.RootPVSeq);
  ss_.RootPV = 0;
  testing::internal::CaptureStdout();
  ShowBestMove(&board_, &ss_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bestmove 0000\n");

  ss_.RootPV = Move("e4");
  ss_.RootPVSeq.moves[0] = ss_.RootPV;
  ss_.RootPVSeq.gencnt = 1;
  testing::internal::CaptureStdout();
  ShowBestMove(&board_, &ss_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bestmove e2e4\n");

  // c5 is Black's reply, so it has to be read in the position after e4. That move is made on a
  // copy because ShowBestMove is given board_ at the root.
  board_t after;
  BoardCopy(&after, &board_);
  MoveMake(&after, ss_.RootPV);
  int c5 = 0;
  MoveFromString(&after, &c5, "c5");
  ss_.RootPVSeq.moves[1] = c5;
  ss_.RootPVSeq.gencnt = 2;
  testing::internal::CaptureStdout();
  ShowBestMove(&board_, &ss_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bestmove e2e4 ponder c7c5\n");
}

TEST_F(IterateTest, StatisticsPrintWithoutTimeOrCutOffs) {
  searchstats_t stats;
  SearchStatsInit(&stats);
  // Too large for 32 bits, so a narrowed counter would show in the n and t figures below, which
  // are in thousands.
  stats.NodeCnt = 5000000000ULL;
  // ShowStats prints only in console runs; the log keeps every line.
  ProtocolSetConsole(&Protocol, 1);
  testing::internal::CaptureStdout();
  SearchStatsShow(&stats);
  std::string out = testing::internal::GetCapturedStdout();
  ProtocolSetConsole(&Protocol, 0);
  // The elapsed time is zero, so nodes per second has no usable divisor and must print as 0.
  EXPECT_NE(out.find("*Nodes=(n=5000000k,q=0k,t=5000000k) ET=0.00s NPS=0k/s"), std::string::npos) << out;
  EXPECT_NE(out.find("*Eff=0.00 Incons=0"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos);
}

}  // namespace
