// The program's options: each declared once, and each change handed by its own hook to the
// settings record of the module it configures.
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/util.h"
#include "board/pst.h"
#include "book/book.h"
#include "eval/eval.h"
#include "frontend/uci.h"
#include "record/recordoptions.h"
#include "search/switches.h"
#include "tablebase/gtb.h"

namespace {

class ProgramOptions : public ::testing::Test {
 protected:
  void SetUp() override { ProgramOptionsInit(&Option); }
  void TearDown() override { ProgramOptionsInit(&Option); }
};

// A second declaration of a name (ignoring case, as lookups do) would update the first in
// place: one option would vanish from every listing and one hook would be lost.
TEST_F(ProgramOptions, EachOptionIsDeclaredOnceWithItsHook) {
  int count = 0;
  const option_decl_t *decls = ProgramOptionDeclarations(&count);
  ASSERT_EQ(Option.option_nb, count);
  for (int i = 0; i < count; i++) {
    EXPECT_STREQ(Option.options[i].name, decls[i].name);
    EXPECT_EQ(Option.options[i].apply, decls[i].apply) << decls[i].name;
    for (int j = 0; j < i; j++) EXPECT_FALSE(my_string_case_equal(decls[i].name, decls[j].name)) << decls[i].name;
    // Only the name of the settings file is read where it is used, by "Save".
    if (decls[i].apply == nullptr) {
      EXPECT_STREQ(decls[i].name, "SaveSettingsFile");
    }
  }
}

// Every setting an option holds reaches its user through the option's hook: a value other
// than the default is found in the field the user reads, and the default comes back when
// the options are declared again.
TEST_F(ProgramOptions, EveryChangeReachesTheSettingItConfigures) {
  struct case_t {
    const char *name, *value;
    std::function<int()> read;
    int set, declared;
  };
  const search_options_t &s = SearchOptions;
  const case_t cases[] = {
      {"Ponder", "false", [&] { return s.Ponder; }, 0, 1},
      {"Threads", "3", [&] { return s.Threads; }, 3, 1},
      {"OwnBook", "false", [] { return BookOptions.own; }, 0, 1},
      {"BookRandom", "false", [] { return BookOptions.random; }, 0, 1},
      {"BookBuilderDepth", "12", [] { return BookOptions.builder_depth; }, 12, 1000},
      {"BookBuilderLegacyFilter", "true", [] { return BookOptions.legacy_filter; }, 1, 0},
      {"SaveGames", "true", [] { return RecordOptions.save_games; }, 1, 0},
      {"PlayerLog", "true", [] { return RecordOptions.player_log; }, 1, 0},
      {"RandomizeEval", "true", [] { return EvalRandomize; }, 1, 0},
      {"NullMovePruning", "false", [&] { return s.UseNull; }, 0, 1},
      {"NullMoveVerification", "false", [&] { return s.UseNullVer; }, 0, 1},
      {"FutilityPruning", "false", [&] { return s.UseFut; }, 0, 1},
      {"LateMovePruning", "false", [&] { return s.LateMovePruning; }, 0, 1},
      {"AspirationSearch", "false", [&] { return s.UseAspiration; }, 0, 1},
      {"AspirationWindow", "40", [&] { return s.AspirationWindow; }, 40, 25},
      {"MateDistancePruning", "true", [&] { return s.UseMateDistancePruning; }, 1, 0},
      {"IID", "false", [&] { return s.UseIID; }, 0, 1},
      {"IIDDepth", "9", [&] { return s.IIDDepth; }, 9, 7},
      {"IIDMargin", "250", [&] { return s.IIDMargin; }, 250, 300},
      {"SingularExtensions", "false", [&] { return s.UseSE; }, 0, 1},
      {"SEDepth", "8", [&] { return s.SEDepth; }, 8, 7},
      {"LMR", "false", [&] { return s.UseLMR; }, 0, 1},
      {"AggressiveLMR", "false", [&] { return s.AggressiveLMR; }, 0, 1},
      {"Razoring", "false", [&] { return s.Razoring; }, 0, 1},
      {"UseTT", "false", [&] { return s.UseTT; }, 0, 1},
      {"UseMateScores", "false", [&] { return s.UseMateScores; }, 0, 1},
      {"UseTTinPV", "true", [&] { return s.UseTTinPV; }, 1, 0},
      {"UseMateScoresinPV", "true", [&] { return s.UseMateScoresinPV; }, 1, 0},
      {"UseHistory", "false", [&] { return s.UseHistory; }, 0, 1},
      {"ReserveMoves", "3", [&] { return s.ReserveMoves; }, 3, 7},
      {"ProjectedMoves", "30", [&] { return s.ProjectedMoves; }, 30, 35},
      {"SuddenDeathMoves", "40", [&] { return s.SuddenDeathMoves; }, 40, 45},
      {"PonderCredit", "10", [&] { return s.PonderCredit; }, 10, 20},
      {"FinalCutoff", "90", [&] { return s.FinalCutoff; }, 90, 70},
      {"PanickTimeFactor", "2", [&] { return s.PanickTimeFactor; }, 2, 4},
      // The search's probes and the front end's, both.
      {"UseGaviotaTableBases", "false", [&] { return s.UseGTB + 2 * GTB.use; }, 0, 3},
      {"UCI_Chess960", "true", [] { return UciChess960; }, 1, 0},
      {"T1", "11", [] { return PstTuning.T1; }, 11, 0},
      {"T2", "-12", [&] { return s.T2; }, -12, 0},
      {"T3", "13", [] { return pst.T3; }, 13, 0},
      {"T4", "14", [&] { return s.T4; }, 14, 0},
      {"T5", "15", [] { return PstTuning.T5; }, 15, 0},
      {"MultiPV", "4", [&] { return s.MultiPV; }, 4, 1},
      {"Move Overhead", "120", [&] { return s.MoveOverhead; }, 120, 50},
      {"UCI_LimitStrength", "true", [&] { return s.LimitStrength; }, 1, 0},
      {"UCI_Elo", "1800", [&] { return s.Elo; }, 1800, 1500},
      {"UCI_AnalyseMode", "true", [&] { return s.AnalyseMode; }, 1, 0},
      {"UCI_ShowWDL", "true", [&] { return s.ShowWDL; }, 1, 0},
  };
  for (const case_t &c : cases) {
    EXPECT_EQ(c.read(), c.declared) << c.name << " before";
    qelchess_set_option(c.name, c.value);
    EXPECT_EQ(c.read(), c.set) << c.name << "=" << c.value;
  }
  qelchess_set_option("GameFile", "games.pgn");
  qelchess_set_option("PlayerLogFile", "opponents.dat");
  EXPECT_EQ(RecordOptions.game_file, "games.pgn");
  EXPECT_EQ(RecordOptions.player_file, "opponents.dat");
  ProgramOptionsInit(&Option);
  for (const case_t &c : cases) EXPECT_EQ(c.read(), c.declared) << c.name << " declared again";
  EXPECT_EQ(RecordOptions.game_file, "qelchess.pgn");
  EXPECT_EQ(RecordOptions.player_file, "players.dat");
}

}  // namespace
