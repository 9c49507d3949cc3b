#include "search/ttable.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "base/bigtable.h"
#include "record/protocol.h"

namespace {

// The table reads nothing of a position but its key, so the tests pick keys
// directly: the low 32 bits choose the cluster, the high bits tell positions
// of one cluster apart.
board_t Pos(uint32_t index, uint32_t id) {
  board_t board;
  std::memset(static_cast<void *>(&board), 0, sizeof board);
  board.HashKey = (static_cast<uint64_t>(id) << 32) | index;
  return board;
}

class TTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_console_ = Protocol.console;
    ProtocolSetConsole(&Protocol, 0);
    TTableInit(&tt_);
    ASSERT_EQ(TTableSetSize(&tt_, 4096), 1);
  }
  void TearDown() override {
    TTableClear(&tt_);
    ProtocolSetConsole(&Protocol, saved_console_);
  }

  // Stores a result with a bound type chosen through alpha/beta.
  void Store(const board_t &board, uint8_t depth, uint8_t wanted_flag, int score = 0,
             int move = 0, uint8_t ply = 0) {
    int alpha = -100, beta = 100;
    if (wanted_flag & LOWERBOUND) score = beta;
    if (wanted_flag & UPPERBOUND) score = alpha;
    TTablePut(&tt_, &board, depth, ply, alpha, beta, (wanted_flag & THREAT) != 0, score, move);
  }
  ttable_entry_t SlotAt(uint32_t index, int i) const { return TTableSlotRead(&tt_.Slot[index + i]); }

  ttable_t tt_;
  int saved_console_ = 0;
};

std::string Captured(void (*fn)(const ttable_t *, const board_t *), const ttable_t *tt,
                     const board_t *board) {
  ::testing::internal::CaptureStdout();
  fn(tt, board);
  return ::testing::internal::GetCapturedStdout();
}

TEST(TTableSizing, RoundsDownToPowerOfTwoWithClusterOverhang) {
  struct case_t {
    unsigned request;
    uint32_t mask, size;
    const char *line;
  } cases[] = {
      {5000, 4095, 4099, "Entries=4K Size=96K"},
      {4096, 4095, 4099, "Entries=4K Size=96K"},
      {4095, 2047, 2051, "Entries=2K Size=48K"},
      {3000, 2047, 2051, "Entries=2K Size=48K"},
      {100, 2047, 2051, "Entries=2K Size=48K"},
      {0, 2047, 2051, "Entries=2K Size=48K"},
      {1u << 20, (1u << 20) - 1, (1u << 20) + 3, "Entries=1024K Size=24576K"},
  };
  int saved_console = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  for (const case_t &c : cases) {
    ttable_t tt;
    TTableInit(&tt);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TTableSetSize(&tt, c.request), 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tt.Mask, c.mask) << c.request;
    EXPECT_EQ(tt.Size, c.size) << c.request;
    EXPECT_EQ(out, std::string("Transposition table:  ") + c.line + "\n") << c.request;
    // A fresh table is empty.
    for (uint32_t i = 0; i < tt.Size; i++) ASSERT_EQ(TTableSlotRead(&tt.Slot[i]).flag, 0);
    TTableClear(&tt);
  }
  ProtocolSetConsole(&Protocol, saved_console);
}

TEST(TTableSizing, MegabytesAndBack) {
  ASSERT_EQ(sizeof(ttable_slot_t), 24u);
  ttable_t tt;
  TTableInit(&tt);
  // 48 MiB hold 2^21 slots of 24 bytes exactly.
  ASSERT_EQ(TTableSetSizeMb(&tt, 48), 1);
  EXPECT_EQ(tt.Mask, (1u << 21) - 1);
  EXPECT_EQ(tt.Size, (1u << 21) + 3);
  EXPECT_EQ(TTableGetSizeMb(&tt), 48u);
  // 3 MiB hold 131072 slots: 2^17.
  ASSERT_EQ(TTableSetSizeMb(&tt, 3), 1);
  EXPECT_EQ(tt.Mask, (1u << 17) - 1);
  EXPECT_EQ(TTableGetSizeMb(&tt), 3u);
  TTableClear(&tt);
  EXPECT_EQ(tt.Slot, nullptr);
  EXPECT_EQ(tt.Size, 0u);
  EXPECT_EQ(TTableGetSizeMb(&tt), 0u);
}

