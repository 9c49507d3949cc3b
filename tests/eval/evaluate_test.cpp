#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "base/random.h"
#include "board/position.h"

namespace {

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Middlegame positions without endgame rules or material flags.
constexpr const char *MIDDLEGAMES[] = {
    START_FEN,
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 b - - 0 1",
};

// The first positions of the test suite (the operations after the position are ignored).
std::vector<board_t> SuitePositions(size_t n) {
  std::vector<board_t> out;
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd");
  std::string line;
  while (out.size() < n && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    board_t b;
    if (BoardFromFen(&b, line.c_str(), 0) == FEN_SUCCESS) out.push_back(b);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Window rules, cache and tiers
// ---------------------------------------------------------------------------

TEST_F(EvalTest, FullWindowGivesFullEvaluationCachedAsExact) {
  for (const char *fen : MIDDLEGAMES) {
    board_t b = BoardTestFen(fen);
    ResetRecords();
    const int v = Eval(b);
    EXPECT_EQ(ss_.EvalCnt, 1u) << fen;
    EXPECT_EQ(ss_.EvalFullCnt, 1u) << fen;
    EXPECT_EQ(v, TestSum(b, ed_)) << fen;
    const etable_slot_t *slot = Slot(b);
    EXPECT_EQ(slot->ekey, KeyHigh(b)) << fen;
    EXPECT_EQ(slot->flags, EXACTSCORE) << fen;
    EXPECT_EQ(slot->score, v) << fen;
    // Any later window is answered by the exact entry without evaluating.
    EXPECT_EQ(Eval(b, v + 500, v + 501), v) << fen;
    EXPECT_EQ(ss_.EvalCnt, 1u) << fen;
  }
}

TEST_F(EvalTest, WideWindowNeverReturnsEarlyEvenWithoutMargins) {
  board_t b = BoardTestFen(MIDDLEGAMES[2]);
  sd_.posdiff[0] = sd_.posdiff[1] = sd_.lazydiff[0] = sd_.lazydiff[1] = 0;
  // A window of two points is not a null window: the result is exact.
  const int v = Eval(b, 5000, 5002);
  EXPECT_EQ(ss_.EvalFullCnt, 1u);
  EXPECT_EQ(ss_.EvalMatCnt + ss_.EvalLazyCnt, 0u);
  EXPECT_EQ(Slot(b)->flags, EXACTSCORE);
  EXPECT_EQ(v, TestSum(b, ed_));
}

TEST_F(EvalTest, NullWindowBeyondMateRangeReturnsMaterialAsExact) {
  struct case_t {
    const char *fen;
    int alpha;
  };
  const case_t cases[] = {
      {MIDDLEGAMES[2], 9800},
      {MIDDLEGAMES[5], 9800},    // Black to move: negated
      {MIDDLEGAMES[3], -9802},   // beta -9801 below the mate range
  };
  for (const case_t &c : cases) {
    ETableZero(&ETable);
    ResetRecords();
    board_t b = BoardTestFen(c.fen);
    const int material = (b.side == white ? 1 : -1) * (b.O + b.PSTO);
    EXPECT_EQ(Eval(b, c.alpha, c.alpha + 1), material) << c.fen;
    EXPECT_EQ(ss_.EvalCnt, 0u) << c.fen;
    EXPECT_EQ(Slot(b)->flags, EXACTSCORE) << c.fen;
    // The cached value then answers any window.
    EXPECT_EQ(Eval(b), material) << c.fen;
    EXPECT_EQ(ss_.EvalCnt, 0u) << c.fen;
  }
  // At the edge of the range the window is an ordinary null window.
  board_t b = BoardTestFen(MIDDLEGAMES[2]);
  ETableZero(&ETable);
  Eval(b, 9743, 9744);
  EXPECT_EQ(ss_.EvalCnt, 1u);
}

TEST_F(EvalTest, LazyReturnsGiveBoundsAndCountTheirTier) {
  board_t b = BoardTestFen(START_FEN);
  const int e1 = TestE1(b);

  // Far below alpha after the material estimate: an upper bound.
  EXPECT_EQ(Eval(b, 2000, 2001), e1 + 300);
  EXPECT_EQ(ss_.EvalMatCnt, 1u);
  EXPECT_EQ(Slot(b)->flags, UPPERBOUND);
  EXPECT_EQ(Slot(b)->score, e1 + 300);

  // Far above beta: a lower bound with the opponent's margin.
  ETableZero(&ETable);
  sd_.posdiff[black] = 250;
  EXPECT_EQ(Eval(b, -2001, -2000), e1 - 250);
  EXPECT_EQ(ss_.EvalMatCnt, 2u);
  EXPECT_EQ(Slot(b)->flags, LOWERBOUND);

  // A wide first margin lets the cheap terms decide.
  ETableZero(&ETable);
  sd_.posdiff[white] = sd_.posdiff[black] = 5000;
  sd_.lazydiff[white] = 10;
  const int v = Eval(b, 2000, 2001);
  EXPECT_EQ(ss_.EvalLazyCnt, 1u);
  EXPECT_EQ(ss_.EvalFullCnt, 0u);
  EXPECT_EQ(v, TestE2(b, ed_) + 10);
  EXPECT_EQ(Slot(b)->flags, UPPERBOUND);
}

TEST_F(EvalTest, CachedBoundAnswersOnlyTheWindowsItProves) {
  board_t b = BoardTestFen(START_FEN);
  const int bound = Eval(b, 2000, 2001);  // upper bound e1 + 300
  ASSERT_EQ(Slot(b)->flags, UPPERBOUND);
  // A window below the bound is not settled by it: evaluate again.
  Eval(b, 0, 1);
  EXPECT_EQ(ss_.EvalCnt, 2u);
  // Store the bound again; a window at or above it is answered.
  ETableZero(&ETable);
  Eval(b, 2000, 2001);
  EXPECT_EQ(Eval(b, bound, bound + 1), bound);
  EXPECT_EQ(ss_.EvalCnt, 3u);
}

TEST_F(EvalTest, EndingSkipsTheMaterialTierButNotTheCheapOne) {
  // Rooks and pawns, phase 7: too few pieces for the material estimate alone.
  board_t b = BoardTestFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  ASSERT_GT(b.phase, 6);
  Eval(b, 3000, 3001);
  EXPECT_EQ(ss_.EvalMatCnt, 0u);
  EXPECT_EQ(ss_.EvalLazyCnt, 1u);
}

TEST_F(EvalTest, MarginsGrowToTheErrorsOfTheEstimates) {
  for (const char *fen : MIDDLEGAMES) {
    board_t b = BoardTestFen(fen);
    ETableZero(&ETable);
    sd_.posdiff[0] = sd_.posdiff[1] = sd_.lazydiff[0] = sd_.lazydiff[1] = 0;
    const int s = Eval(b);
    const int e1 = TestE1(b), e2 = TestE2(b, ed_);
    const int side = b.side, xside = side ^ 1;
    EXPECT_EQ(sd_.posdiff[side], std::max(0, s - e1)) << fen;
    EXPECT_EQ(sd_.posdiff[xside], std::max(0, e1 - s)) << fen;
    EXPECT_EQ(sd_.lazydiff[side], std::max(0, s - e2)) << fen;
    EXPECT_EQ(sd_.lazydiff[xside], std::max(0, e2 - s)) << fen;
  }
  // Margins are only ever raised.
  board_t b = BoardTestFen(MIDDLEGAMES[1]);
  ETableZero(&ETable);
  sd_.posdiff[0] = sd_.posdiff[1] = 4000;
  Eval(b);
  EXPECT_EQ(sd_.posdiff[0], 4000);
  EXPECT_EQ(sd_.posdiff[1], 4000);
}

TEST_F(EvalTest, RandomizeEvalAddsAStableBitPerPosition) {
  const std::vector<board_t> positions = SuitePositions(60);
  ASSERT_GE(positions.size(), 40u);
  int ones = 0, zeros = 0;
  for (const board_t &b : positions) {
    if (b.phase > 5) continue;
    EvalRandomize = 0;
    const int plain = Fresh(b);
    EvalRandomize = 1;
    const int first = Fresh(b), second = Fresh(b);
    EXPECT_EQ(first, second);
    const uint64_t mix = (_Random ^ b.HashKey) * 0x0101010101010101ULL;
    const int bit = static_cast<int>((mix >> 56) & 1);
    EXPECT_EQ(first - plain, bit);
    (bit ? ones : zeros)++;
  }
  EXPECT_GT(ones, 0);
  EXPECT_GT(zeros, 0);
}

TEST_F(EvalTest, NoStaticScoreLooksLikeAMate) {
  const char *fens[] = {
      "7k/5ppp/8/8/8/8/8/QQQQQQQK w - - 0 1",  // seven queens against pawns
      "7k/5ppp/8/8/8/8/8/QQQQQQQK b - - 0 1",
      "7k/8/8/8/8/8/8/QQQQQQQK b - - 0 1",     // and against a bare king
      "7k/8/8/8/8/8/8/QQQQQQQK w - - 0 1",
  };
  for (const char *fen : fens) {
    board_t b = BoardTestFen(fen);
    const int v = Fresh(b);
    EXPECT_LE(std::abs(v), EVAL_SCORE_LIMIT) << fen;
    EXPECT_GT(std::abs(v), 5000) << fen;
    EXPECT_EQ(Slot(b)->score, v) << fen;
    const int loser = black;
    EXPECT_LE(std::abs(LoneKing(&b, b.side, loser)), EVAL_SCORE_LIMIT) << fen;
  }
}

// ---------------------------------------------------------------------------
// Draws and bare kings
// ---------------------------------------------------------------------------

TEST(EvaluateDraw, DrawsByMaterial) {
  struct case_t {
    const char *fen;
    short draw;
    const char *why;
  };
  const case_t cases[] = {
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", 1, "bare kings"},
      {"8/8/4k3/8/8/3KB3/8/8 w - - 0 1", 1, "king and bishop"},
      {"8/8/4k3/8/8/3KN3/8/8 b - - 0 1", 1, "king and knight"},
      {"8/8/4kb2/8/8/3KN3/8/8 w - - 0 1", 1, "minor against minor"},
      {"k7/8/2b5/8/8/3KN3/8/8 w - - 0 1", 0, "minor against minor, king in the corner"},
      {"8/8/4k3/8/8/3KNN2/8/8 w - - 0 1", 1, "two knights"},
      {"7k/8/8/8/8/3KNN2/8/8 w - - 0 1", 0, "two knights, king in the corner"},
      {"8/8/4k3/8/8/3KR3/8/8 w - - 0 1", 0, "king and rook"},
      {"8/8/4k3/8/8/3KBN2/8/8 w - - 0 1", 0, "bishop and knight mate"},
      {"8/8/4k3/8/8/3KB3/8/2B5 w - - 0 1", 1, "two bishops on dark squares"},
      {"8/8/4k3/8/8/3K1B2/8/2B5 w - - 0 1", 0, "bishops on both colours"},
      {"8/8/4kn2/8/8/3KB3/8/2B5 w - - 0 1", 1, "same-coloured bishops against a knight"},
      {"2b5/8/4k3/5b2/8/3K4/8/8 b - - 0 1", 1, "Black's bishops on light squares"},
      {"rrq1k3/8/8/8/8/8/8/RRQ1K3 w - - 0 1", 0, "too much material to be an ending"},
      {"k7/8/8/8/8/8/P7/K7 w - - 0 1", 1, "rook pawn, defender in the corner"},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 0, "king in front of its pawn on the sixth"},
      {"8/8/4k3/8/8/3KB3/3P4/8 w - - 0 1", 0, "a pawn on the board"},
  };
  BoardTestTables();
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    EXPECT_EQ(EvaluateDraw(&b), c.draw) << c.fen << ": " << c.why;
  }
}

TEST_F(EvalTest, LoneKingRule) {
  // Too little to mate: the evaluation is a dead draw.
  for (const char *fen : {"8/8/4k3/8/8/3KB3/8/8 w - - 0 1", "8/8/4k3/8/8/3KNN2/8/8 b - - 0 1",
                          "8/8/4k3/3b4/8/3K4/8/8 w - - 0 1"}) {
    board_t b = BoardTestFen(fen);
    EXPECT_EQ(Eval(b), 0) << fen;
  }
  // A rook mates: good for the winner whoever is to move, better with the
  // lone king on the edge and the kings close.
  board_t centre = BoardTestFen("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
  board_t edge = BoardTestFen("4k3/8/4K3/8/8/8/8/R7 w - - 0 1");
  board_t edge_b = BoardTestFen("4k3/8/4K3/8/8/8/8/R7 b - - 0 1");
  const int vc = Eval(centre), ve = Eval(edge), veb = Eval(edge_b);
  EXPECT_GT(vc, 0);
  EXPECT_GT(ve, vc);
  EXPECT_EQ(veb, -ve) << "the same position seen from the loser";
  EXPECT_EQ(LoneKing(&edge, white, black), ve);
  EXPECT_EQ(LoneKing(&edge, black, black), -ve);
}

TEST_F(EvalTest, BishopAndKnightDriveTheKingToTheBishopsCorner) {
  struct pair_t {
    const char *right_corner;  // lone king in a corner of the bishop's colour
    const char *wrong_corner;  // the mirrored set-up, the other corner
  };
  const pair_t pairs[] = {
      // Dark bishop on d4: a1 and h8 are the mating corners.
      {"8/8/8/8/3B4/2K5/4N3/k7 w - - 0 1", "8/8/8/8/3B4/5K2/3N4/7k w - - 0 1"},
      // Light bishop on e4: h1 and a8.
      {"8/8/8/8/4B3/5K2/3N4/7k w - - 0 1", "8/8/8/8/4B3/2K5/4N3/k7 w - - 0 1"},
  };
  for (const pair_t &p : pairs) {
    board_t right = BoardTestFen(p.right_corner), wrong = BoardTestFen(p.wrong_corner);
    const int vr = Eval(right), vw = Eval(wrong);
    EXPECT_GT(vr, vw + 50) << p.right_corner;
    EXPECT_EQ(vr, ScoreKBNK(&right, white, black));
    EXPECT_EQ(ScoreKBNK(&right, black, black), -vr);
  }
}

// ---------------------------------------------------------------------------
// Terms
// ---------------------------------------------------------------------------

// Evaluates b afresh twice, with the weight at its default and raised by 100,
// and returns how much the field chosen by get moved for colour c.
template <typename Get>
int WeightEffect(EvalTest *t, const board_t &b, int16_t *weight, Get get) {
  (void)t;
  PTableZero(&PTable);
  searchdata_t sd{};
  sd.etable = &ETable;
  sd.ptable = &PTable;
  SearchDataResetMargins(&sd);
  searchstats_t ss{};
  evaldata_t e;
  EvaluateFresh(&b, &sd, &ss, &e, -99999, 99999);
  const int before = get(e);
  const int16_t saved = *weight;
  *weight = static_cast<int16_t>(saved + 100);
  PTableZero(&PTable);
  EvaluateFresh(&b, &sd, &ss, &e, -99999, 99999);
  const int after = get(e);
  *weight = saved;
  return after - before;
}

TEST_F(EvalTest, PawnEndingBonusGoesToTheSideWithMoreHealthyPawns) {
  struct case_t {
    const char *fen;
    int bonuses;  // times the bonus appears in White's minus Black's pawn term
  };
  const case_t cases[] = {
      {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 0},
      {"4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1", 2},
      {"4k3/ppp5/8/8/8/8/PP6/4K3 b - - 0 1", -2},
      // The extra a-pawn is doubled on an isolated file: not healthy.
      {"4k3/p6p/8/8/8/P7/P6P/4K3 w - - 0 1", 0},
  };
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    const int moved = WeightEffect(this, b, &evals.pawn_endgame_bonus,
                                   [](const evaldata_t &e) { return e.score_p[white] - e.score_p[black]; });
    EXPECT_EQ(moved, 100 * c.bonuses) << c.fen;
  }
  // Not in a pure pawn ending.
  board_t b = BoardTestFen("4k3/pp6/8/8/8/8/PPP5/3RK3 w - - 0 1");
  EXPECT_EQ(WeightEffect(this, b, &evals.pawn_endgame_bonus,
                         [](const evaldata_t &e) { return e.score_p[white] - e.score_p[black]; }),
            0);
}

TEST_F(EvalTest, RookBehindPassedPawns) {
  struct case_t {
    const char *fen;
    int behind;  // rookbehindpp bonuses of White's rook
    const char *why;
  };
  const case_t cases[] = {
      {"6k1/7p/P7/8/8/8/8/R5K1 w - - 0 1", 1, "own passer on the sixth, ending"},
      {"q5k1/7p/P7/8/8/8/8/RQ4K1 w - - 0 1", 0, "own passer before the ending"},
      {"R5k1/7p/8/8/8/p7/8/6K1 w - - 0 1", 1, "Black passer on White's half, ending"},
      {"R5k1/5q1p/8/8/8/p7/8/3Q2K1 w - - 0 1", 1, "Black passer on White's half, any phase"},
      {"6k1/7p/8/8/8/P7/8/R5K1 w - - 0 1", 0, "own passer still on its own half"},
  };
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    const int moved = WeightEffect(this, b, &evals.rookbehindpp, [](const evaldata_t &e) { return e.score_r[white]; });
    EXPECT_EQ(moved, 100 * c.behind) << c.fen << ": " << c.why << " (phase " << b.phase << ")";
  }
}

