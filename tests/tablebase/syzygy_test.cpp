#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "board/genmove.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/score.h"
#include "tablebase/syzygy.h"

namespace {

// The score mapping is what makes the fifty-move rule count: with the rule on,
// a win the rule turns into a draw is a draw, and so is the loss it saves.
TEST(SyzygyScore, MapsEachResultAtEachPly) {
  struct {
    int wdl, ply, rule50, score;
  } cases[] = {
      {SYZYGY_WIN, 1, 1, SYZYGY_WIN_SCORE - 1},
      {SYZYGY_WIN, 7, 0, SYZYGY_WIN_SCORE - 7},
      {SYZYGY_CURSED_WIN, 3, 1, 0},
      {SYZYGY_CURSED_WIN, 3, 0, SYZYGY_WIN_SCORE - 3},
      {SYZYGY_DRAW, 5, 1, 0},
      {SYZYGY_DRAW, 5, 0, 0},
      {SYZYGY_BLESSED_LOSS, 4, 1, 0},
      {SYZYGY_BLESSED_LOSS, 4, 0, 4 - SYZYGY_WIN_SCORE},
      {SYZYGY_LOSS, 2, 1, 2 - SYZYGY_WIN_SCORE},
      {SYZYGY_LOSS, 2, 0, 2 - SYZYGY_WIN_SCORE},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SyzygyScore(c.wdl, c.ply, c.rule50), c.score) << c.wdl << " at ply " << c.ply << " rule " << c.rule50;
  // Even at the deepest ply a tablebase win stays out of the mate range and above any draw.
  EXPECT_FALSE(IsMateScore(SyzygyScore(SYZYGY_WIN, 0, 1)));
  EXPECT_FALSE(IsMateScore(SyzygyScore(SYZYGY_LOSS, 0, 1)));
  EXPECT_GT(SyzygyScore(SYZYGY_WIN, 249, 1), 0);
}

TEST(SyzygyPath, SplitsAtBothSeparatorsAndDropsEmptyParts) {
  struct {
    const char *path;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"/a", {"/a"}},
      {"/a:/b", {"/a", "/b"}},
      {"/a;/b", {"/a", "/b"}},
      {"/a;", {"/a"}},
      {";;/a::/b;:", {"/a", "/b"}},
      {"/with blank:/b", {"/with blank", "/b"}},
  };
  for (const auto &c : cases) {
    std::string parts[4];
    const int n = SyzygySplitPath(c.path, parts, 4);
    ASSERT_EQ(n, static_cast<int>(c.parts.size())) << c.path;
    for (int i = 0; i < n; i++) EXPECT_EQ(parts[i], c.parts[static_cast<size_t>(i)]) << c.path;
  }
  // Parts beyond the room are counted, not stored.
  std::string one[1];
  EXPECT_EQ(SyzygySplitPath("/a:/b:/c", one, 1), 3);
  EXPECT_EQ(one[0], "/a");
}

