/*
 * Checks the option registry at two levels. The OptionTest cases use the program's global Option
 * with its built-in table and follow changes made by qelchess_set_option through to the logs and
 * the stored values. The OptionHookTest cases declare a small local registry whose hooks record
 * their calls. A change stores the value and runs the option's hook, and a hook that returns false
 * has the previous value put back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/option.h"
#include "../app/startup_fixture.h"

using OptionTest = ShellTest;

// The Syzygy options follow the Gaviota ones where the build has their library.
#ifdef QEL_HAVE_FATHOM
constexpr int SYZYGY = 4;
#else
constexpr int SYZYGY = 0;
#endif
// There are 64 options without the Syzygy ones and 68 with them. Indexes from 49 on shift by
// SYZYGY, so "T5" is at 56 or 60.
constexpr int OPTIONS = 64 + SYZYGY;

TEST_F(OptionTest, RegistryHoldsTheBuiltInTableInOrder) {
  ASSERT_EQ(Option.option_nb, OPTIONS);
  EXPECT_STREQ(Option.options[0].name, "Ponder");
  EXPECT_STREQ(Option.options[48].name, "GaviotaCompressionScheme");
  EXPECT_STREQ(Option.options[49].name, SYZYGY ? "SyzygyPath" : "UCI_Chess960");
  EXPECT_STREQ(Option.options[56 + SYZYGY].name, "T5");
  // The options GUIs expect beyond those come last, offered to both dialects.
  EXPECT_STREQ(Option.options[57 + SYZYGY].name, "MultiPV");
  EXPECT_STREQ(Option.options[61 + SYZYGY].name, "UCI_AnalyseMode");
  EXPECT_STREQ(Option.options[63 + SYZYGY].name, "UCI_ShowWDL");
  struct {
    const char *name, *type, *min, *max, *def;
    int mode;
  } rows[] = {
      // 32-bit builds cannot map a larger table.
      {"Hash", "spin", "3", sizeof(void *) >= 8 ? "32768" : "1536", "48", OPTION_UCI},
      {"Threads", "spin", "1", "128", "1", OPTION_UCI},
      {"LogFile", "file", "0", "0", "qelchess.log", OPTION_XBOARD | OPTION_UCI},
      {"SaveSettingsFile", "file", "0", "0", "qelchess.ini", OPTION_XBOARD},
      {"BookBuilderDepth", "spin", "0", "1000", "1000", 0},
      {"GaviotaTbPath", "path", "0", "0", "gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4", OPTION_UCI},
      {"ClearHash", "button", "0", "0", "0", OPTION_XBOARD | OPTION_UCI},
      {"Save", "save", "0", "0", "0", OPTION_XBOARD},
      {"T3", "spin", "-1000000", "1000000", "0", 0},
      {"SEDepth", "spin", "0", "100", " 7", OPTION_XBOARD | OPTION_UCI},
      {"MultiPV", "spin", "1", "64", "1", OPTION_XBOARD | OPTION_UCI},
      {"Move Overhead", "spin", "0", "5000", "50", OPTION_XBOARD | OPTION_UCI},
      {"UCI_LimitStrength", "check", "0", "0", "0", OPTION_XBOARD | OPTION_UCI},
      {"UCI_Elo", "spin", "1000", "2400", "1500", OPTION_XBOARD | OPTION_UCI},
      {"UCI_AnalyseMode", "check", "0", "0", "0", OPTION_XBOARD | OPTION_UCI},
      {"WeightsFile", "file", "0", "0", "", OPTION_XBOARD | OPTION_UCI},
      {"UCI_ShowWDL", "check", "0", "0", "0", OPTION_UCI},
#ifdef QEL_HAVE_FATHOM
      {"SyzygyPath", "path", "0", "0", "<empty>", OPTION_UCI},
      {"SyzygyProbeDepth", "spin", "1", "100", "1", OPTION_XBOARD | OPTION_UCI},
      {"Syzygy50MoveRule", "check", "0", "0", "1", OPTION_XBOARD | OPTION_UCI},
      {"SyzygyProbeLimit", "spin", "0", "7", "7", OPTION_XBOARD | OPTION_UCI},
#endif
  };
  for (const auto &r : rows) {
    option_t *o = OptionFind(&Option, r.name);
    ASSERT_NE(o, nullptr) << r.name;
    EXPECT_STREQ(o->type, r.type) << r.name;
    EXPECT_STREQ(o->min, r.min) << r.name;
    EXPECT_STREQ(o->max, r.max) << r.name;
    EXPECT_STREQ(o->default_, r.def) << r.name;
    EXPECT_STREQ(o->value, r.def) << r.name;
    EXPECT_EQ(o->mode, r.mode) << r.name;
  }
  // Iteration walks the same order and stops after the last option.
  OptionStartIter(&Option);
  int n = 0;
  while (option_t *o = OptionNext(&Option)) EXPECT_EQ(o, &Option.options[n++]);
  EXPECT_EQ(n, OPTIONS);
  EXPECT_EQ(OptionNext(&Option), nullptr);
}

// The default "1" is kept as declared until OptionSet turns a check value into "true" or "false".
// "1" and "TRUE" count as true, but "yes" is stored as false.
TEST_F(OptionTest, CheckValuesNormaliseAndReadBack) {
  EXPECT_STREQ(OptionGet(&Option, "OwnBook"), "1");
  EXPECT_TRUE(OptionGetBool(&Option, "OwnBook"));
  struct {
    const char *set, *stored;
    int as_bool;
  } cases[] = {
      {"yes", "false", 0}, {"1", "true", 1}, {"TRUE", "true", 1}, {"0", "false", 0}, {"", "false", 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(OptionSet(&Option, "OwnBook", c.set), 1);
    EXPECT_STREQ(OptionGet(&Option, "OwnBook"), c.stored) << c.set;
    EXPECT_EQ(OptionGetBool(&Option, "OwnBook"), c.as_bool) << c.set;
  }
  // A stored (non-check) "yes" counts as true.
  OptionSet(&Option, "LogFile", "yes");
  EXPECT_TRUE(OptionGetBool(&Option, "LogFile"));
  // Spin values are stored as given; limits are not enforced.
  OptionSet(&Option, "Hash", "99999");
  EXPECT_STREQ(OptionGet(&Option, "Hash"), "99999");
}

// A leading blank and trailing text do no harm: " 7" reads as 7, and "2.5x" as 2 or 2.5. The
// 20-digit number is beyond even a 64-bit integer and must stop at INT_MIN instead of wrapping
// round.
TEST_F(OptionTest, NumbersReadWithSaturation) {
  EXPECT_EQ(OptionGetInt(&Option, "SEDepth"), 7);
  OptionSet(&Option, "T1", "-99999999999999999999");
  EXPECT_EQ(OptionGetInt(&Option, "T1"), INT_MIN);
  OptionSet(&Option, "T1", "2.5x");
  EXPECT_EQ(OptionGetInt(&Option, "T1"), 2);
  EXPECT_DOUBLE_EQ(OptionGetDouble(&Option, "T1"), 2.5);
}

TEST_F(OptionTest, NamesAreCaseInsensitive) {
  EXPECT_EQ(OptionFind(&Option, "hash"), OptionFind(&Option, "HASH"));
  EXPECT_NE(OptionFind(&Option, "hAsH"), nullptr);
  EXPECT_EQ(OptionFind(&Option, "Hash "), nullptr);
  EXPECT_EQ(OptionSet(&Option, "NoSuchOption", "1"), 0);
  qelchess_set_option("dumpfile", "tree.log");
  EXPECT_STREQ(OptionGet(&Option, "DumpFile"), "tree.log");
  // qelchess_set_option also runs the option's side effect, which here passes the new name on to
  // the dump log.
  EXPECT_STREQ(LogDump.filename, "tree.log");
}

// Reading an unknown option ends the program with status 1, while qelchess_set_option ignores one
// without a message.
TEST_F(OptionTest, UnknownNamesAreProgrammingErrors) {
  EXPECT_EXIT(OptionGet(&Option, "NoSuchOption"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(OptionGetDefault(&Option, "NoSuchOption"), ::testing::ExitedWithCode(1), "");
  testing::internal::CaptureStdout();
  qelchess_set_option("NoSuchOption", "1");
  qelchess_set_option("NoSuchOption", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(OptionTest, RegistryOverflowEndsTheProgram) {
  auto fill = [] {
    for (int i = 0;; i++) {
      std::string name = "Extra" + std::to_string(i);
      option_t o{};
      o.name = name.data();
      OptionInsert(&Option, &o);
    }
  };
  // The loop in fill has no end of its own; OptionInsert must exit once the registry is full.
  // EXPECT_EXIT runs it in a child process, so the added options never reach this registry and
  // option_nb below is still OPTIONS.
  EXPECT_EXIT(fill(), ::testing::ExitedWithCode(1), "");
  // Re-inserting an existing name updates it in place.
  option_t o{};
  o.name = const_cast<char *>("HASH");
  o.default_ = const_cast<char *>("64");
  o.mode = OPTION_XBOARD;
  OptionInsert(&Option, &o);
  EXPECT_EQ(Option.option_nb, OPTIONS);
  EXPECT_STREQ(OptionGetDefault(&Option, "Hash"), "64");
  // o.value is null, so the new default 64 is taken over while the current value 48 stays.
  EXPECT_STREQ(OptionGet(&Option, "Hash"), "48");
}

TEST_F(OptionTest, ValuelessPushesOfSettingsChangeNothing) {
  const char *names[] = {"GaviotaTbCache", "Hash", "Log", "LogFile", "GaviotaCompressionScheme",
                         "GaviotaTbPath", "BookFile", "LogAppend", "DumpTree", "OwnBook"};
  for (const char *n : names) {
    std::string before = OptionGet(&Option, n);
    qelchess_set_option(n, nullptr);
    EXPECT_EQ(before, OptionGet(&Option, n)) << n;
  }
  EXPECT_STREQ(LogDefault.filename, "qelchess.log");
}

// The rows share one registry and run in order, with each option's refused values ahead of its
// accepted one. "4x" is refused for SyzygyProbeDepth, although OptionGetInt accepts trailing text.
TEST_F(OptionTest, SideEffectsKeepTheLastSafeSetting) {
  struct {
    const char *name, *value, *kept;
  } cases[] = {
      {"Hash", "0", "48"},
      {"Hash", "-5", "48"},
      {"Hash", "junk", "48"},
      {"Hash", "64", "64"},
      {"GaviotaCompressionScheme", "5", "4"},
      {"GaviotaCompressionScheme", "-1", "4"},
      {"GaviotaCompressionScheme", "2", "2"},
      {"GaviotaTbCache", "-1", "16"},
      {"GaviotaTbCache", "99999999999999999999", "16"},
      {"GaviotaTbCache", "32", "32"},
#ifdef QEL_HAVE_FATHOM
      {"SyzygyProbeDepth", "0", "1"},
      {"SyzygyProbeDepth", "101", "1"},
      {"SyzygyProbeDepth", "4x", "1"},
      {"SyzygyProbeDepth", "5", "5"},
      {"SyzygyProbeLimit", "8", "7"},
      {"SyzygyProbeLimit", "-1", "7"},
      {"SyzygyProbeLimit", "0", "0"},
#endif
  };
  for (const auto &c : cases) {
    qelchess_set_option(c.name, c.value);
    EXPECT_STREQ(OptionGet(&Option, c.name), c.kept) << c.name << "=" << c.value;
  }
}

TEST_F(OptionTest, LogOptionsReconfigureTheDefaultLog) {
  // The file is named before the log is switched on, so the first message goes to first.log and
  // not to the default file.
  qelchess_set_option("LogFile", "first.log");
  qelchess_set_option("Log", "true");
  Log("one\n");
  EXPECT_NE(Read("first.log").find("DEBUG: one"), std::string::npos);
  qelchess_set_option("LOGAPPEND", "1");
  EXPECT_EQ(LogDefault.append, 1);
  Log("two\n");
  // Switching to append reopened the file without truncating it.
  std::string log = Read("first.log");
  EXPECT_NE(log.find("DEBUG: one"), std::string::npos);
  EXPECT_NE(log.find("DEBUG: two"), std::string::npos);
  qelchess_set_option("Log", "false");
  Log("three\n");
  EXPECT_EQ(Read("first.log").find("three"), std::string::npos);
}

TEST_F(OptionTest, ClearHashIsAButtonAndLogsIt) {
  qelchess_set_option("LogFile", "b.log");
  qelchess_set_option("Log", "1");
  // A button acts without a value, where a setting would ignore the push. Logging is on by now, so
  // both messages reach the file.
  qelchess_set_option("ClearHash", nullptr);
  std::string log = Read("b.log");
  EXPECT_NE(log.find("DEBUG: Pushing button ClearHash"), std::string::npos);
  EXPECT_NE(log.find("DEBUG: Clearing transposition table"), std::string::npos);
}

// The registry alone: a local one, declared from a table of its own whose hooks record what
// they were called for.
class OptionHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // calls is static and outlives a test, and OptionInit already pushes defaults into it, so it
    // is emptied first. A test therefore begins with the calls of those pushes still recorded.
    calls.clear();
    reg = std::make_unique<option_list_t>();
    OptionInit(reg.get(), DECLS, static_cast<int>(std::size(DECLS)));
  }
  void TearDown() override { OptionInit(reg.get(), nullptr, 0); }

  static bool Record(option_list_t *, const option_t *opt) {
    calls.push_back(std::string(opt->name) + "=" + (opt->value ? opt->value : "(null)"));
    return true;
  }
  // Accepts only even numbers, as a table that cannot take every size would.
  static bool EvenOnly(option_list_t *, const option_t *opt) {
    calls.push_back(std::string("even ") + opt->value);
    return std::atoi(opt->value) % 2 == 0;
  }
  // A hook may read the other options: all are declared before any default is pushed.
  static bool ReadsHash(option_list_t *o, const option_t *opt) {
    calls.push_back(std::string(opt->name) + "=" + opt->value + " with Hash=" + OptionGet(o, "Hash"));
    return true;
  }

  static constexpr int BOTH = OPTION_XBOARD | OPTION_UCI;
  // The last two fields are the hook and when it runs: OPTION_PUSH_DEFAULT at declaration as well,
  // OPTION_PUSH_CHANGES not before a later change. Book stands ahead of Hash, so its hook, which
  // reads Hash, tests that order.
  static constexpr option_decl_t DECLS[] = {
      {"Book", "check", "0", "0", "1", BOTH, ReadsHash, OPTION_PUSH_DEFAULT},
      {"Hash", "spin", "1", "100", "48", OPTION_UCI, EvenOnly, OPTION_PUSH_CHANGES},
      {"ClearHash", "button", "0", "0", "0", BOTH, Record, OPTION_PUSH_CHANGES},
      {"Depth", "spin", "0", "9", "5", BOTH, Record, OPTION_PUSH_DEFAULT},
      {"Unread", "spin", "0", "9", "1", 0, nullptr, OPTION_PUSH_DEFAULT},
  };

  // The hooks are static functions without a fixture object, so what they record has to be static
  // as well.
  static inline std::vector<std::string> calls;
  std::unique_ptr<option_list_t> reg;
};

// Two of the five options cause a call: Hash and ClearHash are declared with OPTION_PUSH_CHANGES,
// and Unread has no hook.
TEST_F(OptionHookTest, DeclaringKeepsTheOrderAndPushesTheDefaultsOfSettings) {
  ASSERT_EQ(reg->option_nb, 5);
  for (int i = 0; i < 5; i++) EXPECT_STREQ(reg->options[i].name, DECLS[i].name);
  // A hook that acts on a module (a table, a button) waits for a change.
  EXPECT_EQ(calls, (std::vector<std::string>{"Book=1 with Hash=48", "Depth=5"}));
}

// Hooks see the declared name and the stored value, so "DEPTH" is recorded as "Depth", and "0" for
// a check option as "false". A button pushed without a value shows its stored "0".
TEST_F(OptionHookTest, ChangesReachTheDeclaredHook) {
  struct {
    const char *name, *value;
    std::vector<std::string> expected;
  } cases[] = {
      {"DEPTH", "7", {"Depth=7"}},
      {"book", "0", {"Book=false with Hash=48"}},
      // A setting pushed without a value keeps it and has no side effect.
      {"Depth", nullptr, {}},
      // A button is pushed with or without a placeholder value.
      {"clearhash", nullptr, {"ClearHash=0"}},
      {"ClearHash", "<empty>", {"ClearHash=<empty>"}},
      // An option nothing reads, and an unknown name, reach no hook.
      {"Unread", "3", {}},
      {"NoSuchOption", "1", {}},
  };
  for (const auto &c : cases) {
    calls.clear();
    OptionChange(reg.get(), c.name, c.value);
    EXPECT_EQ(calls, c.expected) << c.name << "=" << (c.value ? c.value : "(push)");
  }
  EXPECT_STREQ(OptionGet(reg.get(), "Unread"), "3");
  calls.clear();
  // A null name is ignored like an unknown one.
  OptionChange(reg.get(), nullptr, "1");
  EXPECT_TRUE(calls.empty());
}

TEST_F(OptionHookTest, AValueThatCannotBeAppliedIsTakenBack) {
  calls.clear();
  OptionChange(reg.get(), "Hash", "64");
  EXPECT_STREQ(OptionGet(reg.get(), "Hash"), "64");
  // 65 is odd, so EvenOnly returns false and Hash goes back to 64, the last accepted value, not to
  // the default 48.
  OptionChange(reg.get(), "Hash", "65");
  EXPECT_STREQ(OptionGet(reg.get(), "Hash"), "64");
  // The hook saw the value it refused and is not called again for the one put back.
  EXPECT_EQ(calls, (std::vector<std::string>{"even 64", "even 65"}));
}

TEST_F(OptionHookTest, ApplyRunsTheHookOnTheStoredValue) {
  calls.clear();
  // OptionSet stores without running the hook, so the single expected call comes from OptionApply.
  OptionSet(reg.get(), "Hash", "32");
  OptionApply(reg.get(), "hash");
  // A button is only pushed by a change; an option without a hook does nothing.
  OptionApply(reg.get(), "ClearHash");
  OptionApply(reg.get(), "Unread");
  EXPECT_EQ(calls, (std::vector<std::string>{"even 32"}));
  // Unlike OptionChange, OptionApply ends the program on an unknown name.
  EXPECT_EXIT(OptionApply(reg.get(), "NoSuchOption"), ::testing::ExitedWithCode(1), "");
}

TEST_F(OptionHookTest, RedeclaringDropsTheOldHooks) {
  const option_decl_t bare[] = {{"Depth", "spin", "0", "9", "5", BOTH, nullptr, OPTION_PUSH_DEFAULT}};
  OptionInit(reg.get(), bare, 1);
  // The pushes from SetUp are still recorded and are cleared to leave just what the change below
  // causes.
  calls.clear();
  OptionChange(reg.get(), "Depth", "6");
  EXPECT_TRUE(calls.empty());
  // Declaring again replaces the whole list instead of merging: Book is not in the new table and
  // so is gone.
  EXPECT_EQ(OptionFind(reg.get(), "Book"), nullptr);
}