TEST_F(EvalTest, CastledKingShelter) {
  board_t b = BoardTestFen("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1");
  PlayMoves(&b, {"O-O", "d7d6"});
  ASSERT_EQ(b.castled[white], 1);
  auto k1 = [](const evaldata_t &e) { return e.score_k_1[white]; };
  EXPECT_EQ(WeightEffect(this, b, &evals.rupture, k1), 0) << "f2, g2, h2 intact";
  PlayMoves(&b, {"g2g3", "a7a6"});
  EXPECT_NE(WeightEffect(this, b, &evals.rupture, k1), 0) << "after g2-g3";
}

TEST_F(EvalTest, OppositeColouredBishopsHalveTheScore) {
  struct case_t {
    const char *fen;
    bool halved;
  };
  const case_t cases[] = {
      {"4k3/pp2b3/8/8/8/8/PPPB4/4K3 w - - 0 1", false},  // both bishops on dark squares
      {"4k3/pp2b3/8/8/8/8/PPB5/4K3 w - - 0 1", true},    // c2 light, e7 dark
      {"4k3/pp2b3/8/8/8/8/PPB5/4K3 b - - 0 1", true},
      {"4k3/pp2b3/8/8/8/8/PPB5/3NK3 w - - 0 1", false},  // a knight as well
  };
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    const int v = Fresh(b);
    const int sum = TestSum(b, ed_);
    ASSERT_NE(sum / 2, sum) << c.fen;
    EXPECT_EQ(v, c.halved ? sum / 2 : sum) << c.fen;
  }
}

