#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/perft.h"
#include "move_test_util.h"
#include "search/ttable.h"

namespace {

// The transposition table as perft's cache when hash is set, else no cache.
const perft_cache_t *CacheOf(int hash) {
  static const perft_cache_t cache = TTablePerftCache(&TTable);
  return hash ? &cache : nullptr;
}

class PerftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BoardTestTables();
    if (TTable.Size < (1u << 22)) TTableSetSize(&TTable, 1u << 22);
  }
  void SetUp() override { TTableZero(&TTable); }

  // Counts with and without the cache and checks that the board is unchanged.
  static void ExpectCounts(const char *fen, const std::vector<uint64_t> &counts, int frc = 0) {
    board_t board = BoardTestFen(fen, frc);
    const board_t before = board;
    for (int hash = 0; hash <= 1; hash++) {
      TTableZero(&TTable);
      for (size_t d = 1; d <= counts.size(); d++) {
        uint64_t nodes = 0;
        EXPECT_EQ(Perft(&board, static_cast<int>(d), &nodes, CacheOf(hash)), counts[d - 1])
            << fen << " depth " << d << " hash " << hash;
        EXPECT_GT(nodes, 0u);
        EXPECT_EQ(BoardIsEqual(&board, &before), 0);
      }
    }
  }
};

TEST_F(PerftTest, InitialPosition) { ExpectCounts(START_FEN, {20, 400, 8902, 197281, 4865609}); }

TEST_F(PerftTest, Kiwipete) {
  ExpectCounts("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
               {48, 2039, 97862, 4085603});
}

// The full depth of Kiwipete is cheap with the cache; without it the
// benchmark counts it.
TEST_F(PerftTest, KiwipeteDepthFiveWithCache) {
  board_t board = BoardTestFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  uint64_t nodes = 0;
  EXPECT_EQ(Perft(&board, 5, &nodes, CacheOf(1)), 193690690u);
}

