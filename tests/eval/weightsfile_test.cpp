#include "eval/weightsfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

#include "board/board.h"
#include "eval/etable.h"
#include "board/material.h"
#include "eval/materialfill.h"
#include "eval/ptable.h"
#include "eval_fixture.h"
#include "base/log.h"
#include "base/option.h"
#include "app/options.h"

namespace {

bool Same(const weights_t &a, const weights_t &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

weights_t BuiltIn() {
  weights_t w;
  WeightsBuiltIn(&w);
  return w;
}

// The built-in file's text with the line of that name replaced (an empty
// replacement removes it).
std::string WithLine(const char *name, const std::string &replacement) {
  const weights_t w = BuiltIn();
  std::string text = WeightsFormat(&w);
  const std::string key = std::string("\n") + name + " ";
  const size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << name;
  const size_t end = text.find('\n', at + 1);
  text.replace(at + 1, end - at, replacement.empty() ? "" : replacement + "\n");
  return text;
}

// The line number of the first line starting with "name ".
int LineOf(const std::string &text, const char *name) {
  int line = 1;
  const std::string key = name;
  for (size_t at = 0; at < text.size(); line++) {
    const char after = at + key.size() < text.size() ? text[at + key.size()] : '\n';
    if (text.compare(at, key.size(), key) == 0 && (after == ' ' || after == '\n')) return line;
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return -1;
}

int LineCount(const std::string &text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::string Repeat(const char *value, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += std::string(" ") + value;
  return s;
}

TEST(WeightsFile, BuiltInWeightsAreThoseInForceAtTheDefaults) {
  EngineTablesInit();
  EvalInit();
  PSTInit();
  weights_t current;
  WeightsCurrent(&current);
  EXPECT_TRUE(Same(current, BuiltIn()));
}

// Writing and reading back is the identity, for the built-in weights and for
// any weights inside the ranges.
TEST(WeightsFile, WriteThenReadIsTheIdentity) {
  EngineTablesInit();
  weights_t w = BuiltIn();
  std::string error;
  for (int round = 0; round < 3; round++) {
    const std::string text = WeightsFormat(&w);
    weights_t back;
    ASSERT_TRUE(WeightsParse(text.data(), text.size(), "w", &back, &error)) << error;
    EXPECT_TRUE(Same(back, w)) << "round " << round;
    EXPECT_EQ(WeightsFormat(&back), text);
    // Next round: every value moved a little, as a tuner would.
    std::mt19937 rng(round);
    std::vector<int> flat(WeightFlatSize());
    WeightsToFlat(&w, flat.data());
    for (int line = 0; line < WeightLineCount(); line++) {
      const weight_line_t &l = WeightLine(line);
      for (int i = 0; i < l.count; i++) {
        int &v = flat[WeightFlatStart(line) + i];
        // The named piece values stay: the values by Piece must match them.
        if (l.name[0] == 'V' && std::strcmp(l.name, "ValueO") != 0 && std::strcmp(l.name, "ValueE") != 0) continue;
        v = std::min(l.max, std::max(l.min, v + static_cast<int>(rng() % 7) - 3));
      }
    }
    WeightsFromFlat(&w, flat.data());
  }
}

// Each bad file is refused with its file name and the line to blame, and
// leaves the record it would have filled as it was.
TEST(WeightsFile, BadFilesAreRefusedWithFileAndLine) {
  EngineTablesInit();
  const weights_t w = BuiltIn();
  const std::string good = WeightsFormat(&w);
  const int last = LineCount(good);
  struct case_t {
    const char *what;
    std::string text;
    int line;  // -1: the line of the weight named by `at`
    const char *at;
    const char *reason;
  };
  const case_t cases[] = {
      {"unknown name", good + "nosuch 1\n", last + 1, nullptr, "unknown weight \"nosuch\""},
      {"name in another case", good + "STM_BONUSO 1\n", last + 1, nullptr, "unknown weight"},
      {"weight given twice", good + "rupture -5\n", last + 1, nullptr, "rupture given twice (first on line"},
      {"missing weight", WithLine("rupture", ""), last - 1, nullptr, "missing weight rupture"},
      // The win/draw/loss model is optional, but both of its lines or none.
      {"wdl centres alone", WithLine("wdl_scale", ""), -1, "wdl_centre", "wdl_centre without wdl_scale"},
      {"wdl scales alone", WithLine("wdl_centre", ""), -1, "wdl_scale", "wdl_scale without wdl_centre"},
      {"wdl line twice", good + "wdl_scale 1 2 3 4 5 6\n", last + 1, nullptr, "wdl_scale given twice (first on line"},
      {"five wdl centres", WithLine("wdl_centre", "wdl_centre 1 2 3 4 5"), -1, "wdl_centre",
       "wdl_centre takes 6 values, found 5"},
      {"a wdl scale of 0", WithLine("wdl_scale", "wdl_scale 990 0 1100 1250 1380 1500"), -1, "wdl_scale",
       "wdl_scale value 2: 0 is outside 1 ... 30000 tenths of a centipawn"},
      {"a wdl centre in cp", WithLine("wdl_centre", "wdl_centre 198.2 1 1 1 1 1"), -1, "wdl_centre",
       "is no whole number"},
      {"empty file", "", 1, nullptr, "missing weight stm_bonusO"},
      {"comments only", "# nothing\n\n", 2, nullptr, "missing weight stm_bonusO"},
      {"too few values", WithLine("Value", "Value 0 100 350"), -1, "Value", "Value takes 7 values, found 3"},
      {"too many values", WithLine("rupture", "rupture -20 5"), -1, "rupture", "rupture takes 1 value, found 2"},
      {"no value", WithLine("rupture", "rupture"), -1, "rupture", "takes 1 value, found 0"},
      {"not a number", WithLine("stm_bonusO", "stm_bonusO 1x"), -1, "stm_bonusO", "\"1x\" is no whole number"},
      {"a fraction", WithLine("stm_bonusO", "stm_bonusO 2.5"), -1, "stm_bonusO", "is no whole number"},
      {"a lone sign", WithLine("stm_bonusO", "stm_bonusO -"), -1, "stm_bonusO", "is no whole number"},
      {"beyond 16 bits", WithLine("stm_bonusO", "stm_bonusO 32768"), -1, "stm_bonusO",
       "32768 does not fit its 16-bit field (-32768 ... 32767)"},
      {"far beyond 16 bits", WithLine("rupture", "rupture -99999999999999999999"), -1, "rupture",
       "does not fit its 16-bit field"},
      {"divisor of zero", WithLine("pfactor", "pfactor 0"), -1, "pfactor",
       "pfactor value 1: 0 is outside 1 ... 32767: the unstoppable-passer bonus divides by it"},
      {"negative piece value", WithLine("ValueP", "ValueP -1"), -1, "ValueP", "the game phase is counted down"},
      {"king attack scale", WithLine("KingAttackWeight", "KingAttackWeight" + Repeat("600", 16)), -1,
       "KingAttackWeight", "600 is outside 0 ... 512"},
      {"phase scale", WithLine("factor", "factor" + Repeat("-1", 9)), -1, "factor", "-1 is outside 0 ... 512"},
      {"value by piece differs from its name", WithLine("Value", "Value 0 101 350 350 550 1100 2000"), -1, "Value",
       "must equal ValueP"},
      {"value by piece differs from the queen's name", WithLine("Value", "Value 0 100 350 350 550 4000 2000"), -1,
       "Value", "Value value 6 is 4000 but must equal ValueQ (1100)"},
      {"opening material balance overflows", WithLine("ValueO", "ValueO 0 107 357 387 497 3500 2000"), -1, "ValueO",
       "opening material balance (O) can reach"},
      {"ending piece-square sum overflows", WithLine("pst_rookE", "pst_rookE" + Repeat("4000", 64)), -1,
       "pst_rookE", "ending piece-square sum (PSTE) can reach"},
      {"trade-down bonus overflows", WithLine("tradepawns", "tradepawns 3000"), -1, "tradepawns",
       "trade-down bonus can reach 48000"},
      {"bytes of no text", WithLine("rupture", std::string("rupture \x01\xff", 10)), -1, "rupture",
       "is no whole number"},
      {"a NUL in a name", good + std::string("rup\0ture 1\n", 11), last + 1, nullptr, "unknown weight \"rup?ture\""},
      {"a very long line", good + "rupture" + Repeat("1", 40000) + "\n", last + 1, nullptr, "longer than 65536 characters"},
  };
  for (const case_t &c : cases) {
    weights_t out;
    std::memset(&out, 0x5a, sizeof out);
    weights_t before = out;
    std::string error;
    EXPECT_FALSE(WeightsParse(c.text.data(), c.text.size(), "bad.weights", &out, &error)) << c.what;
    const int line = c.line >= 0 ? c.line : LineOf(c.text, c.at);
    const std::string where = "bad.weights:" + std::to_string(line) + ": ";
    EXPECT_EQ(error.rfind(where, 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(Same(out, before)) << c.what;
  }
}

// The material sum is checked over every legal position: nine queens are possible.
TEST(WeightsFile, MaterialBoundCountsPromotedPieces) {
  EngineTablesInit();
  std::string text = WithLine("ValueQ", "ValueQ 3500");
  const std::string row = "Value 0 100 350 350 550 3500 2000";
  text = [&] {
    std::string t = text;
    const size_t at = t.find("\nValue 0 ");
    t.replace(at + 1, t.find('\n', at + 1) - at, row + "\n");
    return t;
  }();
  weights_t out;
  std::string error;
  EXPECT_FALSE(WeightsParse(text.data(), text.size(), "q", &out, &error));
  EXPECT_NE(error.find("q:" + std::to_string(LineOf(text, "Value")) + ": the board's material of one side can reach"),
            std::string::npos)
      << error;
  // 2 x 350 + 2 x 350 + 2 x 550 + 3500 + 8 x 3500 = 34000.
  EXPECT_NE(error.find("34000"), std::string::npos) << error;
}

class WeightsOption : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    ProgramOptionsInit(&Option);
    snprintf(dir_, sizeof dir_, "/tmp/qel-weights-XXXXXX");
    ASSERT_NE(mkdtemp(dir_), nullptr);
  }
  void TearDown() override {
    qelchess_set_option("WeightsFile", "");
    ProgramOptionsInit(&Option);
    EvalInit();
    PSTInit();
    std::string cmd = std::string("rm -rf ") + dir_;
    ASSERT_EQ(system(cmd.c_str()), 0);
    EvalTest::TearDown();
  }
  std::string Write(const char *name, const std::string &text) {
    const std::string path = std::string(dir_) + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
  }
  char dir_[64];
};

// A file sets every weight, also after other option changes, and what was
// computed from the old weights is renewed: the material table, the running
// sums of a board kept across the change, the caches.
TEST_F(WeightsOption, FileSetsTheWeightsAndRenewsWhatDependsOnThem) {
  weights_t w = BuiltIn();
  w.eval.stm_bonusO = 33;
  w.eval.tradepawns = 5;
  w.pst.v[knight][E4][0] = 77;
  const std::string path = Write("mine.weights", WeightsFormat(&w));

  board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/4N3/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1");
  EXPECT_EQ(Eval(board), Eval(board));  // the cache holds it now
  const int before = board.PSTO;

  qelchess_set_option("WeightsFile", path.c_str());
  EXPECT_STREQ(OptionGet(&Option, "WeightsFile"), path.c_str());
  weights_t current;
  WeightsCurrent(&current);
  EXPECT_TRUE(Same(current, w));
  EXPECT_EQ(Pst[knight][white][E4][0], 77);
  EXPECT_EQ(Pst[knight][black][E5][0], -77);

  // The material table gives the new trade-down bonus (White two rooks ahead: 16 pawns, 12 pieces).
  board_t up = BoardTestFen("1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1");
  EXPECT_EQ(Material[up.material_index].score, 5 * 16 - 4 * 12);

  // A board kept across the change gets the new sums.
  BoardUpdateWeightSums(&board);
  board_t fresh = BoardTestFen("rnbqkbnr/pppppppp/8/8/4N3/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1");
  EXPECT_EQ(board.PSTO, fresh.PSTO);
  EXPECT_NE(board.PSTO, before);

  // The cached score of the old weights is gone.
  etable_slot_t *slot = ETableGet(&ETable, &board);
  EXPECT_NE(ETableRead(slot).ekey, static_cast<uint32_t>(board.HashKey >> 32));

  // A search restores the file's weights when it starts, not the built-in ones.
  evals.stm_bonusO = 1;
  EvalInit();
  EXPECT_EQ(evals.stm_bonusO, 33);

  // Back to the built-in weights and the built-in material table.
  qelchess_set_option("WeightsFile", "");
  WeightsCurrent(&current);
  EXPECT_TRUE(Same(current, BuiltIn()));
  static material_slot_t fill[MATERIAL_TABLE_SIZE];
  material_weights_t mw{{0, 100, 350, 350, 550, 1100, 0, 0}, 2, 4};
  MaterialFill(mw, fill);
  EXPECT_EQ(std::memcmp(fill, Material, sizeof fill), 0);
}

// A bad file is reported on the user's channel with its name and line; the
// weights and the option keep what they had.
TEST_F(WeightsOption, BadFileKeepsTheWeightsAndTheOption) {
  weights_t w = BuiltIn();
  w.eval.rupture = -33;
  const std::string good = Write("good.weights", WeightsFormat(&w));
  qelchess_set_option("WeightsFile", good.c_str());
  ASSERT_EQ(evals.rupture, -33);

  std::string text = WeightsFormat(&w);
  text.replace(text.find("\nrupture -33\n"), 13, "\nrupture -33 7\n");
  const std::string bad = Write("bad.weights", text);
  ::testing::internal::CaptureStdout();
  qelchess_set_option("WeightsFile", bad.c_str());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: " + bad + ":" + std::to_string(LineOf(text, "rupture")) +
                     ": rupture takes 1 value, found 2\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(evals.rupture, -33);
  EXPECT_STREQ(OptionGet(&Option, "WeightsFile"), good.c_str());

  ::testing::internal::CaptureStdout();
  qelchess_set_option("WeightsFile", (std::string(dir_) + "/none.weights").c_str());
  const std::string missing = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(missing.find("Error: " + std::string(dir_) + "/none.weights: No such file or directory"),
            std::string::npos)
      << missing;
  EXPECT_EQ(evals.rupture, -33);
}

}  // namespace

// A file may carry the win/draw/loss model of UCI_ShowWDL: it replaces the
// built-in one while the file is in force; a file without it, or no file,
// gives the built-in model.
TEST_F(WeightsOption, FileMayCarryTheWinDrawLossModel) {
  weights_t w = BuiltIn();
  for (int b = 0; b < WDL_BUCKETS; b++) {
    w.wdl[0][b] = 1000 + b;  // 100.0, 100.1, ... cp
    w.wdl[1][b] = 505;       // 50.5 cp
  }
  const std::string with = Write("wdl.weights", WeightsFormat(&w));
  std::string text = WeightsFormat(&w);
  text.erase(text.find("\n# Win/draw/loss"));
  const std::string without = Write("plain.weights", text + "\n");

  qelchess_set_option("WeightsFile", with.c_str());
  EXPECT_DOUBLE_EQ(WdlModel.bucket[3].centre, 100.3);
  EXPECT_DOUBLE_EQ(WdlModel.bucket[5].scale, 50.5);
  EXPECT_EQ(WdlFromScore(&WdlModel, 0, 100).win, 500);
  weights_t current;
  WeightsCurrent(&current);
  EXPECT_TRUE(Same(current, w));

  qelchess_set_option("WeightsFile", without.c_str());
  EXPECT_STREQ(OptionGet(&Option, "WeightsFile"), without.c_str());
  EXPECT_DOUBLE_EQ(WdlModel.bucket[3].centre, WdlDefaultModel()->bucket[3].centre);
  qelchess_set_option("WeightsFile", with.c_str());
  qelchess_set_option("WeightsFile", "");
  EXPECT_DOUBLE_EQ(WdlModel.bucket[5].scale, WdlDefaultModel()->bucket[5].scale);
}