TEST_F(EvalTest, KnightAgainstPawnCannotWinAndHalvesTheLoss) {
  // White's knight is no mating material; Black's pawn can still queen.
  const char *knight_ahead[] = {"8/8/4k3/8/8/3K4/6p1/5N2 w - - 0 1", "8/8/4k3/8/8/3K4/6p1/5N2 b - - 0 1",
                                "8/6p1/4k3/3N4/8/3K4/8/8 w - - 0 1"};
  for (const char *fen : knight_ahead) {
    board_t b = BoardTestFen(fen);
    const int flags = Material[b.material_index].flags;
    ASSERT_TRUE(flags & WHITE_NO_MATE) << fen;
    ASSERT_TRUE(flags & WHITE_CAN_SAC) << fen;
    const int v = Fresh(b);
    const int white_view = b.side == white ? v : -v;
    EXPECT_LE(white_view, 0) << fen;
  }
  // The pawn is about to queen far from the knight: Black's advantage is halved.
  for (const char *fen : {"N7/8/8/8/8/7K/1p6/3k4 w - - 0 1", "N7/8/8/8/8/7K/1p6/3k4 b - - 0 1"}) {
    board_t b = BoardTestFen(fen);
    const int v = Fresh(b);
    const int sum = TestSum(b, ed_);
    const int white_sum = b.side == white ? sum : -sum;
    ASSERT_LT(white_sum, 0) << fen;
    EXPECT_EQ(v, sum / 2) << fen;
  }
}