TEST(SyzygyFiles, KnowsTheNamesTheLibraryLooksFor) {
  struct {
    const char *name;
    int pieces;
  } cases[] = {
      {"KQvK.rtbw", 3},     {"KQvKR.rtbz", 4},    {"KBvKN.rtbw", 4},  {"KPvKP.rtbw", 4},
      {"KQRvKBN.rtbw", 6}, {"KQRPvKBN.rtbw", 7},  {"KQvKQ.rtbm", 4},    {"KQQQQQvK.rtbw", 7},
      {"KRvKQ.rtbw", 0},    // the stronger side comes first
      {"KNvKB.rtbw", 0},    // as many pieces: the stronger first
      {"KvKQ.rtbw", 0},     // more pieces first
      {"KRQvK.rtbw", 0},    // a side's pieces strongest first
      {"KQvK.rtbw.bak", 0}, {"KQvK", 0},        {"kqvk.rtbw", 0},   {"KQvKK.rtbw", 0},
      {"KQQQQQQQvK.rtbw", 0},  // eight pieces
      {"KQRBvKNPP.rtbw", 0},  // eight pieces
      {"QvK.rtbw", 0},        {"KQv.rtbw", 0},      {"KQvKR.rtbx", 0},  {".rtbw", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(SyzygyTableName(c.name), c.pieces) << c.name;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string DATA = std::string(QEL_TEST_DATA) + "/syzygy";

const char *Check(const char *name, const std::string &bytes) {
  return SyzygyCheckTable(name, reinterpret_cast<const unsigned char *>(bytes.data()), std::min<size_t>(bytes.size(), 16),
                          bytes.size());
}

TEST(SyzygyFiles, EveryShippedTableIsSound) {
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(DATA)) {
    const std::string name = entry.path().filename().string();
    if (SyzygyTableName(name.c_str()) == 0) continue;
    files++;
    EXPECT_EQ(Check(name.c_str(), ReadFile(entry.path().string())), nullptr) << name;
  }
  EXPECT_EQ(files, 70);
}

// Damage of each kind the check must see, made from sound tables.
TEST(SyzygyFiles, DamagedTablesAreRefusedWithTheReason) {
  const std::string krvk = ReadFile(DATA + "/KRvK.rtbw");
  const std::string kpvk = ReadFile(DATA + "/KPvK.rtbz");
  ASSERT_EQ(krvk.size(), 208u);
  std::string wrong_magic = krvk;
  wrong_magic[1] ^= 0x40;
  std::string random(4112, '\0');
  for (size_t i = 0; i < random.size(); i++) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  struct {
    const char *name;
    std::string bytes;
    const char *why;
  } cases[] = {
      {"KRvK.rtbw", krvk.substr(0, 40), "is too short for a table"},
      {"KRvK.rtbw", krvk.substr(0, 150), "is cut short (its size is no table's)"},
      {"KRvK.rtbw", krvk + std::string(64, '\0') + "x", "is cut short (its size is no table's)"},
      {"KRvK.rtbw", wrong_magic, "is not a Syzygy win/draw/loss table"},
      {"KRvK.rtbz", krvk, "is not a Syzygy distance-to-zero table"},
      {"KRvK.rtbw", random, "is not a Syzygy win/draw/loss table"},
      // A sound table under the name of another.
      {"KQvK.rtbw", krvk, "does not hold the pieces of its name"},
      {"KRvKP.rtbw", krvk, "does not hold the pieces of its name"},
      {"KNvK.rtbz", kpvk, "does not hold the pieces of its name"},
      {"KRvK.rtbw", krvk, nullptr},
      {"KPvK.rtbz", kpvk, nullptr},
  };
  for (const auto &c : cases) {
    const char *why = Check(c.name, c.bytes);
    if (c.why == nullptr)
      EXPECT_EQ(why, nullptr) << c.name;
    else
      EXPECT_STREQ(why, c.why) << c.name << " of " << c.bytes.size() << " bytes";
  }
}

#ifdef QEL_HAVE_FATHOM
class SyzygyProbe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BoardTestTables();
    SyzygyInit(&Syzygy);
    SyzygySetPath(&Syzygy, DATA.c_str());
    SyzygySync(&Syzygy);
  }
  static board_t Board(const char *fen) {
    board_t board;
    EXPECT_EQ(BoardFromFen(&board, fen, 0), FEN_SUCCESS) << fen;
    return board;
  }
};

TEST_F(SyzygyProbe, FindsEveryShippedTable) {
  EXPECT_EQ(Syzygy.tables, 35);
  EXPECT_EQ(Syzygy.largest, 4);
  EXPECT_EQ(Syzygy.warmed, 1);
  EXPECT_EQ(SyzygyCardinality(&Syzygy), 4);
}

