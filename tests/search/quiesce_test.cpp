// Quiescence search: captures resolved, pruning, check evasion, mate and
// stalemate scores, the ply limit.
#include "../board/genmove_test_util.h"
#include "search_fixture.h"

namespace {

class QuiesceTest : public SearchTest {};

TEST_F(QuiesceTest, WinsHangingMaterialAndDeclinesLosingCaptures) {
  // The pawn takes an undefended queen.
  board_t b = BoardTestFen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const int standpat = StaticEval(b);
  const int score = Quiet(&b);
  EXPECT_GT(score, standpat + 700);
  EXPECT_EQ(best_ & MOVEMASK, TestMove(b, "e4d5") & MOVEMASK);
  EXPECT_NE(MoveCaptured(best_), 0);  // as made, with the captured piece

  // The queen does not take a pawn defended by a pawn: the stand pat stands.
  board_t d = BoardTestFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(Quiet(&d), StaticEval(d));
  EXPECT_EQ(best_, 0);
}

TEST_F(QuiesceTest, MatedInCheckScoresByPly) {
  board_t b = BoardTestFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  for (int ply : {0, 3, 17}) {
    EXPECT_EQ(Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, ply), -MATE + ply);
    EXPECT_EQ(best_, 0);
  }
}

TEST_F(QuiesceTest, InCheckEveryEvasionIsSearched) {
  // Black in check from the knight may only move the king; no stand pat.
  // (The pawn keeps the material from being a dead draw.)
  board_t b = BoardTestFen("4k3/8/3N4/8/8/8/P7/4K3 b - - 0 1");
  ASSERT_TRUE(b.in_check);
  movelist_t legal;
  GenMoves(&b, &legal);
  Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, 1, 0);
  // Each evasion opens one child (white may have replies of its own below).
  EXPECT_GE(ss_.QuiesCnt, 1u + legal.gencnt);
}

TEST_F(QuiesceTest, StalemateOnlyWithLittleMaterial) {
  struct case_t {
    const char *fen;
    bool stalemate_scored;
  };
  const case_t cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true},  // bare king without a move
      // Two bishops shut in by pawns: too much material for the test.
      {"b1b4k/1p1p1Q2/1P1P2K1/8/8/8/8/8 b - - 0 1", false},
      // The bare king has a move: no stalemate.
      {"7k/8/6K1/8/8/8/8/5Q2 b - - 0 1", false},
  };
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    const int standpat = StaticEval(b);
    ASSERT_LT(standpat, 0) << c.fen;
    const int score = Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, 2, 0);
    EXPECT_EQ(score, c.stalemate_scored ? 0 : standpat) << c.fen;
  }
  // When 0 would fail low as well, the stand pat stands.
  board_t b = BoardTestFen(cases[0].fen);
  const int standpat = StaticEval(b);
  EXPECT_EQ(Quiet(&b, standpat - 10, standpat - 9, 2, 0), standpat);
}

TEST_F(QuiesceTest, DeltaPruningFoldsTheBoundIntoTheScore) {
  board_t b = BoardTestFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  const int standpat = StaticEval(b);
  const int alpha = standpat + 500;
  const int score = Quiet(&b, alpha, alpha + 1);
  EXPECT_EQ(score, standpat + evals.Value[pawn] + search.DeltaMargin);
  EXPECT_EQ(ss_.QuiesCnt, 1u);  // the capture was not searched
  EXPECT_EQ(best_, 0);

  // A wide window searches it.
  memset(&ss_, 0, sizeof ss_);
  Quiet(&b, alpha, alpha + 50);
  EXPECT_GE(ss_.QuiesCnt, 2u);
}

TEST_F(QuiesceTest, EnPassantIsNeverDeltaPruned) {
  board_t b = BoardTestFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const int alpha = StaticEval(b) + 500;
  Quiet(&b, alpha, alpha + 1);
  EXPECT_GE(ss_.QuiesCnt, 2u);
}

TEST_F(QuiesceTest, UnderpromotionsOnlyAgainstCheck) {
  // Not in check: only the queen promotion is searched (the root and one child).
  board_t b = BoardTestFen("8/P7/8/8/8/7k/8/4K3 w - - 0 1");
  Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, 1, 0);
  EXPECT_EQ(ss_.QuiesCnt, 2u);
  EXPECT_EQ(MovePromotion(best_), queen);

  // In check, every promotion that evades is searched.
  board_t c = BoardTestFen("1r6/P7/8/8/8/8/8/1K5k w - - 0 1");
  ASSERT_TRUE(c.in_check);
  memset(&ss_, 0, sizeof ss_);
  Quiet(&c, -INFINITE_SCORE, INFINITE_SCORE, 1, 0);
  movelist_t legal;
  GenMoves(&c, &legal);
  EXPECT_GE(ss_.QuiesCnt, 1u + legal.gencnt);
}

TEST_F(QuiesceTest, PlyLimitGivesTheStaticScoreAlsoInCheck) {
  // A side in check at the end of the path gets a finite score, never the
  // open bound it was called with.
  board_t b = BoardTestFen("4k3/8/3N4/8/8/8/P7/4K3 b - - 0 1");
  ASSERT_TRUE(b.in_check);
  const int score = Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, MAXPLYDEPTH, 0);
  EXPECT_EQ(score, StaticEval(b));
  EXPECT_LT(std::abs(score), MATE_BOUND);
  EXPECT_EQ(ss_.QuiesCnt, 1u);

  board_t q = BoardTestFen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  memset(&ss_, 0, sizeof ss_);
  EXPECT_EQ(Quiet(&q, -INFINITE_SCORE, INFINITE_SCORE, MAXPLYDEPTH, 0), StaticEval(q));
  EXPECT_EQ(ss_.QuiesCnt, 1u);
}

TEST_F(QuiesceTest, LeavesTheBoardAloneAndNeverScoresBelowStandPat) {
  int positions = 0;
  for (const board_t &pos : genmove_test::WacAndPlayouts(8, 2024)) {
    board_t b = pos;
    const int score = Quiet(&b, -INFINITE_SCORE, INFINITE_SCORE, 1, 0);
    ASSERT_EQ(BoardIsEqual(&b, &pos), 0) << BoardTestToFen(pos);
    EXPECT_LE(std::abs(score), MATE);
    if (!b.in_check && !(EvaluateDraw(&b) & 0xffff) && score != 0) {
      EXPECT_GE(score, StaticEval(b));
    }
    if (best_ != 0) {
      EXPECT_TRUE(MoveIsPseudoLegal(&b, best_ & MOVEMASK)) << BoardTestToFen(pos);
    }
    positions++;
  }
  EXPECT_GT(positions, 1000);
}

}  // namespace