TEST(TTableSizing, ResizeDiscardsEntriesAndCounters) {
  ttable_t tt;
  TTableInit(&tt);
  ASSERT_EQ(TTableSetSize(&tt, 4096), 1);
  board_t a = Pos(7, 1);
  TTableIncAge(&tt);
  TTablePut(&tt, &a, 5, 0, -10, 10, 0, 3, 0x123);
  ASSERT_EQ(TTableSetSize(&tt, 8192), 1);
  EXPECT_EQ(tt.Mask, 8191u);
  EXPECT_EQ(tt.TotalPutHashCnt, 0u);
  EXPECT_EQ(tt.Age, 0);
  uint8_t depth, flag;
  int score, move;
  EXPECT_EQ(TTableGet(&tt, &a, 0, &depth, &flag, &score, &move), 0);
  TTableClear(&tt);
}

// Caps the address space of this (death-test child) process so that a large
// allocation fails; the cap leaves room for what is mapped already.
void LimitAddressSpace(uint64_t headroom) {
  long pages = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  rlimit limit;
  limit.rlim_cur = limit.rlim_max =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  setrlimit(RLIMIT_AS, &limit);
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Death-test bodies (run in a forked child).
void FailedResizeChild() {
  ttable_t tt;
  TTableInit(&tt);
  if (TTableSetSize(&tt, 4096) != 1) _exit(2);
  board_t a = Pos(9, 1);
  TTablePut(&tt, &a, 4, 0, -10, 10, 0, 7, 0x42);
  ttable_slot_t *old = tt.Slot;
  LimitAddressSpace(64u << 20);
  // 4096 MiB must not wrap to a small table in 32-bit arithmetic, nor may the
  // largest request; all fail here and keep what there was.
  const unsigned requests[] = {4096u, 2000u, 0xFFFFFFFFu};
  for (unsigned mb : requests) {
    if (TTableSetSizeMb(&tt, mb) != 0) _exit(3);
    if (tt.Slot != old || tt.Size != 4099 || tt.Mask != 4095) _exit(4);
  }
  if (TTableSetSize(&tt, 0xFFFFFFFFu) != 0) _exit(5);
  uint8_t depth = 0, flag = 0;
  int score = 0, move = 0;
  if (TTableGet(&tt, &a, 0, &depth, &flag, &score, &move) != 1 || score != 7) _exit(6);
  _exit(0);
}

void FailedFirstAllocationChild() {
  ttable_t tt;
  TTableInit(&tt);
  LimitAddressSpace(64u << 20);
  TTableSetSizeMb(&tt, 1536);
  _exit(0);
}

TEST(TTableSizingDeathTest, FailedResizeKeepsTheOldTable) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves the address space itself";
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(FailedResizeChild(), ::testing::ExitedWithCode(0), "");
}

TEST(TTableSizingDeathTest, FailedFirstAllocationEndsTheProgram) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves the address space itself";
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(FailedFirstAllocationChild(), ::testing::ExitedWithCode(1), "");
}

