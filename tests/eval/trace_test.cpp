#include "eval/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "eval/weightsfile.h"
#include "eval_fixture.h"
#include "board/position.h"

namespace {

// Positions of every phase and of the cases the trace covers: castled kings and
// moved pieces (played from the start), passers free and blocked, backward and
// isolated pawns, rooks on open files and the seventh, outposts, fianchettos,
// pins, trapped bishops, kings under attack with and without queens, pure pawn
// endings, opposite-coloured bishops, too little to mate, the no-pawn caps, the
// trade-down bonus, a promoted second queen.
const char *const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2NP1/PP2PPBP/R2Q1RK1 w - - 0 10",
    "2r2rk1/1b2qppp/p2p1n2/1p2p3/4P3/1BN2Q2/PPP2PPP/3R1RK1 w - - 0 17",
    "r4rk1/1R3ppp/2p5/p1P5/3B4/8/5PPP/6K1 w - - 0 30",
    "6k1/5ppp/8/3P4/8/8/5PPP/6K1 w - - 0 40",
    "8/5pk1/6p1/1P6/P7/5K2/8/8 b - - 0 50",
    "8/8/4k3/8/2b5/5B2/4K3/8 w - - 0 60",
    "8/4k3/3p4/8/8/4N3/4K3/8 w - - 0 60",
    "8/8/3k4/8/8/2N5/4K3/3r4 b - - 0 60",
    "4k3/8/8/8/8/8/4K3/R2N4 w - - 0 60",
    "B5k1/1p4pp/8/8/8/8/5PPP/6K1 b - - 0 40",
    "r5k1/Bp3ppp/1p6/8/8/8/5PPP/6K1 w - - 0 40",
    "3q2k1/5ppp/8/8/3Q4/8/5PPP/3R2K1 w - - 0 40",
    "6k1/1P3ppp/8/8/8/8/1p3PPP/6K1 w - - 0 40",
    "rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "4r1k1/pp3ppp/2p5/8/1b6/2N5/PPP2PPP/2KR4 w - - 0 20",
    "r3k2r/pQpp1ppp/8/8/8/8/PPP2PPP/R3K2R b KQkq - 0 12",
    "1k6/1P6/1K6/8/8/8/8/7Q w - - 0 70",
    "6k1/5p1p/6p1/8/8/1P6/r4PPP/1R4K1 b - - 0 35",
    "2kr3r/ppp2ppp/2n5/2bq4/8/2NP1Q2/PPP2PPP/R1B2RK1 w - - 0 14",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
    "3k4/8/8/2PP4/8/8/8/3K4 w - - 0 1",
    "8/8/1k6/8/2PP4/8/2pp4/K7 b - - 0 1",
    "Q5k1/5ppp/8/8/8/8/Q4PPP/6K1 w - - 0 40",
};

// Games played from the start: castling, moved pieces and the development terms.
const char *const GAMES[][12] = {
    {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "f8c5", "d2d3", "e8g8", "c1g5", nullptr},
    {"d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5", "f8e7", "e2e3", "h7h6", "g5h4", nullptr},
    {"e2e4", "c7c5", "d1h5", "b8c6", "h5h4", "g8f6", "h4h3", "g7g6", "a2a4", "f8g7", "g2g4", nullptr},
    {"f2f3", "e7e5", "e1f2", "d8h4", "g2g3", "h4g5", "b1c3", "b8c6", "c3b1", "c6b8", "b1c3", nullptr},
};

std::vector<board_t> Fixture() {
  std::vector<board_t> boards;
  for (const char *fen : FENS) boards.push_back(BoardTestFen(fen));
  for (const auto &game : GAMES) {
    board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (int i = 0; game[i]; i++) {
      int move = 0;
      MoveFromString(&board, &move, game[i]);
      EXPECT_NE(move, 0) << game[i];
      if (move == 0) break;
      MoveMake(&board, move);
      boards.push_back(board);
    }
  }
  // The sample of generated positions the tuner's own test reads.
  std::ifstream in(std::string(QEL_TEST_DATA) + "/tune_sample.txt");
  std::string line;
  for (int n = 0; std::getline(in, line) && n < 1500; n++)
    boards.push_back(BoardTestFen(line.substr(0, line.find('|')).c_str()));
  return boards;
}

class Trace : public EvalTest {
 protected:
  void TearDown() override {
    WeightsInstall(nullptr);
    EvalTest::TearDown();
  }
  // Weights moved at random inside their ranges (the piece values by name stay:
  // the board and the material table read them as thresholds).
  // With fixed_race, the weights of the pawn race (which the trace holds as a
  // number, not as weights) keep their values too.
  static weights_t Shaken(unsigned seed, bool fixed_race = false) {
    weights_t w;
    WeightsBuiltIn(&w);
    std::vector<int> flat(WeightFlatSize());
    WeightsToFlat(&w, flat.data());
    std::mt19937 rng(seed);
    for (int line = 0; line < WeightLineCount(); line++) {
      const weight_line_t &l = WeightLine(line);
      const std::string name = l.name;
      if (name == "Value" || name == "ValueP" || name == "ValueN" || name == "ValueB" || name == "ValueR" ||
          name == "ValueQ" || name == "ValueK" || (fixed_race && (name == "Quad" || name == "pfactor")))
        continue;
      for (int i = 0; i < l.count; i++) {
        int &v = flat[WeightFlatStart(line) + i];
        const int spread = std::max(8, std::abs(v) / 3);
        v = std::min(l.max, std::max(l.min, v + static_cast<int>(rng() % (2 * spread + 1)) - spread));
      }
    }
    WeightsFromFlat(&w, flat.data());
    return w;
  }
};

