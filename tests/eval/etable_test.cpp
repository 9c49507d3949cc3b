/*
 * Checks the evaluation cache: how a requested size becomes a slot count, how a position finds its
 * slot and is recognised there, and how lookups and hits are counted and printed. The sizing test
 * works on the global ETable itself, so it sets the current table aside and puts it back at the
 * end. The other tests run on the emptied tables the fixture hands them.
 */
#include "eval_fixture.h"
#include "record/protocol.h"

namespace {

// Global because ConsoleOutput takes a plain function pointer, and a lambda that captured the size
// would not convert to one.
int g_size = 0;

TEST(ETable, SizingRoundsDownToAPowerOfTwoWithAMinimum) {
  EXPECT_EQ(sizeof(etable_slot_t), 8u);
  struct case_t {
    int size;
    uint32_t slots;
    const char *line;
  };
  // 3000000 lies between 2^21 = 2097152 and 2^22, so it rounds down to 2^21; at 8 bytes a slot
  // that is 2048K entries and 16384K of memory.
  const case_t cases[] = {
      {0, 1u << 20, "Eval cache table: Entries=1024K Size=8192K\n"},
      {-1, 1u << 20, "Eval cache table: Entries=1024K Size=8192K\n"},
      {(1 << 20) + 1, 1u << 20, "Eval cache table: Entries=1024K Size=8192K\n"},
      {3000000, 2097152, "Eval cache table: Entries=2048K Size=16384K\n"},
  };
  etable_t saved = ETable;
  ETableInit(&ETable);
  for (const case_t &c : cases) {
    g_size = c.size;
    EXPECT_EQ(ConsoleOutput([] { ETableSetSize(&ETable, g_size); }), c.line) << c.size;
    EXPECT_EQ(ETable.Size, c.slots);
    EXPECT_EQ(ETable.EHashMask, c.slots - 1);
    ASSERT_NE(ETable.Slot, nullptr);
    EXPECT_EQ(ETable.Slot[c.slots - 1].flags, 0);
  }
  ETableClear(&ETable);
  EXPECT_EQ(ETable.Slot, nullptr);
  ETable = saved;
}

class ETableTest : public EvalTest {};

TEST_F(ETableTest, SecondEvaluationIsAnsweredAndCounted) {
  ETable.TotalEvalHashCnt = ETable.GoodEvalHashCnt = 0;
  EXPECT_EQ(ConsoleOutput([] { ETableStatsShow(&ETable); }), "EHash: Get=0k Good= 0%\n");
  board_t b = BoardTestFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const int v = Eval(b);
  EXPECT_EQ(Eval(b), v);
  EXPECT_EQ(ss_.EvalCnt, 1u);
  EXPECT_EQ(ETable.TotalEvalHashCnt, 2u);
  EXPECT_EQ(ETable.GoodEvalHashCnt, 1u);
  // Lookups are printed in thousands, so 2 and 1 are scaled up to 2000 and 1000 to show as 2k and
  // 50%.
  ETable.TotalEvalHashCnt *= 1000;
  ETable.GoodEvalHashCnt *= 1000;
  EXPECT_EQ(ConsoleOutput([] { ETableStatsShow(&ETable); }), "EHash: Get=2k Good=50%\n");
}

TEST_F(ETableTest, KeyIsTheUpperHalfAndSlotTheLowerBits) {
  board_t b = BoardTestFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  etable_slot_t *slot = ETableGet(&ETable, &b);
  EXPECT_EQ(slot, Slot(b));
  ETableStore(slot, &b, -123, LOWERBOUND);
  EXPECT_EQ(slot->ekey, KeyHigh(b));
  EXPECT_EQ(slot->score, -123);
  EXPECT_EQ(slot->flags, LOWERBOUND);
  // A position sharing the slot but not the key is not a hit.
  const uint64_t good = ETable.GoodEvalHashCnt;
  slot->ekey ^= 1;
  ETableGet(&ETable, &b);
  EXPECT_EQ(ETable.GoodEvalHashCnt, good);
  slot->ekey ^= 1;
  ETableGet(&ETable, &b);
  EXPECT_EQ(ETable.GoodEvalHashCnt, good + 1);
}

TEST_F(ETableTest, CountersNeverWrap) {
  // The cache counters are never reset: a long run passes 2^32 lookups.
  ETable.TotalEvalHashCnt = 0xffffffffULL;
  ETable.GoodEvalHashCnt = 0xffffffffULL;
  board_t b = BoardTestFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  Eval(b);
  Eval(b);
  EXPECT_EQ(ETable.TotalEvalHashCnt, 0x100000001ULL);
  // One miss and one hit leave 2^32 hits in 2^32 + 1 lookups, so the share is rounded, not cut off
  // to 99.
  EXPECT_EQ(ConsoleOutput([] { ETableStatsShow(&ETable); }), "EHash: Get=4294967k Good=100%\n");
}

}  // namespace