TEST_F(EvalTest, PawnSetsOfTheStructure) {
  // White: b2/b3 doubled on an isolated file, d4 isolated and backward (e6
  // guards d5), h2 an isolated passer. Black: a7 isolated, e6 isolated and
  // backward (d4 guards e5).
  board_t b = BoardTestFen("4k3/p7/4p3/8/3P4/1P6/1P5P/4K3 w - - 0 1");
  Fresh(b);
  auto bits = [](std::initializer_list<int> squares) {
    BitBoard set = 0;
    for (int sq : squares) set |= bitboards.BitPosArray[sq];
    return set;
  };
  EXPECT_EQ(ed_.passed[white], bits({H2}));
  EXPECT_EQ(ed_.passed[black], 0u);
  EXPECT_EQ(ed_.backward[white], bits({D4}));
  EXPECT_EQ(ed_.backward[black], bits({E6}));
  EXPECT_EQ(ed_.weak[white], bits({B2, B3, D4, H2}));
  EXPECT_EQ(ed_.weak[black], bits({A7, E6}));
  EXPECT_EQ(ed_.attacked[white], bits({A3, C3, A4, C4, C5, E5, G3}));
  EXPECT_EQ(ed_.attacked[black], bits({B6, D5, F5}));
  EXPECT_EQ(ed_.blocked[white] | ed_.blocked[black], 0u);
  EXPECT_EQ(ed_.real_pawns[white], 3);
  EXPECT_EQ(ed_.real_pawns[black], 2);

  // Pawns face to face are blocked on both sides.
  board_t rams = BoardTestFen("4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1");
  Fresh(rams);
  EXPECT_EQ(ed_.blocked[white], bits({D4}));
  EXPECT_EQ(ed_.blocked[black], bits({D5}));
}