TEST_F(SyzygyProbe, WinDrawLossFromTheSideToMove) {
  struct {
    const char *fen;
    int wdl;
  } cases[] = {
      {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", SYZYGY_WIN},
      {"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", SYZYGY_LOSS},
      {"8/8/8/8/8/2k5/2Q5/K7 b - - 0 1", SYZYGY_DRAW},      // the queen hangs
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", SYZYGY_DRAW},
      // Only the en passant capture saves black.
      {"8/8/8/8/3pP3/8/8/k1K5 b - e3 0 1", SYZYGY_DRAW},
      {"8/8/8/8/3pP3/8/8/k1K5 b - - 0 1", SYZYGY_LOSS},
      {"8/8/8/8/8/8/6k1/K6R w - - 0 1", SYZYGY_WIN},
      {"8/8/8/8/8/8/6k1/K6R b - - 0 1", SYZYGY_DRAW},  // Kxh1
      // Not probed: five pieces, a fifty-move counter, castling rights.
      {"8/8/8/8/8/2k5/2r5/KQR5 w - - 0 1", SYZYGY_FAILED},
      {"8/8/8/8/8/2k5/8/KQ6 w - - 3 10", SYZYGY_FAILED},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", SYZYGY_FAILED},
  };
  for (const auto &c : cases) {
    board_t board = Board(c.fen);
    EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &board), c.wdl) << c.fen;
  }
}

TEST_F(SyzygyProbe, TheRootKeepsOnlyTheMovesThatHoldTheResult) {
  struct {
    const char *fen;
    std::vector<std::string> kept;  // empty: the tables do not rank this root
  } cases[] = {
      // Every queen move that leaves the queen en prise to the king draws.
      {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1",
       {"Ka2", "Qc1+", "Qd1", "Qe1+", "Qf1", "Qg1", "Qh1", "Qa2", "Qb2+", "Qe4", "Qb5", "Qf5", "Qb6", "Qg6",
        "Qb7", "Qh7", "Qb8"}},
      // KR v K with the rook attacked: only the moves that save it.
      {"8/8/8/8/8/8/6k1/K6R w - - 0 1", {"Rb1", "Rc1", "Rd1", "Re1", "Rh4", "Rh5", "Rh6", "Rh7", "Rh8"}},
      // Lost: every move loses, and all are kept.
      {"8/8/8/8/8/8/6k1/K6R b - - 0 1", {"Kxh1"}},
      // Castling rights: the tables know no castling.
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}},
  };
  for (const auto &c : cases) {
    board_t board = Board(c.fen);
    movelist_t moves;
    GenMoves(&board, &moves);
    const int kept = SyzygyRankRoot(&Syzygy, &board, &moves);
    std::vector<std::string> got;
    if (kept > 0)
      for (int i = 0; i < moves.gencnt; i++) {
        char san[SAN_SIZE];
        MoveToSAN(&board, moves.moves[i].move, san);
        got.push_back(san);
      }
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.kept;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.fen;
    EXPECT_EQ(kept, static_cast<int>(want.size())) << c.fen;
  }
}

// A path with a missing directory, empty parts and a trailing separator keeps
// the sound directory; another path replaces the tables, none removes them.
TEST_F(SyzygyProbe, PathChangesReplaceTheTables) {
  const std::string path = "/no/such/dir::" + DATA + ";";
  SyzygySetPath(&Syzygy, path.c_str());
  SyzygySync(&Syzygy);
  EXPECT_EQ(Syzygy.tables, 35);
  board_t board = Board("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
  EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &board), SYZYGY_WIN);
  SyzygySetPath(&Syzygy, "<empty>");
  SyzygySync(&Syzygy);
  EXPECT_EQ(Syzygy.tables, 0);
  EXPECT_EQ(SyzygyCardinality(&Syzygy), 0);
  EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &board), SYZYGY_FAILED);
  SyzygySetPath(&Syzygy, DATA.c_str());
  SyzygySync(&Syzygy);
  EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &board), SYZYGY_WIN);
  // The probe limit keeps larger positions from the tables.
  Syzygy.probe_limit = 3;
  board_t krkn = Board("8/8/8/8/8/2k1n3/8/KR6 w - - 0 1");
  EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &krkn), SYZYGY_FAILED);
  EXPECT_EQ(SyzygyProbeWdl(&Syzygy, &board), SYZYGY_WIN);
  Syzygy.probe_limit = SYZYGY_MAX_PIECES;
}
#endif

}  // namespace