TEST_F(TTableTest, StoringAPositionAgainOverwritesItsSlotWhateverTheDepth) {
  const uint32_t idx = 100;
  board_t a = Pos(idx, 1), b = Pos(idx, 2), c = Pos(idx, 3);
  Store(a, 9, EXACTSCORE);
  Store(b, 8, EXACTSCORE);
  Store(c, 7, EXACTSCORE);
  ASSERT_EQ(SlotAt(idx, 1).key, b.HashKey);
  ASSERT_EQ(SlotAt(idx, 2).key, c.HashKey);
  // A shallower, weaker result for b still replaces b's own slot, not another.
  Store(b, 1, UPPERBOUND, 0, 0x77);
  EXPECT_EQ(SlotAt(idx, 1).depth, 1);
  EXPECT_EQ(SlotAt(idx, 1).flag, UPPERBOUND);
  EXPECT_EQ(SlotAt(idx, 1).move, 0x77u);
  EXPECT_EQ(SlotAt(idx, 0).key, a.HashKey);
  EXPECT_EQ(SlotAt(idx, 2).key, c.HashKey);
  EXPECT_EQ(SlotAt(idx, 3).flag, 0);
  // The same for the first slot of the cluster.
  Store(a, 0, 0, 5);
  EXPECT_EQ(SlotAt(idx, 0).flag, QUIESCENT);
  EXPECT_EQ(SlotAt(idx, 3).flag, 0);
  EXPECT_EQ(tt_.CollHashCnt, 0u);
}

// A full cluster of entries from the current search: which slot the fifth
// position takes.
TEST_F(TTableTest, ReplacementPicksShallowestThenWeakestBoundThenEarliest) {
  struct entry_t {
    uint8_t depth, flag;
  };
  struct case_t {
    const char *what;
    entry_t entries[4];
    int victim;
  } cases[] = {
      {"smallest depth", {{5, EXACTSCORE}, {3, EXACTSCORE}, {7, EXACTSCORE}, {4, LOWERBOUND}}, 1},
      {"equal depth: smaller flag", {{3, EXACTSCORE}, {3, UPPERBOUND}, {3, LOWERBOUND}, {6, LOWERBOUND}}, 2},
      {"full tie: earliest slot", {{4, UPPERBOUND}, {2, LOWERBOUND}, {2, LOWERBOUND}, {9, EXACTSCORE}}, 1},
      {"a threat entry is kept longer", {{5, EXACTSCORE}, {2, LOWERBOUND | THREAT}, {2, LOWERBOUND}, {5, EXACTSCORE}}, 2},
      // 2 units of flag against one unit of depth: the flag term wins.
      {"the flag term outweighs a unit of depth", {{3, LOWERBOUND}, {2, EXACTSCORE | THREAT}, {6, EXACTSCORE}, {6, EXACTSCORE}}, 0},
      {"quiescent entries go before deeper ones", {{1, EXACTSCORE}, {0, QUIESCENT}, {1, UPPERBOUND}, {2, EXACTSCORE}}, 1},
  };
  uint32_t idx = 200;
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.what);
    idx += 8;
    TTableIncAge(&tt_);
    TTableResetStats(&tt_);
    for (int i = 0; i < 4; i++) {
      board_t p = Pos(idx, 10 + i);
      Store(p, c.entries[i].depth, c.entries[i].flag);
      ASSERT_EQ(SlotAt(idx, i).key, p.HashKey);
      ASSERT_EQ(SlotAt(idx, i).flag, c.entries[i].flag);
    }
    EXPECT_EQ(tt_.CollHashCnt, 0u);
    board_t fifth = Pos(idx, 99);
    Store(fifth, 8, EXACTSCORE);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(SlotAt(idx, i).key == fifth.HashKey, i == c.victim) << "slot " << i;
    EXPECT_EQ(tt_.CollHashCnt, 1u);
    EXPECT_EQ(tt_.TotalPutHashCnt, 5u);
  }
}

