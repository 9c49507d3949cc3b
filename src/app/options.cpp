/*
 * Connects each option the user can set to the engine state it controls. The table near the end
 * pairs a name, kind, bounds and default with a hook, and ProgramOptionsInit hands that table to
 * the registry. A hook receives the option, turns its text value into a bool, number or file name,
 * and writes it into a module's global state; returning false reports that the former setting
 * stays in force. Plain settings share a few templated hooks, while options that resize tables,
 * switch files or need checks have their own functions. Saving works the other way round: it reads
 * the whole registry back into a settings file.
 */
#include "app/options.h"

#include <cstdint>
#include <string>

#include "board/pst.h"
#include "book/book.h"
#include "frontend/uci.h"
#include "record/recordoptions.h"
#include "search/switches.h"
#include "eval/eval.h"
#include "eval/etable.h"
#include "eval/ptable.h"
#include "eval/weightsfile.h"
#include "search/searchdata.h"
#include "search/smp.h"
#include "search/ttable.h"
#include "base/datadir.h"
#include "base/ini.h"
#include "base/log.h"
#include "base/util.h"
#include "record/protocol.h"
#include "tablebase/gtb.h"
#include "tablebase/syzygy.h"

namespace {

// Megabytes to bytes; 0 when the byte count does not fit in size_t.
size_t MegabytesToBytes(int64_t mb) {
  // The limit is tested by division because the multiplication below could itself wrap. With a
  // 32-bit size_t the largest accepted value is 4095; 4096 MB would be exactly 2^32 bytes and wrap
  // to 0. Zero megabytes also yields 0, so callers that allow zero must tell it apart from a size
  // that does not fit.
  if (mb < 0 || static_cast<uint64_t>(mb) > SIZE_MAX / 1048576u) return 0;
  return static_cast<size_t>(mb) * 1048576u;
}

// True means only that the name was passed on; no result of the book module is looked at here.
bool ApplyBookFile(option_list_t *, const option_t *opt) {
  BookSetFile(&Book, opt->value);
  return true;
}

bool ApplyLog(option_list_t *, const option_t *opt) {
  LogSetState(&LogDefault, OptionValueBool(opt));
  return true;
}

bool ApplyLogFile(option_list_t *, const option_t *opt) {
  LogSetFile(&LogDefault, opt->value);
  return true;
}

// Reopening only matters when the mode changes; a repeated setting keeps the file.
bool ApplyLogAppend(option_list_t *, const option_t *opt) {
  int append = OptionValueBool(opt);
  if (append != LogDefault.append) LogSetAppend(&LogDefault, append);
  return true;
}

// The tree dump has a log of its own, LogDump, with its own switch and file, so these two hooks
// leave the state of LogDefault alone.
bool ApplyDumpTree(option_list_t *, const option_t *opt) {
  LogSetState(&LogDump, OptionValueBool(opt));
  return true;
}

bool ApplyDumpFile(option_list_t *, const option_t *opt) {
  LogSetFile(&LogDump, opt->value);
  return true;
}

// A button carries no value to read, so both parameters go unused. The PTable entries are dropped
// together with the transposition table.
bool ApplyClearHash(option_list_t *, const option_t *) {
  Log("Clearing transposition table\n");
  TTableZero(&TTable);
  PTableZero(&PTable);
  return true;
}

// A table that cannot be had keeps the old one; the option says so too.
bool ApplyHash(option_list_t *, const option_t *opt) {
  int64_t mb = StrToInt64Sat(opt->value);
  // The byte count serves only as a test that the size can be addressed; the table itself is sized
  // in megabytes. Zero and negative sizes are refused here, before the present table is touched.
  if (mb <= 0 || MegabytesToBytes(mb) == 0) return false;
  // The clamp comes before the narrowing cast: without it 4294967296 would become 0 as a 32-bit
  // unsigned. A zero result from the resize turns into false.
  return TTableSetSizeMb(&TTable, static_cast<unsigned>(mb > 0xFFFFFFFF ? 0xFFFFFFFF : mb)) != 0;
}

// The Gaviota hooks that change the path, cache or scheme share one pattern: store the new setting
// in GTB first, then call GTBSync, so the sync sees the new value. A refused value returns before
// either step.
bool ApplyGaviotaTbPath(option_list_t *, const option_t *opt) {
  GTBSetPath(&GTB, opt->value);
  GTBSync(&GTB);
  return true;
}

bool ApplyGaviotaTbCache(option_list_t *, const option_t *opt) {
  int64_t mb = StrToInt64Sat(opt->value);
  // Zero is a legal cache size here, unlike for the hash table. Since MegabytesToBytes returns 0
  // both for zero and for a size that does not fit, the mb > 0 test keeps the first case from
  // being refused as the second.
  if (mb < 0 || (mb > 0 && MegabytesToBytes(mb) == 0)) return false;
  GTBSetCacheSize(&GTB, GTBCacheBytes(mb));
  GTBSync(&GTB);
  return true;
}

bool ApplyGaviotaCompressionScheme(option_list_t *, const option_t *opt) {
  int64_t scheme = StrToInt64Sat(opt->value);
  // The range is checked on the 64-bit value, before the cast to int, so a huge number cannot be
  // cut down to one that looks like a valid scheme.
  if (scheme < 0 || scheme > 4) return false;
  GTBSetScheme(&GTB, static_cast<int>(scheme));
  GTBSync(&GTB);
  return true;
}

// Empty: the built-in weights. Otherwise the file (a relative name not found from the
// current directory is looked up in the data directory, like the book) must read
// whole, or the weights in force stay. Everything computed from the old weights goes.
bool ApplyWeightsFile(option_list_t *, const option_t *opt) {
  // A null value is treated like an empty one, so the tests of name[0] below need no null check.
  const char *name = opt->value ? opt->value : "";
  static weights_t loaded;  // large: not on the stack of a command handler
  if (name[0] != '\0') {
    std::string error;
    // Leaving here skips the install and the clearing below, so after a failed load the old
    // weights and the tables computed from them still belong together.
    if (!WeightsLoad(DataFile(name).c_str(), &loaded, &error)) {
      OutputUser("Error: %s\n", error.c_str());
      return false;
    }
  }
  // The order matters: the new weights go in first, then the tables that hold results of the old
  // ones are emptied, including the pawn tables reached through SmpZeroPawnTables. A new cache of
  // evaluation results would have to be cleared here too.
  WeightsInstall(name[0] != '\0' ? &loaded : nullptr);
  ETableZero(&ETable);
  PTableZero(&PTable);
  SmpZeroPawnTables();
  Log("Weights from %s\n", name[0] != '\0' ? name : "the built-in defaults");
  return true;
}

#ifdef QEL_HAVE_FATHOM
// Builds without the Syzygy probing library declare none of these options.
bool ApplySyzygyPath(option_list_t *, const option_t *opt) {
  SyzygySetPath(&Syzygy, opt->value);
  return true;
}

// A spin value outside its range keeps the current setting.
bool SpinInRange(const option_t *opt, int64_t low, int64_t high, int *out) {
  int64_t v = 0;
  // Parsing comes first, so v is compared only after a successful read. *out is written only once
  // every test has passed: for a probe depth limited to 1 to 100, the text "101" returns false and
  // leaves the old depth in place.
  if (!StrToInt64Exact(opt->value, &v) || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ApplySyzygyProbeDepth(option_list_t *, const option_t *opt) {
  return SpinInRange(opt, 1, 100, &Syzygy.probe_depth);
}

// The upper bound is the library-side constant, while the row in the table spells its maximum as
// 7; a change to one calls for a look at the other.
bool ApplySyzygyProbeLimit(option_list_t *, const option_t *opt) {
  return SpinInRange(opt, 0, SYZYGY_MAX_PIECES, &Syzygy.probe_limit);
}

bool ApplySyzygy50MoveRule(option_list_t *, const option_t *opt) {
  Syzygy.rule50 = OptionValueBool(opt);
  return true;
}
#endif

// The file name comes from a different option, SaveSettingsFile, looked up at the moment of
// saving, so that option has to be set before this one is pushed.
bool ApplySave(option_list_t *option, const option_t *) {
  static ini_t ini;  // 256 entries: too large for the stack of a command handler
  const char *file = OptionGet(option, "SaveSettingsFile");
  // The static record outlives the call, so each save starts it afresh here and releases it with
  // IniFree at the end.
  IniInit(&ini);
  IniFromOption(&ini, option);
  OutputConsole("Dumped config file to %s...\n", Printable(file).c_str());
  // The engine reads a settings file only when -c names it: say so, or the
  // saved settings seem lost at the next start.
  if (IniSave(&ini, file, Protocol.protocol == 0 ? "info string " : "tellusererror ")) {
    // The same message takes three forms: an "info string" line for UCI, plain text for a person
    // at the console, and "telluser" for an xboard interface. Bare text sent to a graphical
    // interface would not be a valid command of its protocol.
    if (Protocol.protocol == 0)
      Output("info string Settings saved to %s; start with -c %s to load them\n", Printable(file).c_str(), Printable(file).c_str());
    else if (Protocol.console)
      Output("Settings saved to %s; start with -c %s to load them\n", Printable(file).c_str(), Printable(file).c_str());
    else
      Output("telluser Settings saved to %s; start with -c %s to load them\n", Printable(file).c_str(), Printable(file).c_str());
  }
  IniFree(&ini);
  return true;
}

// Hooks that store a value in a module's settings record.
template <int search_options_t::*Field>
bool SearchSwitch(option_list_t *, const option_t *opt) {
  // The field is a template argument, so each instantiation is an ordinary function with the
  // signature the table expects, and one body serves many rows. SearchSwitch<&S::UseNull>, for
  // example, writes only SearchOptions.UseNull.
  SearchOptions.*Field = OptionValueBool(opt);
  return true;
}

// Unlike SpinInRange, the number templates test no bounds themselves; the limits stand only in the
// option's table row.
template <int search_options_t::*Field>
bool SearchNumber(option_list_t *, const option_t *opt) {
  SearchOptions.*Field = OptionValueInt(opt);
  return true;
}

template <int book_options_t::*Field>
bool BookSwitch(option_list_t *, const option_t *opt) {
  BookOptions.*Field = OptionValueBool(opt);
  return true;
}

template <int book_options_t::*Field>
bool BookNumber(option_list_t *, const option_t *opt) {
  BookOptions.*Field = OptionValueInt(opt);
  return true;
}

template <int record_options_t::*Field>
bool RecordSwitch(option_list_t *, const option_t *opt) {
  RecordOptions.*Field = OptionValueBool(opt);
  return true;
}

template <std::string record_options_t::*Field>
bool RecordFile(option_list_t *, const option_t *opt) {
  // Assigning to a std::string copies the text, so the record does not depend on how long the
  // option keeps its value. The value must not be null.
  RecordOptions.*Field = opt->value;
  return true;
}

// "T1" ... "T5": free tuning values, read by the piece-square tables and the search.
template <int pst_tuning_t::*Tuning, int search_options_t::*Field>
bool TuningValue(option_list_t *, const option_t *opt) {
  // One value goes to two records: setting T3 to 250 stores 250 in both SearchOptions.T3 and
  // PstTuning.T3. PSTInit has to come after the store, or the piece-square tables would be rebuilt
  // from the previous number.
  PstTuning.*Tuning = SearchOptions.*Field = OptionValueInt(opt);
  PSTInit();
  return true;
}

bool ApplyRandomizeEval(option_list_t *, const option_t *opt) {
  EvalRandomize = OptionValueBool(opt);
  return true;
}

// The Gaviota switch serves the search's probes and the front end's.
bool ApplyUseGaviotaTableBases(option_list_t *, const option_t *opt) {
  // Both flags are set in one statement so that the two users of the tablebases cannot disagree.
  SearchOptions.UseGTB = GTB.use = OptionValueBool(opt);
  return true;
}

bool ApplyChess960(option_list_t *, const option_t *opt) {
  UciChess960 = OptionValueBool(opt);
  return true;
}

using S = search_options_t;
using B = book_options_t;
using R = record_options_t;

// These are bit masks saying which protocols an option belongs to. NONE sets neither bit; the book
// builder and tuning rows use it.
constexpr int BOTH = OPTION_XBOARD | OPTION_UCI;
constexpr int UCI = OPTION_UCI;
constexpr int XBOARD = OPTION_XBOARD;
constexpr int NONE = 0;
// STORE rows let their hooks fill in the declared defaults when the options are set up. ACT suits
// hooks that write files, switch logs or resize and clear tables, work that declaring an option
// should not set off: Save and ClearHash are the plainest cases.
constexpr option_push_t STORE = OPTION_PUSH_DEFAULT;
constexpr option_push_t ACT = OPTION_PUSH_CHANGES;

// The largest "Hash" in MB: 32-bit builds cannot map much more than 1.5 GB in one piece.
constexpr const char *HASH_MAX = sizeof(void *) >= 8 ? "32768" : "1536";

// Every option, in the order of every listing and of the settings file.
constexpr option_decl_t DECLARATIONS[] = {
    {"Ponder", "check", "0", "0", "1", UCI, SearchSwitch<&S::Ponder>, STORE},
    {"Log", "check", "0", "0", "0", BOTH, ApplyLog, ACT},
    {"LogFile", "file", "0", "0", "qelchess.log", BOTH, ApplyLogFile, ACT},
    {"LogAppend", "check", "0", "0", "0", BOTH, ApplyLogAppend, ACT},
    {"SaveGames", "check", "0", "0", "0", BOTH, RecordSwitch<&R::save_games>, STORE},
    {"GameFile", "file", "0", "0", "qelchess.pgn", BOTH, RecordFile<&R::game_file>, STORE},
    {"PlayerLog", "check", "0", "0", "0", BOTH, RecordSwitch<&R::player_log>, STORE},
    {"PlayerLogFile", "file", "0", "0", "players.dat", BOTH, RecordFile<&R::player_file>, STORE},
    {"Hash", "spin", "3", HASH_MAX, "48", UCI, ApplyHash, ACT},
    {"Threads", "spin", "1", "128", "1", UCI, SearchNumber<&S::Threads>, STORE},
    {"OwnBook", "check", "0", "0", "1", BOTH, BookSwitch<&B::own>, STORE},
    {"BookRandom", "check", "0", "0", "1", BOTH, BookSwitch<&B::random>, STORE},
    {"BookFile", "file", "0", "0", "qelchess.bin", BOTH, ApplyBookFile, ACT},
    {"DumpTree", "check", "0", "0", "0", BOTH, ApplyDumpTree, ACT},
    {"DumpFile", "file", "0", "0", "dump.log", BOTH, ApplyDumpFile, ACT},
    {"RandomizeEval", "check", "0", "0", "0", BOTH, ApplyRandomizeEval, STORE},
    {"NullMovePruning", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseNull>, STORE},
    {"NullMoveVerification", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseNullVer>, STORE},
    {"FutilityPruning", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseFut>, STORE},
    {"LateMovePruning", "check", "0", "0", "1", BOTH, SearchSwitch<&S::LateMovePruning>, STORE},
    {"AspirationSearch", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseAspiration>, STORE},
    {"AspirationWindow", "spin", "0", "10000", "25", BOTH, SearchNumber<&S::AspirationWindow>, STORE},
    {"MateDistancePruning", "check", "0", "0", "0", BOTH, SearchSwitch<&S::UseMateDistancePruning>, STORE},
    {"IID", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseIID>, STORE},
    {"IIDDepth", "spin", "0", "100", "7", BOTH, SearchNumber<&S::IIDDepth>, STORE},
    {"IIDMargin", "spin", "0", "10000", "300", BOTH, SearchNumber<&S::IIDMargin>, STORE},
    {"SingularExtensions", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseSE>, STORE},
    {"SEDepth", "spin", "0", "100", " 7", BOTH, SearchNumber<&S::SEDepth>, STORE},
    {"LMR", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseLMR>, STORE},
    {"AggressiveLMR", "check", "0", "0", "1", BOTH, SearchSwitch<&S::AggressiveLMR>, STORE},
    {"Razoring", "check", "0", "0", "1", BOTH, SearchSwitch<&S::Razoring>, STORE},
    {"UseTT", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseTT>, STORE},
    {"UseMateScores", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseMateScores>, STORE},
    {"UseTTinPV", "check", "0", "0", "0", BOTH, SearchSwitch<&S::UseTTinPV>, STORE},
    {"UseMateScoresinPV", "check", "0", "0", "0", BOTH, SearchSwitch<&S::UseMateScoresinPV>, STORE},
    {"UseHistory", "check", "0", "0", "1", BOTH, SearchSwitch<&S::UseHistory>, STORE},
    {"ReserveMoves", "spin", "0", "20", "7", BOTH, SearchNumber<&S::ReserveMoves>, STORE},
    {"ProjectedMoves", "spin", "1", "300", "35", BOTH, SearchNumber<&S::ProjectedMoves>, STORE},
    {"SuddenDeathMoves", "spin", "1", "300", "45", BOTH, SearchNumber<&S::SuddenDeathMoves>, STORE},
    {"PonderCredit", "spin", "0", "100", "20", BOTH, SearchNumber<&S::PonderCredit>, STORE},
    {"FinalCutoff", "spin", "0", "100", "70", BOTH, SearchNumber<&S::FinalCutoff>, STORE},
    {"PanickTimeFactor", "spin", "1", "16", "4", BOTH, SearchNumber<&S::PanickTimeFactor>, STORE},
    // Read by "Save" when it is pushed.
    {"SaveSettingsFile", "file", "0", "0", "qelchess.ini", XBOARD, nullptr, STORE},
    {"BookBuilderDepth", "spin", "0", "1000", "1000", NONE, BookNumber<&B::builder_depth>, STORE},
    {"BookBuilderLegacyFilter", "check", "0", "0", "0", NONE, BookSwitch<&B::legacy_filter>, STORE},
    {"UseGaviotaTableBases", "check", "0", "0", "1", BOTH, ApplyUseGaviotaTableBases, STORE},
    {"GaviotaTbPath", "path", "0", "0", "gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4", UCI,
     ApplyGaviotaTbPath, ACT},
    {"GaviotaTbCache", "spin", "4", "1000", "16", BOTH, ApplyGaviotaTbCache, ACT},
    {"GaviotaCompressionScheme", "spin", "0", "4", "4", BOTH, ApplyGaviotaCompressionScheme, ACT},
#ifdef QEL_HAVE_FATHOM
    // Syzygy tablebases, only where the build has their probing library.
    {"SyzygyPath", "path", "0", "0", "<empty>", UCI, ApplySyzygyPath, ACT},
    {"SyzygyProbeDepth", "spin", "1", "100", "1", BOTH, ApplySyzygyProbeDepth, ACT},
    {"Syzygy50MoveRule", "check", "0", "0", "1", BOTH, ApplySyzygy50MoveRule, ACT},
    {"SyzygyProbeLimit", "spin", "0", "7", "7", BOTH, ApplySyzygyProbeLimit, ACT},
#endif
    {"UCI_Chess960", "check", "0", "0", "0", UCI, ApplyChess960, STORE},
    {"ClearHash", "button", "0", "0", "0", BOTH, ApplyClearHash, ACT},
    {"Save", "save", "0", "0", "0", XBOARD, ApplySave, ACT},
    {"T1", "spin", "-1000000", "1000000", "0", NONE, TuningValue<&pst_tuning_t::T1, &S::T1>, STORE},
    {"T2", "spin", "-1000000", "1000000", "0", NONE, TuningValue<&pst_tuning_t::T2, &S::T2>, STORE},
    {"T3", "spin", "-1000000", "1000000", "0", NONE, TuningValue<&pst_tuning_t::T3, &S::T3>, STORE},
    {"T4", "spin", "-1000000", "1000000", "0", NONE, TuningValue<&pst_tuning_t::T4, &S::T4>, STORE},
    {"T5", "spin", "-1000000", "1000000", "0", NONE, TuningValue<&pst_tuning_t::T5, &S::T5>, STORE},
    {"MultiPV", "spin", "1", "64", "1", BOTH, SearchNumber<&S::MultiPV>, STORE},
    {"Move Overhead", "spin", "0", "5000", "50", BOTH, SearchNumber<&S::MoveOverhead>, STORE},
    {"UCI_LimitStrength", "check", "0", "0", "0", BOTH, SearchSwitch<&S::LimitStrength>, STORE},
    {"UCI_Elo", "spin", "1000", "2400", "1500", BOTH, SearchNumber<&S::Elo>, STORE},
    {"UCI_AnalyseMode", "check", "0", "0", "0", BOTH, SearchSwitch<&S::AnalyseMode>, STORE},
    {"WeightsFile", "file", "0", "0", "", BOTH, ApplyWeightsFile, ACT},
    {"UCI_ShowWDL", "check", "0", "0", "0", UCI, SearchSwitch<&S::ShowWDL>, STORE},
};

}  // namespace

// The count is taken from the array itself, so it follows the rows that the Syzygy condition adds
// or leaves out. count must not be null.
const option_decl_t *ProgramOptionDeclarations(int *count) {
  *count = static_cast<int>(sizeof DECLARATIONS / sizeof DECLARATIONS[0]);
  // The array has static storage: the pointer stays valid for the whole run and the caller must
  // not free it.
  return DECLARATIONS;
}

void ProgramOptionsInit(option_list_t *option) {
  int count = 0;
  const option_decl_t *decls = ProgramOptionDeclarations(&count);
  OptionInit(option, decls, count);
}