TEST_F(EvalTest, PawnsOnTheirLastRankStayOnTheBoard) {
  // Set-up text can put pawns where no game can: the terms that look at the
  // square in front of a pawn must not step off the board.
  for (const char *fen : {"P3k3/8/8/8/8/8/8/4K2p w - - 0 1", "P3k3/8/8/8/8/8/8/4K2p b - - 0 1",
                          "PPPPkPPP/8/8/8/8/8/8/ppppKppp w - - 0 1"}) {
    board_t b;
    BoardTestTables();
    if (BoardFromFen(&b, fen, 0) != FEN_SUCCESS) continue;
    const int v = Fresh(b);
    EXPECT_LE(std::abs(v), EVAL_SCORE_LIMIT) << fen;
  }
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

std::string Captured(void (*show)(const board_t *, const char *), const board_t &b, const char *window) {
  ::testing::internal::CaptureStdout();
  show(&b, window);
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(EvalTest, ShowEvalOnTheStartPosition) {
  const std::string expected =
      "White:  Mat:3600/   0  P:70  N:18 (m:44 o:-26) B:38 (m:6 o:32) R:20 (m:20 o:0) Q:16 (m:16 o:0) K:5 (ks:0 o:5) "
      "Dev:-40\n"
      "Black:  Mat:3600/   0  P:70  N:18 (m:44 o:-26) B:38 (m:6 o:32) R:20 (m:20 o:0) Q:16 (m:16 o:0)  K:5 (ks:0 o:5) "
      "Dev:-40\n"
      "Phase: 1\tscore = 19\n"
      "\n";
  board_t b = BoardTestFen(START_FEN);
  EXPECT_EQ(Captured(EvalShow, b, nullptr), expected);
  // Cached or not, the breakdown is the same.
  Eval(b);
  EXPECT_EQ(Captured(EvalShow, b, ""), expected);
  EXPECT_EQ(Captured(EvalShow, b, "junk"), expected);
}

TEST_F(EvalTest, ShowEvalWithANullWindowAndInDrawnPositions) {
  board_t b = BoardTestFen(START_FEN);
  const int bound = TestE1(b) + 300;
  const std::string zeros =
      "White:  Mat:3600/   0  P:0  N:0 (m:0 o:0) B:0 (m:0 o:0) R:0 (m:0 o:0) Q:0 (m:0 o:0) K:0 (ks:0 o:0) Dev:0\n"
      "Black:  Mat:3600/   0  P:0  N:0 (m:0 o:0) B:0 (m:0 o:0) R:0 (m:0 o:0) Q:0 (m:0 o:0)  K:0 (ks:0 o:0) Dev:0\n";
  EXPECT_EQ(Captured(EvalShow, b, "5000 5001"), zeros + "Phase: 1\tscore = " + std::to_string(bound) + "\n\n");

  board_t draw = BoardTestFen("8/8/4k3/8/8/3KB3/8/8 w - - 0 1");
  const std::string out = Captured(EvalShow, draw, nullptr);
  EXPECT_NE(out.find("Phase: 8\tscore = 0\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("White:  Mat: 350/", 0), 0u) << out;
}

TEST_F(EvalTest, ShowPawns) {
  board_t b = BoardTestFen("4k3/p7/8/3P4/8/8/8/4K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  EvalShowPawns(&b);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string empty_rank = ". . . . . . . . \n";
  const std::string passed = "Passed pawns\n" + empty_rank + "1 . . . . . . . \n" + empty_rank + ". . . 1 . . . . \n" +
                             empty_rank + empty_rank + empty_rank + empty_rank + "\n";
  EXPECT_NE(out.find(passed), std::string::npos) << out;
  EXPECT_EQ(out.find("Weak pawns\n"), 0u);
  const size_t order[] = {out.find("Weak pawns\n"), out.find("Backward pawns\n"), out.find("Attacked by pawns\n"),
                          out.find("Passed pawns\n"), out.find("Blocked pawns\n"), out.find("Score=")};
  for (size_t i = 1; i < 6; i++) EXPECT_LT(order[i - 1], order[i]);
  Fresh(b);
  EXPECT_NE(out.find("Score=" + std::to_string(ed_.score_p[white] - ed_.score_p[black]) + "\n"), std::string::npos);
}

}  // namespace