TEST_F(TTableTest, EntriesOfEarlierSearchesGoFirstWithoutCountingACollision) {
  const uint32_t idx = 300;
  Store(Pos(idx, 1), 0, QUIESCENT);
  Store(Pos(idx, 2), 1, UPPERBOUND);
  TTableIncAge(&tt_);
  // A deep entry of the previous search still goes before shallow new ones;
  // of two old generations the older goes first.
  Store(Pos(idx, 1), 20, EXACTSCORE);
  TTableIncAge(&tt_);
  Store(Pos(idx, 3), 1, UPPERBOUND);
  Store(Pos(idx, 4), 0, QUIESCENT);
  ASSERT_EQ(SlotAt(idx, 0).age, 1);
  ASSERT_EQ(SlotAt(idx, 1).age, 0);
  TTableResetStats(&tt_);
  board_t fresh = Pos(idx, 5);
  Store(fresh, 9, EXACTSCORE);
  EXPECT_EQ(SlotAt(idx, 1).key, fresh.HashKey);
  EXPECT_EQ(tt_.CollHashCnt, 0u);
  board_t next = Pos(idx, 6);
  Store(next, 9, EXACTSCORE);
  EXPECT_EQ(SlotAt(idx, 0).key, next.HashKey);
  EXPECT_EQ(tt_.CollHashCnt, 0u);
  // Age wraps modulo 65536: generation 65534 is older than 65535 once the
  // counter has wrapped to 0.
  ttable_t tt;
  TTableInit(&tt);
  ASSERT_EQ(TTableSetSize(&tt, 2048), 1);
  tt.Age = 65534;
  board_t w[5] = {Pos(5, 1), Pos(5, 2), Pos(5, 3), Pos(5, 4), Pos(5, 5)};
  TTablePut(&tt, &w[0], 1, 0, 0, 0, 0, 0, 0);
  TTableIncAge(&tt);
  for (int i = 1; i < 4; i++) TTablePut(&tt, &w[i], 1, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < 4; i++) ASSERT_EQ(TTableSlotRead(&tt.Slot[5 + i]).key, w[i].HashKey);
  TTableIncAge(&tt);
  EXPECT_EQ(tt.Age, 0);
  TTablePut(&tt, &w[4], 30, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(TTableSlotRead(&tt.Slot[5]).key, w[4].HashKey);
  EXPECT_EQ(tt.CollHashCnt, 0u);
  TTableClear(&tt);
}

TEST_F(TTableTest, BoundFlagsFromDepthScoreAndWindow) {
  struct case_t {
    uint8_t depth;
    int alpha, beta, score, threat;
    uint8_t flag;
  } cases[] = {
      {0, -50, 50, 0, 0, QUIESCENT},      {0, -50, 50, 500, 0, QUIESCENT},
      {0, -50, 50, -500, 0, QUIESCENT},   {0, -50, 50, 0, 1, QUIESCENT | THREAT},
      {3, -50, 50, 50, 0, LOWERBOUND},    {3, -50, 50, 900, 0, LOWERBOUND},
      {3, -50, 50, 49, 0, EXACTSCORE},    {3, -50, 50, -49, 0, EXACTSCORE},
      {3, -50, 50, -50, 0, UPPERBOUND},   {3, -50, 50, -900, 0, UPPERBOUND},
      {7, -50, 50, 10, 1, EXACTSCORE | THREAT}, {7, 10, 11, 11, 1, LOWERBOUND | THREAT},
  };
  uint32_t idx = 400;
  for (const case_t &c : cases) {
    board_t p = Pos(idx += 4, 1);
    TTablePut(&tt_, &p, c.depth, 0, c.alpha, c.beta, c.threat, c.score, 0);
    uint8_t depth = 0xee, flag = 0xee;
    int score = 0, move = -1;
    ASSERT_EQ(TTableGet(&tt_, &p, 0, &depth, &flag, &score, &move), 1);
    EXPECT_EQ(flag, c.flag) << int(c.depth) << " " << c.score;
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(score, c.score);
    EXPECT_EQ(move, 0);
  }
}

TEST_F(TTableTest, MateScoresAreShiftedByThePly) {
  struct case_t {
    int score;
    uint8_t put_ply;
    int16_t held;
    uint8_t get_ply;
    int read;
  } cases[] = {
      {9744, 3, 9744, 5, 9744},       {-9744, 3, -9744, 5, -9744},
      {9800, 3, 9804, 3, 9800},       {9800, 3, 9804, 5, 9798},
      {-9800, 3, -9804, 3, -9800},    {-9800, 3, -9804, 5, -9798},
      {9993, 7, 10001, 7, 9993},      {-9993, 7, -10001, 7, -9993},
      {9745, 0, 9746, 0, 9745},       {9999, 0, 10000, 10, 9989},
      {-9999, 200, -10200, 1, -10198}, {-9745, 255, -10001, 255, -9745},
      {123, 9, 123, 0, 123},
  };
  uint32_t idx = 600;
  for (const case_t &c : cases) {
    board_t p = Pos(idx += 4, 1);
    TTablePut(&tt_, &p, 4, c.put_ply, -99999, 99999, 0, c.score, 0);
    EXPECT_EQ(SlotAt(idx, 0).score, c.held) << c.score << " at ply " << int(c.put_ply);
    uint8_t depth, flag;
    int score, move;
    ASSERT_EQ(TTableGet(&tt_, &p, c.get_ply, &depth, &flag, &score, &move), 1);
    EXPECT_EQ(score, c.read) << c.score << " read at ply " << int(c.get_ply);
  }
  // The infinite bounds do not fit 16 bits; they must not come back with the wrong sign.
  board_t p = Pos(idx += 4, 1);
  TTablePut(&tt_, &p, 4, 0, -99999, 99999, 0, -99999, 0);
  uint8_t depth, flag;
  int score, move;
  ASSERT_EQ(TTableGet(&tt_, &p, 0, &depth, &flag, &score, &move), 1);
  EXPECT_LT(score, -9744);
}

TEST_F(TTableTest, ProbeMissLeavesOutputsAndCountsOnlyTheProbe) {
  board_t a = Pos(700, 1), b = Pos(700, 2), other = Pos(701, 1);
  Store(a, 3, EXACTSCORE, 42, 0x1234);
  uint8_t depth = 0xab, flag = 0xcd;
  int score = 777, move = 888;
  EXPECT_EQ(TTableGet(&tt_, &b, 0, &depth, &flag, &score, &move), 0);
  EXPECT_EQ(TTableGet(&tt_, &other, 0, &depth, &flag, &score, &move), 0);
  EXPECT_EQ(depth, 0xab);
  EXPECT_EQ(flag, 0xcd);
  EXPECT_EQ(score, 777);
  EXPECT_EQ(move, 888);
  EXPECT_EQ(TTableGet(&tt_, &a, 0, &depth, &flag, &score, &move), 1);
  EXPECT_EQ(move, 0x1234);
  EXPECT_EQ(score, 42);
  EXPECT_EQ(tt_.TotalGetHashCnt, 3u);
  EXPECT_EQ(tt_.GoodGetHashCnt, 1u);
  // The last index's cluster runs into the overhang, never past the array.
  board_t last = Pos(tt_.Mask, 5);
  for (uint32_t id = 1; id <= 6; id++) {
    board_t p = Pos(tt_.Mask, id);
    Store(p, static_cast<uint8_t>(id), EXACTSCORE);
  }
  EXPECT_EQ(TTableGet(&tt_, &last, 0, &depth, &flag, &score, &move), 1);
}

TEST_F(TTableTest, RefreshMovesOnlyTheAge) {
  const uint32_t idx = 800;
  board_t a = Pos(idx, 1), b = Pos(idx, 2);
  Store(a, 6, LOWERBOUND, 0, 0x55);
  Store(b, 2, EXACTSCORE, 12, 0x66);
  TTableIncAge(&tt_);
  TTableIncAge(&tt_);
  const ttable_entry_t before = SlotAt(idx, 1);
  TTableRefresh(&tt_, &b);
  const ttable_entry_t after = SlotAt(idx, 1);
  EXPECT_EQ(after.age, 2);
  EXPECT_EQ(after.key, before.key);
  EXPECT_EQ(after.move, before.move);
  EXPECT_EQ(after.score, before.score);
  EXPECT_EQ(after.flag, before.flag);
  EXPECT_EQ(after.depth, before.depth);
  EXPECT_EQ(SlotAt(idx, 0).age, 0);
  // The refreshed shallow entry now outlives the stale deeper one.
  Store(Pos(idx, 3), 9, EXACTSCORE);
  Store(Pos(idx, 4), 9, EXACTSCORE);
  Store(Pos(idx, 5), 9, EXACTSCORE);
  EXPECT_EQ(SlotAt(idx, 1).key, b.HashKey);
  // Refreshing an absent position changes nothing.
  TTableRefresh(&tt_, &a);
  EXPECT_EQ(TTableGet(&tt_, &a, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(TTableTest, PerftCountsRoundTripInTheFirstSlot) {
  const uint64_t counts[] = {0, 1, (1ull << 31) + 5, 0xffffull << 16, 119060324,
                             0x123456789abcdef0ull, ~0ull};
  uint32_t idx = 900;
  for (uint64_t n : counts) {
    board_t p = Pos(idx += 4, 1);
    TTablePerftPut(&tt_, &p, 5, n);
    uint64_t got = 0;
    ASSERT_EQ(TTablePerftGet(&tt_, &p, 5, &got), 1);
    EXPECT_EQ(got, n);
    EXPECT_EQ(TTablePerftGet(&tt_, &p, 4, &got), 0);
    EXPECT_EQ(SlotAt(idx, 0).flag, 0);
  }
  // Only the first slot: another position of the cluster is not found there
  // and replaces it, and the counters never move.
  board_t a = Pos(idx, 1), b = Pos(idx, 2);
  TTablePerftPut(&tt_, &b, 5, 77);
  uint64_t got = 0;
  EXPECT_EQ(TTablePerftGet(&tt_, &a, 5, &got), 0);
  EXPECT_EQ(SlotAt(idx, 1).key, 0u);
  EXPECT_EQ(tt_.TotalPutHashCnt, 0u);
  EXPECT_EQ(tt_.TotalGetHashCnt, 0u);
  // A search entry in slot 1 is not a perft hit.
  board_t c = Pos(idx + 1000, 1), d = Pos(idx + 1000, 2);
  Store(c, 3, EXACTSCORE);
  Store(d, 3, EXACTSCORE);
  EXPECT_EQ(TTablePerftGet(&tt_, &d, 3, &got), 0);
}

TEST_F(TTableTest, ShowPrintsAgeKeyAndTheEntriesOfThePosition) {
  board_t empty = Pos(0x1000, 0xdeadbeef);
  EXPECT_EQ(Captured(TTShow, &tt_, &empty), "Age=0 Hash=deadbeef00001000 \n\n");

  TTableIncAge(&tt_);
  board_t p = Pos(0x40, 0x01020304);
  TTablePut(&tt_, &p, 6, 2, -100, 100, 1, 9800, MoveWord(12, 28));
  EXPECT_EQ(Captured(TTShow, &tt_, &p),
            "Age=1 Hash=0102030400000040 \n"
            "LOWERBOUND Under threat! move=e2e4 score=9803 depth=6 age=1\n\n");
  board_t q = Pos(0x80, 7);
  TTablePut(&tt_, &q, 0, 0, -100, 100, 0, -20, MoveWord(52, 60, 5));
  EXPECT_EQ(Captured(TTShow, &tt_, &q),
            "Age=1 Hash=0000000700000080 \n"
            "QUIESCENT move=e7e8q score=-20 depth=0 age=1\n\n");
  // A perft entry has no flag.
  board_t r = Pos(0xc0, 9);
  TTablePerftPut(&tt_, &r, 3, 8902);
  EXPECT_EQ(Captured(TTShow, &tt_, &r), "Age=1 Hash=00000009000000c0 \nNOTFOUND \n");
}

TEST_F(TTableTest, StatisticsLine) {
  ProtocolSetConsole(&Protocol, 1);
  auto line = [&] {
    ::testing::internal::CaptureStdout();
    TTableStatsShow(&tt_);
    return ::testing::internal::GetCapturedStdout();
  };
  // Nothing probed or stored yet: no division by zero.
  EXPECT_EQ(line(), "Hash: Get=0k Good= 0% Put=0k Coll= 0%\n");
  tt_.TotalGetHashCnt = 5000000000ull;  // beyond 32 bits
  tt_.GoodGetHashCnt = 2500000000ull;
  tt_.TotalPutHashCnt = 1999;
  tt_.CollHashCnt = 1999;
  EXPECT_EQ(line(), "Hash: Get=5000000k Good=50% Put=1k Coll=100%\n");
  TTableResetStats(&tt_);
  EXPECT_EQ(tt_.TotalGetHashCnt + tt_.GoodGetHashCnt + tt_.TotalPutHashCnt + tt_.CollHashCnt,
            0u);
  ProtocolSetConsole(&Protocol, 0);
  EXPECT_EQ(line(), "");
}

TEST_F(TTableTest, ZeroEmptiesWhatSearchesAndPerftStoredEachTime) {
  board_t a = Pos(40, 1), b = Pos(80, 2);
  uint8_t depth, flag;
  int score, move;
  uint64_t n = 0;
  // A fresh table is empty without being cleared, and stays so when zeroed.
  EXPECT_EQ(TTableGet(&tt_, &a, 0, &depth, &flag, &score, &move), 0);
  TTableZero(&tt_);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each kind of store alone must make the next zeroing clear the table.
    Store(a, 4, EXACTSCORE, 5, 0x77);
    ASSERT_EQ(TTableGet(&tt_, &a, 0, &depth, &flag, &score, &move), 1);
    TTableZero(&tt_);
    EXPECT_EQ(TTableGet(&tt_, &a, 0, &depth, &flag, &score, &move), 0);
    EXPECT_EQ(SlotAt(40, 0).key, 0u);
    TTablePerftPut(&tt_, &b, 3, 8902);
    ASSERT_EQ(TTablePerftGet(&tt_, &b, 3, &n), 1);
    TTableZero(&tt_);
    EXPECT_EQ(TTablePerftGet(&tt_, &b, 3, &n), 0);
    EXPECT_EQ(SlotAt(80, 0).key, 0u);
  }
}

TEST(TTableNoSlots, OperationsOnAnUnsizedTableAreHarmless) {
  ttable_t tt;
  TTableInit(&tt);
  board_t p = Pos(1, 1);
  TTablePut(&tt, &p, 3, 0, 0, 1, 0, 0, 0);
  TTableRefresh(&tt, &p);
  TTablePerftPut(&tt, &p, 1, 20);
  uint64_t n;
  EXPECT_EQ(TTablePerftGet(&tt, &p, 1, &n), 0);
  EXPECT_EQ(TTableGet(&tt, &p, 0, nullptr, nullptr, nullptr, nullptr), 0);
  TTableZero(&tt);
  TTableClear(&tt);
}

}  // namespace

namespace {

// A slot whose two words come from different stores, as a reader racing a
// writer of another thread can see it: it must be a miss for both positions,
// never the key of one with the score and move of the other.
TEST_F(TTableTest, TornSlotMatchesNeitherPosition) {
  const uint32_t idx = 1200;
  board_t a = Pos(idx, 1), b = Pos(idx, 2);
  Store(a, 7, EXACTSCORE, 33, 0x1234);
  const ttable_slot_t first = tt_.Slot[idx];
  Store(a, 0, 0, 0, 0);  // force a rewrite of the same slot
  TTableZero(&tt_);
  Store(b, 3, LOWERBOUND, 0, 0x4321);
  ASSERT_EQ(SlotAt(idx, 0).key, b.HashKey);
  struct case_t {
    const char *what;
    bool check_from_a;
  } cases[] = {{"check word of a, data word of b", true}, {"check word of b, data word of a", false}};
  const ttable_slot_t second = tt_.Slot[idx];
  for (const case_t &c : cases) {
    tt_.Slot[idx].check = c.check_from_a ? first.check : second.check;
    tt_.Slot[idx].data = c.check_from_a ? second.data : first.data;
    uint8_t depth = 0, flag = 0;
    int score = 0, move = 0;
    EXPECT_EQ(TTableGet(&tt_, &a, 0, &depth, &flag, &score, &move), 0) << c.what;
    EXPECT_EQ(TTableGet(&tt_, &b, 0, &depth, &flag, &score, &move), 0) << c.what;
  }
  // Whole again, the entry reads back.
  tt_.Slot[idx] = second;
  uint8_t depth = 0, flag = 0;
  int score = 0, move = 0;
  ASSERT_EQ(TTableGet(&tt_, &b, 0, &depth, &flag, &score, &move), 1);
  EXPECT_EQ(move, 0x4321);
  EXPECT_EQ(depth, 3);
}

}  // namespace

// The fill GUIs show: results of this search and the last few among the first
// 1000 slots, in per mille; older results, slots further on and perft counts
// do not count.
TEST_F(TTableTest, HashfullCountsRecentResultsInTheFirstThousandSlots) {
  EXPECT_EQ(TTableHashfull(&tt_), 0);
  tt_.Age = 10;
  // 100 results, one per cluster, in slots 0 ... 396: 100 per mille.
  for (uint32_t i = 0; i < 100; i++) Store(Pos(4 * i, 1), 3, EXACTSCORE);
  EXPECT_EQ(TTableHashfull(&tt_), 100);
  // Past the first 1000 slots: no change.
  for (uint32_t i = 0; i < 50; i++) Store(Pos(1200 + 4 * i, 1), 3, EXACTSCORE);
  EXPECT_EQ(TTableHashfull(&tt_), 100);
  // Perft counts are no search results.
  for (uint32_t i = 0; i < 20; i++) {
    board_t p = Pos(2 + 4 * i, 1);
    TTablePerftPut(&tt_, &p, 2, 12345);
  }
  EXPECT_EQ(TTableHashfull(&tt_), 100);
  // Three searches later they are still recent; one more and they are old.
  tt_.Age = 13;
  for (uint32_t i = 0; i < 25; i++) Store(Pos(1 + 4 * i, 2), 3, LOWERBOUND);
  EXPECT_EQ(TTableHashfull(&tt_), 125);
  tt_.Age = 14;
  EXPECT_EQ(TTableHashfull(&tt_), 25);
  // The age wraps: generation 65535 is one search before 0.
  tt_.Age = 65535;
  Store(Pos(3, 3), 1, EXACTSCORE);
  tt_.Age = 0;
  EXPECT_EQ(TTableHashfull(&tt_), 1);
  TTableZero(&tt_);
  EXPECT_EQ(TTableHashfull(&tt_), 0);
}

// A size above the machine's memory is refused before anything is mapped;
// the old table stays, and the user is told both.
TEST(TTableSizing, SizeAboveTheMachinesMemoryIsRefusedAndTheOldTableKept) {
  ttable_t tt;
  TTableInit(&tt);
  ASSERT_EQ(TTableSetSizeMb(&tt, 3), 1);
  board_t a = Pos(9, 1);
  TTablePut(&tt, &a, 4, 0, -10, 10, 0, 7, 0x42);
  ttable_slot_t *old = tt.Slot;
  BigTableSetMemoryLimit(uint64_t{64} << 20);
  ::testing::internal::CaptureStdout();
  // 128 MB give a table of 2^22 slots of 24 bytes, 96 MB.
  const int refused = TTableSetSizeMb(&tt, 128);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const bool kept = tt.Slot == old;
  // Within the limit a table is made as usual.
  const int made = TTableSetSizeMb(&tt, 6);
  BigTableSetMemoryLimit(0);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(kept);
  EXPECT_NE(out.find("Transposition table of 96 MB refused: more than the machine's memory (64 MB)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Keeping the transposition table of 3 MB\n"), std::string::npos) << out;
  EXPECT_EQ(made, 1);
  EXPECT_EQ(TTableGetSizeMb(&tt), 6u);
  // Back on the machine's own figure, which is more than the limit above.
  EXPECT_GT(BigTableMemoryLimit(), uint64_t{64} << 20);
  TTableClear(&tt);
}