TEST_F(PerftTest, WellKnownPositions) {
  // En passant and discovered checks along the fifth rank.
  ExpectCounts("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624});
  // Promotions, with the king in check at once.
  ExpectCounts("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
               {6, 264, 9467, 422333});
  // The same position with the colours exchanged.
  ExpectCounts("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
               {6, 264, 9467, 422333});
  ExpectCounts("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487});
  ExpectCounts("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
               {46, 2079, 89890, 3894594});
}

TEST_F(PerftTest, FischerRandomStartPositions) {
  ExpectCounts("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9",
               {21, 528, 12189, 326672}, 1);
  ExpectCounts("2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w KQkq - 1 9",
               {21, 807, 18002, 667366}, 1);
  ExpectCounts("b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w KQkq - 1 9",
               {20, 479, 10471, 273318}, 1);
}

// The last ply is counted without listing the moves; the count must equal the
// legal list of the generator in every position met on random games from the
// WAC positions (checks, pins, en passant and promotions all turn up).
TEST_F(PerftTest, LastPlyCountMatchesTheLegalMoves) {
  srand(2024);
  int positions = 0, with_ep = 0, in_check = 0;
  for (const std::string &fen : WacFens()) {
    board_t board = BoardTestFen(fen.c_str());
    for (int ply = 0; ply < 60; ply++) {
      movelist_t legal;
      GenMoves(&board, &legal);
      uint64_t nodes = 0;
      ASSERT_EQ(Perft(&board, 1, &nodes, nullptr), static_cast<uint64_t>(legal.gencnt))
          << fen << " after " << ply << " random plies: " << BoardTestToFen(board);
      positions++;
      with_ep += board.ep >= 0;
      in_check += board.in_check;
      if (legal.gencnt == 0) break;
      MoveMake(&board, MoveListPickUniform(&legal)->move);
    }
  }
  EXPECT_GT(positions, 10000);
  EXPECT_GT(with_ep, 20);
  EXPECT_GT(in_check, 500);
}

TEST_F(PerftTest, DepthZeroAndPositionsWithoutMoves) {
  board_t board = BoardTestFen(START_FEN);
  uint64_t nodes = 0;
  EXPECT_EQ(Perft(&board, 0, &nodes, nullptr), 1u);
  EXPECT_EQ(Perft(&board, -3, &nodes, CacheOf(1)), 1u);
  for (const char *fen : {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",
                          "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    board_t end = BoardTestFen(fen);
    for (int d = 1; d <= 3; d++) {
      for (int hash = 0; hash <= 1; hash++) {
        uint64_t n = 0;
        const uint64_t count = Perft(&end, d, &n, CacheOf(hash));
        // The first position still has moves; the mate and the stalemate have none.
        if (fen[0] == '6')
          EXPECT_GT(count, 0u);
        else
          EXPECT_EQ(count, 0u) << fen << " depth " << d;
      }
    }
  }
}

TEST_F(PerftTest, NodeCounterCountsCallsNotLeaves) {
  board_t board = BoardTestFen(START_FEN);
  uint64_t nodes = 0;
  EXPECT_EQ(Perft(&board, 2, &nodes, nullptr), 400u);
  EXPECT_EQ(nodes, 21u);  // the root and its 20 children; the leaves are counted in bulk
  nodes = 0;
  EXPECT_EQ(Perft(&board, 1, &nodes, nullptr), 20u);
  EXPECT_EQ(nodes, 1u);
}

TEST_F(PerftTest, DivisionSumsToTheCount) {
  for (const char *fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
    for (int hash = 0; hash <= 1; hash++) {
      board_t board = BoardTestFen(fen);
      movelist_t div;
      uint64_t counts[MAXMOVES];
      PerftDiv(&board, &div, 3, CacheOf(hash), counts);
      movelist_t legal;
      GenMoves(&board, &legal);
      ASSERT_EQ(div.gencnt, legal.gencnt);
      uint64_t sum = 0;
      for (int i = 0; i < div.gencnt; i++) {
        EXPECT_TRUE(MoveListContains(&legal, div.moves[i].move));
        EXPECT_EQ(static_cast<uint64_t>(div.moves[i].score), counts[i]);
        sum += counts[i];
      }
      uint64_t nodes = 0;
      EXPECT_EQ(sum, Perft(&board, 3, &nodes, nullptr));
    }
  }
}

TEST_F(PerftTest, DivisionPrintsWholeCounts) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  movelist_t div;
  uint64_t counts[MAXMOVES];
  PerftDiv(&board, &div, 1, nullptr, counts);
  ASSERT_GT(div.gencnt, 2);
  // Counts beyond the 32-bit score field keep their full value.
  counts[0] = 5000000000ULL;
  counts[1] = 100000;
  ::testing::internal::CaptureStdout();
  PerftDivShow(&board, &div, counts);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find(San(board, div.moves[0].move) + "=5000000000  " + San(board, div.moves[1].move) +
                     "=100000  "),
            0u)
      << out;
  EXPECT_EQ(out.back(), '\n');
}

TEST_F(PerftTest, MonteCarloIsExactWhenEnumeratingEverything) {
  board_t board = BoardTestFen(START_FEN);
  const board_t before = board;
  uint64_t nodes = 0;
  EXPECT_DOUBLE_EQ(PerftMCUniformOnce(&board, 3, 3, &nodes), 8902.0);
  EXPECT_DOUBLE_EQ(PerftMCUniformOnce(&board, 5, 2, &nodes), 400.0);
  EXPECT_DOUBLE_EQ(PerftMCUniformOnce(&board, 0, 0, &nodes), 1.0);
  EXPECT_DOUBLE_EQ(PerftMCUniformOnce(&board, 0, 1, &nodes), 20.0);
  EXPECT_EQ(BoardIsEqual(&board, &before), 0);
}

TEST_F(PerftTest, MonteCarloSamplesAverageToTheCount) {
  board_t board = BoardTestFen(START_FEN);
  srand(12345);
  uint64_t nodes = 0;
  double sum = 0;
  const int samples = 2000;
  for (int i = 0; i < samples; i++) {
    const double x = PerftMCUniformOnce(&board, 1, 4, &nodes);
    // Every sample is the count below one first move times the branching factors.
    EXPECT_GT(x, 0.0);
    sum += x;
  }
  const double mean = sum / samples;
  EXPECT_NEAR(mean, 197281.0, 197281.0 * 0.03);
}

TEST_F(PerftTest, MonteCarloSampleReachingAMateIsZero) {
  // After 1.f3 e5 2.g4 only Qh4 mates; random paths that end in the mate or
  // in any position without moves before the last ply count 0.
  board_t board = BoardTestFen("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
  board_t mated = board;
  MoveMake(&mated, MoveByLan(mated, "d8h4"));
  uint64_t nodes = 0;
  for (int i = 0; i < 20; i++) EXPECT_EQ(PerftMCUniformOnce(&mated, 0, 3, &nodes), 0.0);
  EXPECT_EQ(PerftMCUniformOnce(&mated, 2, 2, &nodes), 0.0);
}

}  // namespace
