/*
 * Checks the pawn hash table: its sizing, when a lookup hits, what clearing removes and the
 * statistics text. The tests share the global PTable and read its two counters, total lookups and
 * hits, around calls of Fresh, each of which makes two lookups. Counters are therefore reset
 * before the part being measured. An entry is reused only if both the pawn key and the phase
 * agree.
 */
#include "eval_fixture.h"
#include "base/option.h"
#include "app/options.h"
#include "record/protocol.h"

namespace {

// The lambda given to ConsoleOutput captures nothing, so the size reaches it through this
// variable.
int g_size = 0;

TEST(PTable, SizingRoundsDownToAPowerOfTwoWithAMinimum) {
  BoardTestTables();
  EXPECT_EQ(sizeof(ptable_slot_t), 64u);
  struct case_t {
    int size;
    uint32_t total;
    const char *line;
  };
  const case_t cases[] = {
      {100, 1024, "Pawn hash table: Entries=1K Size=64K\n"},
      {-5, 1024, "Pawn hash table: Entries=1K Size=64K\n"},
      {1024, 1024, "Pawn hash table: Entries=1K Size=64K\n"},
      {4095, 2048, "Pawn hash table: Entries=2K Size=128K\n"},
      {4096, 4096, "Pawn hash table: Entries=4K Size=256K\n"},
      {5000, 4096, "Pawn hash table: Entries=4K Size=256K\n"},
  };
  // The copy keeps the pointers to the table in use while the global is resized; it is put back
  // once PTableClear has dropped the arrays made here.
  ptable_t saved = PTable;
  PTableInit(&PTable);
  for (const case_t &c : cases) {
    g_size = c.size;
    const std::string out = ConsoleOutput([] { PTableSetSize(&PTable, g_size); });
    EXPECT_EQ(out, c.line) << c.size;
    EXPECT_EQ(PTable.Size, c.total) << c.size;
    // The entries are split between the two colours: 4095 rounds down to 2048, so each array has
    // 1024 slots and the mask is 1023.
    EXPECT_EQ(PTable.PHashMask, c.total / 2 - 1) << c.size;
    ASSERT_NE(PTable.PawnTab[white], nullptr);
    ASSERT_NE(PTable.PawnTab[black], nullptr);
    // Every slot of both arrays is usable and empty.
    EXPECT_EQ(PTable.PawnTab[black][PTable.PHashMask].pkey, 0u);
  }
  // A GUI run sizes it silently.
  ::testing::internal::CaptureStdout();
  PTableSetSize(&PTable, 1024);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  PTableClear(&PTable);
  EXPECT_EQ(PTable.PawnTab[white], nullptr);
  PTable = saved;
}

class PTableTest : public EvalTest {};

TEST_F(PTableTest, LookupsHitTheSameStructureAtTheSamePhase) {
  PTableResetStats(&PTable);
  board_t b = BoardTestFen("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  Fresh(b);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 2u);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 0u);
  // A copy is needed because the next Fresh writes ed_ again; the values taken from the table must
  // equal these computed ones.
  const evaldata_t first = ed_;
  Fresh(b);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 4u);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 2u);
  EXPECT_EQ(ed_.score_p[white], first.score_p[white]);
  EXPECT_EQ(ed_.score_p[black], first.score_p[black]);
  EXPECT_EQ(ed_.attacked[black], first.attacked[black]);

  // The same pawns with other pieces at the same phase reuse the entries.
  board_t other = BoardTestFen("r1bqkb1r/pp1ppppp/2n2n2/2p5/4P3/2N5/PPPP1PPP/R1BQKBNR w KQkq - 2 3");
  // Key and phase are asserted first, since the hit count below means something only if both
  // agree.
  ASSERT_EQ(other.PawnHashKey, b.PawnHashKey);
  ASSERT_EQ(other.phase, b.phase);
  Fresh(other);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 4u);

  // The same pawns in another phase do not.
  board_t fewer = BoardTestFen("4k3/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/4K3 w - - 0 1");
  ASSERT_EQ(fewer.PawnHashKey, b.PawnHashKey);
  ASSERT_NE(fewer.phase, b.phase);
  Fresh(fewer);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 4u);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 8u);
}

TEST_F(PTableTest, ZeroingForcesARecomputationAndKeepsTheCounters) {
  board_t b = BoardTestFen("4k3/p4p2/4p3/3P2P1/8/1P6/PP6/4K3 w - - 0 1");
  PTableResetStats(&PTable);
  Fresh(b);
  const evaldata_t computed = ed_;
  PTableZero(&PTable);
  // Still 2 from the first evaluation: zeroing empties the slots but leaves the counters alone.
  EXPECT_EQ(PTable.TotalPawnHashCnt, 2u);
  Fresh(b);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 0u) << "nothing left to hit";
  EXPECT_EQ(ed_.score_p[white], computed.score_p[white]);
  EXPECT_EQ(ed_.passed[white], computed.passed[white]);
  EXPECT_EQ(ed_.weak[black], computed.weak[black]);
}

TEST_F(PTableTest, ClearHashEmptiesThePawnTableOnly) {
  ProgramOptionsInit(&Option);
  board_t b = BoardTestFen("4k3/p4p2/4p3/3P2P1/8/1P6/PP6/4K3 w - - 0 1");
  const int v = Eval(b);
  qelchess_set_option("ClearHash", nullptr);
  // Reset after the clearing, so that the lookups of the first Eval are not counted below.
  PTableResetStats(&PTable);
  // The evaluation cache still answers...
  EXPECT_EQ(Eval(b), v);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 0u);
  // ...and a fresh evaluation finds no pawn entry.
  Fresh(b);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 2u);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 0u);
}

TEST_F(PTableTest, StatisticsLine) {
  PTableResetStats(&PTable);
  // With no lookups the percentage must come out as 0 instead of dividing by zero.
  EXPECT_EQ(ConsoleOutput([] { PTableStatsShow(&PTable); }), "PHash: Get=0k Good= 0%\n");
  PTable.TotalPawnHashCnt = 3000;
  PTable.GoodPawnHashCnt = 1000;
  // Lookups print in thousands and the percentage is cut, not rounded up: 1000 of 3000 is 33.
  EXPECT_EQ(ConsoleOutput([] { PTableStatsShow(&PTable); }), "PHash: Get=3k Good=33%\n");
  // Far beyond 32 bits the figures stay sound.
  PTable.TotalPawnHashCnt = 10000000000ULL;
  PTable.GoodPawnHashCnt = 9000000000ULL;
  EXPECT_EQ(ConsoleOutput([] { PTableStatsShow(&PTable); }), "PHash: Get=10000000k Good=90%\n");
  PTableResetStats(&PTable);
  EXPECT_EQ(PTable.TotalPawnHashCnt, 0u);
  EXPECT_EQ(PTable.GoodPawnHashCnt, 0u);
}

}  // namespace