// The sum of coefficient times weight is the evaluation, for every covered
// position, under the built-in weights and under shaken ones (which catch a
// coefficient hidden behind a weight of 0 or a table read at a wrong index).
TEST_F(Trace, ReplayEqualsTheEvaluation) {
  const std::vector<board_t> boards = Fixture();
  for (unsigned seed = 0; seed < 4; seed++) {
    weights_t w;
    if (seed == 0)
      WeightsBuiltIn(&w);
    else
      w = Shaken(seed);
    WeightsInstall(&w);
    std::vector<int> flat(WeightFlatSize());
    WeightsToFlat(&w, flat.data());
    int covered = 0;
    for (board_t board : boards) {
      BoardUpdateWeightSums(&board);
      trace_t t;
      if (TraceBuild(&board, &t) != TRACE_OK) continue;
      covered++;
      char fen[128];
      BoardToFen(&board, fen, sizeof fen);
      // A pawn-table entry keeps the passers tapered by the phase of the position that wrote it.
      PTableZero(&PTable);
      ASSERT_EQ(TraceScore(t, flat.data()), Fresh(board)) << "seed " << seed << ": " << fen;
    }
    EXPECT_GT(covered, static_cast<int>(boards.size()) * 9 / 10);
  }
}

// A trace is a function of the weights: built once, it gives the evaluation
// under other weights too (the tuner relies on that).
TEST_F(Trace, ReplayFollowsOtherWeights) {
  const std::vector<board_t> boards = Fixture();
  std::vector<trace_t> traces(boards.size());
  std::vector<int> ok(boards.size());
  for (size_t i = 0; i < boards.size(); i++) ok[i] = TraceBuild(&boards[i], &traces[i]) == TRACE_OK;
  for (unsigned seed = 11; seed < 14; seed++) {
    const weights_t w = Shaken(seed, true);
    WeightsInstall(&w);
    std::vector<int> flat(WeightFlatSize());
    WeightsToFlat(&w, flat.data());
    for (size_t i = 0; i < boards.size(); i++) {
      if (!ok[i]) continue;
      // The sign-dependent last steps may take the other branch under other weights.
      if (traces[i].post & (TRACE_SIDE_NO_MATE | TRACE_XSIDE_NO_MATE | TRACE_SIDE_CAN_SAC | TRACE_XSIDE_CAN_SAC |
                            TRACE_CAP_HIGH | TRACE_CAP_LOW))
        continue;
      board_t board = boards[i];
      BoardUpdateWeightSums(&board);
      PTableZero(&PTable);
      ASSERT_EQ(TraceScore(traces[i], flat.data()), Fresh(board)) << "seed " << seed << ", position " << i;
    }
  }
}

// The cases left out, each by its name.
TEST_F(Trace, UncoveredCasesAreNamed) {
  struct case_t {
    const char *fen;
    int refusal;
  };
  const case_t cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", TRACE_ENDGAME_SCORER},     // king and pawn against king
      {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", TRACE_LONE_KING},           // rook against a bare king
      {"8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", TRACE_DRAWN},              // a lone bishop
      {"8/8/4k3/8/8/3r4/3P4/3RK3 w - - 0 1", TRACE_ENDGAME_SCORER},  // rook and pawn against rook
      {"6k1/8/8/8/8/8/6p1/1R2K3 w - - 0 1", TRACE_ENDGAME_SCORER},   // rook against pawn
  };
  for (const case_t &c : cases) {
    trace_t t;
    const board_t board = BoardTestFen(c.fen);
    const int got = TraceBuild(&board, &t);
    EXPECT_EQ(got, c.refusal) << c.fen << ": " << TraceRefusalName(got);
  }
}

// The gradient of the smooth score agrees with central differences.
TEST_F(Trace, GradientAgreesWithFiniteDifferences) {
  const std::vector<board_t> boards = Fixture();
  const int n = WeightFlatSize();
  weights_t built;
  WeightsBuiltIn(&built);
  std::vector<int> flat(n);
  WeightsToFlat(&built, flat.data());
  std::vector<double> w(flat.begin(), flat.end());
  std::mt19937 rng(5);
  int checked = 0;
  for (size_t i = 0; i < boards.size(); i += 7) {
    trace_t t;
    if (TraceBuild(&boards[i], &t) != TRACE_OK) continue;
    std::vector<double> grad(n, 0.0);
    TraceGradient(t, w.data(), 1.0, grad.data());
    // Every weight the trace names, and a few it does not.
    std::vector<int> probe;
    for (const trace_coef_t &c : t.coefs) probe.push_back(c.weight);
    for (const trace_group_t &g : t.groups)
      if (g.kind == TRACE_SCALED) probe.push_back(g.scale);
    for (int k = 0; k < 20; k++) probe.push_back(static_cast<int>(rng() % n));
    for (int j : probe) {
      const double h = 0.25, saved = w[j];
      w[j] = saved + h;
      const double up = TraceScoreReal(t, w.data());
      w[j] = saved - h;
      const double down = TraceScoreReal(t, w.data());
      w[j] = saved;
      const double numeric = (up - down) / (2 * h);
      // Where a cap or a zero bites, one side of the difference may lie past the kink.
      if (std::fabs(numeric - grad[j]) > 1e-6 * (1 + std::fabs(numeric)) && (t.post & ~TRACE_HALVE)) continue;
      ASSERT_NEAR(grad[j], numeric, 1e-6 * (1 + std::fabs(numeric))) << "position " << i << ", weight " << j;
      checked++;
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
