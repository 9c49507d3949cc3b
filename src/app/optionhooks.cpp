#include "app/optionhooks.h"

#include <cstdint>

#include "book/book.h"
#include "eval/eval.h"
#include "board/pst.h"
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
  if (mb < 0 || static_cast<uint64_t>(mb) > SIZE_MAX / 1048576u) return 0;
  return static_cast<size_t>(mb) * 1048576u;
}

bool ApplyBookFile(option_list_t *, const option_t *opt) {
  BookSetFile(&Book, opt->value);
  return true;
}

bool ApplyLog(option_list_t *option, const option_t *opt) {
  LogSetState(&LogDefault, OptionGetBool(option, opt->name));
  return true;
}

bool ApplyLogFile(option_list_t *, const option_t *opt) {
  LogSetFile(&LogDefault, opt->value);
  return true;
}

// Reopening only matters when the mode changes; a repeated setting keeps the file.
bool ApplyLogAppend(option_list_t *option, const option_t *opt) {
  int append = OptionGetBool(option, opt->name);
  if (append != LogDefault.append) LogSetAppend(&LogDefault, append);
  return true;
}

bool ApplyDumpTree(option_list_t *option, const option_t *opt) {
  LogSetState(&LogDump, OptionGetBool(option, opt->name));
  return true;
}

bool ApplyDumpFile(option_list_t *, const option_t *opt) {
  LogSetFile(&LogDump, opt->value);
  return true;
}

bool ApplyClearHash(option_list_t *, const option_t *) {
  Log("Clearing transposition table\n");
  TTableZero(&TTable);
  PTableZero(&PTable);
  return true;
}

// A table that cannot be had keeps the old one; the option says so too.
bool ApplyHash(option_list_t *, const option_t *opt) {
  int64_t mb = StrToInt64Sat(opt->value);
  if (mb <= 0 || MegabytesToBytes(mb) == 0) return false;
  return TTableSetSizeMb(&TTable, static_cast<unsigned>(mb > 0xFFFFFFFF ? 0xFFFFFFFF : mb)) != 0;
}

bool ApplyGaviotaTbPath(option_list_t *, const option_t *opt) {
  GTBSetPath(&GTB, opt->value);
  GTBSync(&GTB);
  return true;
}

bool ApplyGaviotaTbCache(option_list_t *, const option_t *opt) {
  int64_t mb = StrToInt64Sat(opt->value);
  if (mb < 0 || (mb > 0 && MegabytesToBytes(mb) == 0)) return false;
  GTBSetCacheSize(&GTB, GTBCacheBytes(mb));
  GTBSync(&GTB);
  return true;
}

bool ApplyGaviotaCompressionScheme(option_list_t *, const option_t *opt) {
  int64_t scheme = StrToInt64Sat(opt->value);
  if (scheme < 0 || scheme > 4) return false;
  GTBSetScheme(&GTB, static_cast<int>(scheme));
  GTBSync(&GTB);
  return true;
}

// Empty: the built-in weights. Otherwise the file (a relative name not found from the
// current directory is looked up in the data directory, like the book) must read
// whole, or the weights in force stay. Everything computed from the old weights goes.
bool ApplyWeightsFile(option_list_t *, const option_t *opt) {
  const char *name = opt->value ? opt->value : "";
  static weights_t loaded;  // large: not on the stack of a command handler
  if (name[0] != '\0') {
    std::string error;
    if (!WeightsLoad(DataFile(name).c_str(), &loaded, &error)) {
      OutputUser("Error: %s\n", error.c_str());
      return false;
    }
  }
  WeightsInstall(name[0] != '\0' ? &loaded : nullptr);
  ETableZero(&ETable);
  PTableZero(&PTable);
  SmpZeroPawnTables();
  Log("Weights from %s\n", name[0] != '\0' ? name : "the built-in defaults");
  return true;
}

bool ApplySyzygyPath(option_list_t *, const option_t *opt) {
  SyzygySetPath(&Syzygy, opt->value);
  return true;
}

// A spin value outside its range keeps the current setting.
bool SpinInRange(const option_t *opt, int64_t low, int64_t high, int *out) {
  int64_t v = 0;
  if (!StrToInt64Exact(opt->value, &v) || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ApplySyzygyProbeDepth(option_list_t *, const option_t *opt) {
  return SpinInRange(opt, 1, 100, &Syzygy.probe_depth);
}

bool ApplySyzygyProbeLimit(option_list_t *, const option_t *opt) {
  return SpinInRange(opt, 0, SYZYGY_MAX_PIECES, &Syzygy.probe_limit);
}

bool ApplySyzygy50MoveRule(option_list_t *option, const option_t *opt) {
  Syzygy.rule50 = OptionGetBool(option, opt->name);
  return true;
}

bool ApplySave(option_list_t *option, const option_t *) {
  static ini_t ini;  // 256 entries: too large for the stack of a command handler
  const char *file = OptionGet(option, "SaveSettingsFile");
  IniInit(&ini);
  IniFromOption(&ini, option);
  OutputConsole("Dumped config file to %s...\n", Printable(file).c_str());
  // The engine reads a settings file only when -c names it: say so, or the
  // saved settings seem lost at the next start.
  if (IniSave(&ini, file, Protocol.protocol == 0 ? "info string " : "tellusererror ")) {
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

struct binding_t {
  const char *name;
  option_apply_t apply;
};

// One row per option with a side effect; options without one are read where they are used.
constexpr binding_t Bindings[] = {
    {"BookFile", ApplyBookFile},
    {"Log", ApplyLog},
    {"LogFile", ApplyLogFile},
    {"LogAppend", ApplyLogAppend},
    {"DumpTree", ApplyDumpTree},
    {"DumpFile", ApplyDumpFile},
    {"ClearHash", ApplyClearHash},
    {"Hash", ApplyHash},
    {"GaviotaTbPath", ApplyGaviotaTbPath},
    {"GaviotaTbCache", ApplyGaviotaTbCache},
    {"GaviotaCompressionScheme", ApplyGaviotaCompressionScheme},
    {"Save", ApplySave},
    {"WeightsFile", ApplyWeightsFile},
};

// The Syzygy options exist only where the build has the library.
constexpr binding_t SyzygyBindings[] = {
    {"SyzygyPath", ApplySyzygyPath},
    {"SyzygyProbeDepth", ApplySyzygyProbeDepth},
    {"Syzygy50MoveRule", ApplySyzygy50MoveRule},
    {"SyzygyProbeLimit", ApplySyzygyProbeLimit},
};

}  // namespace

void OptionHooksBind(option_list_t *option) {
  for (const auto &b : Bindings) OptionBind(option, b.name, b.apply);
  if (SyzygyAvailable())
    for (const auto &b : SyzygyBindings) OptionBind(option, b.name, b.apply);
  // Any change may touch the search switches, the weights or the piece-square tables.
  OptionAddRefresh(option, SearchInit);
  OptionAddRefresh(option, EvalInit);
  OptionAddRefresh(option, PSTInit);
}
