#include "base/option.h"

#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/util.h"

option_list_t Option;

namespace {

struct default_option_t {
  const char *name;
  const char *type;
  const char *min;
  const char *max;
  const char *default_;
  int mode;
};

constexpr int BOTH = OPTION_XBOARD | OPTION_UCI;
constexpr int UCI = OPTION_UCI;
constexpr int XBOARD = OPTION_XBOARD;
constexpr int NONE = 0;

// The largest "Hash" in MB: 32-bit builds cannot map much more than 1.5 GB in one piece.
constexpr const char *HASH_MAX = sizeof(void *) >= 8 ? "32768" : "1536";

// The built-in options in registry order: the order of export, saving and iteration.
constexpr default_option_t DefaultOptions[] = {
    {"Ponder", "check", "0", "0", "1", UCI},
    {"Log", "check", "0", "0", "0", BOTH},
    {"LogFile", "file", "0", "0", "qelchess.log", BOTH},
    {"LogAppend", "check", "0", "0", "0", BOTH},
    {"SaveGames", "check", "0", "0", "0", BOTH},
    {"GameFile", "file", "0", "0", "qelchess.pgn", BOTH},
    {"PlayerLog", "check", "0", "0", "0", BOTH},
    {"PlayerLogFile", "file", "0", "0", "players.dat", BOTH},
    {"Hash", "spin", "3", HASH_MAX, "48", UCI},
    {"Threads", "spin", "1", "128", "1", UCI},
    {"OwnBook", "check", "0", "0", "1", BOTH},
    {"BookRandom", "check", "0", "0", "1", BOTH},
    {"BookFile", "file", "0", "0", "qelchess.bin", BOTH},
    {"DumpTree", "check", "0", "0", "0", BOTH},
    {"DumpFile", "file", "0", "0", "dump.log", BOTH},
    {"RandomizeEval", "check", "0", "0", "0", BOTH},
    {"NullMovePruning", "check", "0", "0", "1", BOTH},
    {"NullMoveVerification", "check", "0", "0", "1", BOTH},
    {"FutilityPruning", "check", "0", "0", "1", BOTH},
    {"LateMovePruning", "check", "0", "0", "1", BOTH},
    {"AspirationSearch", "check", "0", "0", "1", BOTH},
    {"AspirationWindow", "spin", "0", "10000", "25", BOTH},
    {"MateDistancePruning", "check", "0", "0", "0", BOTH},
    {"IID", "check", "0", "0", "1", BOTH},
    {"IIDDepth", "spin", "0", "100", "7", BOTH},
    {"IIDMargin", "spin", "0", "10000", "300", BOTH},
    {"SingularExtensions", "check", "0", "0", "1", BOTH},
    {"SEDepth", "spin", "0", "100", " 7", BOTH},
    {"LMR", "check", "0", "0", "1", BOTH},
    {"AggressiveLMR", "check", "0", "0", "1", BOTH},
    {"Razoring", "check", "0", "0", "1", BOTH},
    {"UseTT", "check", "0", "0", "1", BOTH},
    {"UseMateScores", "check", "0", "0", "1", BOTH},
    {"UseTTinPV", "check", "0", "0", "0", BOTH},
    {"UseMateScoresinPV", "check", "0", "0", "0", BOTH},
    {"UseHistory", "check", "0", "0", "1", BOTH},
    {"ReserveMoves", "spin", "0", "20", "7", BOTH},
    {"ProjectedMoves", "spin", "1", "300", "35", BOTH},
    {"SuddenDeathMoves", "spin", "1", "300", "45", BOTH},
    {"PonderCredit", "spin", "0", "100", "20", BOTH},
    {"FinalCutoff", "spin", "0", "100", "70", BOTH},
    {"PanickTimeFactor", "spin", "1", "16", "4", BOTH},
    {"SaveSettingsFile", "file", "0", "0", "qelchess.ini", XBOARD},
    {"BookBuilderDepth", "spin", "0", "1000", "1000", NONE},
    {"BookBuilderLegacyFilter", "check", "0", "0", "0", NONE},
    {"UseGaviotaTableBases", "check", "0", "0", "1", BOTH},
    {"GaviotaTbPath", "path", "0", "0", "gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4", UCI},
    {"GaviotaTbCache", "spin", "4", "1000", "16", BOTH},
    {"GaviotaCompressionScheme", "spin", "0", "4", "4", BOTH},
#ifdef QEL_HAVE_FATHOM
    // Syzygy tablebases, only where the build has their probing library.
    {"SyzygyPath", "path", "0", "0", "<empty>", UCI},
    {"SyzygyProbeDepth", "spin", "1", "100", "1", BOTH},
    {"Syzygy50MoveRule", "check", "0", "0", "1", BOTH},
    {"SyzygyProbeLimit", "spin", "0", "7", "7", BOTH},
#endif
    {"UCI_Chess960", "check", "0", "0", "0", UCI},
    {"ClearHash", "button", "0", "0", "0", BOTH},
    {"Save", "save", "0", "0", "0", XBOARD},
    {"T1", "spin", "-1000000", "1000000", "0", NONE},
    {"T2", "spin", "-1000000", "1000000", "0", NONE},
    {"T3", "spin", "-1000000", "1000000", "0", NONE},
    {"T4", "spin", "-1000000", "1000000", "0", NONE},
    {"T5", "spin", "-1000000", "1000000", "0", NONE},
    {"MultiPV", "spin", "1", "64", "1", BOTH},
    {"Move Overhead", "spin", "0", "5000", "50", BOTH},
    {"UCI_LimitStrength", "check", "0", "0", "0", BOTH},
    {"UCI_Elo", "spin", "1000", "2400", "1500", BOTH},
    {"UCI_AnalyseMode", "check", "0", "0", "0", BOTH},
    {"WeightsFile", "file", "0", "0", "", BOTH},
    {"UCI_ShowWDL", "check", "0", "0", "0", UCI},
};

int IsTrue(const char *value) {
  return value != nullptr &&
         (my_string_case_equal(value, "true") || my_string_case_equal(value, "yes") || strcmp(value, "1") == 0);
}

// A check option stores only "true" or "false": "1" and any-case "true" are true.
const char *Normalise(const option_t *opt, const char *value) {
  if (!my_string_case_equal(opt->type, "check")) return value;
  return (strcmp(value, "1") == 0 || my_string_case_equal(value, "true")) ? "true" : "false";
}

void FreeOption(option_t *opt) {
  my_string_clear(&opt->name);
  my_string_clear(&opt->type);
  my_string_clear(&opt->min);
  my_string_clear(&opt->max);
  my_string_clear(&opt->default_);
  my_string_clear(&opt->value);
  for (auto &v : opt->var) my_string_clear(&v);
  memset(opt, 0, sizeof *opt);
}

option_t *FindOrDie(option_list_t *option, const char *name, const char *fmt) {
  option_t *opt = OptionFind(option, name);
  if (opt == nullptr) {
    Output(fmt, name ? name : "");
    exit(1);
  }
  return opt;
}

// Puts back the value an option had before a change that could not be applied, so that
// the registry keeps showing what is in effect.
void Revert(option_list_t *option, const option_t *opt, const char *previous) {
  Log("Ignoring %s %s: keeping %s\n", opt->name, opt->value, previous);
  OptionSet(option, opt->name, previous);
}

}  // namespace

void OptionInit(option_list_t *option) {
  for (int i = 0; i < option->option_nb; i++) FreeOption(&option->options[i]);
  option->option_nb = 0;
  option->iter = 0;
  option->refresh_nb = 0;
  for (const auto &d : DefaultOptions) {
    option_t opt{};
    opt.name = const_cast<char *>(d.name);
    opt.type = const_cast<char *>(d.type);
    opt.min = const_cast<char *>(d.min);
    opt.max = const_cast<char *>(d.max);
    opt.default_ = const_cast<char *>(d.default_);
    opt.mode = d.mode;
    OptionInsert(option, &opt);
  }
  for (int i = 0; i < option->option_nb; i++) {
    option_t *opt = &option->options[i];
    my_string_set(&opt->value, opt->default_);
  }
}

void OptionInsert(option_list_t *option, const option_t *new_option) {
  option_t *opt = OptionFind(option, new_option->name);
  if (opt == nullptr) {
    if (option->option_nb >= OPTION_MAX - 1) {
      Output("tellusererror OptionInsert(): option list overflow\n");
      exit(1);
    }
    opt = &option->options[option->option_nb++];
    memset(opt, 0, sizeof *opt);
  }
  if (new_option->name) my_string_set(&opt->name, new_option->name);
  if (new_option->value) my_string_set(&opt->value, new_option->value);
  if (new_option->min) my_string_set(&opt->min, new_option->min);
  if (new_option->max) my_string_set(&opt->max, new_option->max);
  if (new_option->default_) my_string_set(&opt->default_, new_option->default_);
  if (new_option->type) my_string_set(&opt->type, new_option->type);
  int nb = new_option->var_nb;
  if (nb < 0) nb = 0;
  if (nb > OPTION_VAR_MAX) nb = OPTION_VAR_MAX;
  for (int i = 0; i < OPTION_VAR_MAX; i++) {
    if (i < nb && new_option->var[i])
      my_string_set(&opt->var[i], new_option->var[i]);
    else
      my_string_clear(&opt->var[i]);
  }
  opt->var_nb = nb;
  opt->mode = new_option->mode;
  if (new_option->apply) opt->apply = new_option->apply;
}

option_t *OptionFind(option_list_t *option, const char *name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < option->option_nb; i++) {
    if (my_string_case_equal(option->options[i].name, name)) return &option->options[i];
  }
  return nullptr;
}

const char *OptionGet(option_list_t *option, const char *name) {
  return FindOrDie(option, name, "tellusererror OptionGet(): unknown option \"%s\"\n")->value;
}

const char *OptionGetString(option_list_t *option, const char *name) { return OptionGet(option, name); }

const char *OptionGetDefault(option_list_t *option, const char *name) {
  return FindOrDie(option, name, "tellusererror OptionGetDefault(): unknown option \"%s\"")->default_;
}

int OptionGetInt(option_list_t *option, const char *name) { return StrToIntSat(OptionGet(option, name)); }

double OptionGetDouble(option_list_t *option, const char *name) {
  const char *value = OptionGet(option, name);
  return value ? strtod(value, nullptr) : 0.0;
}

int OptionGetBool(option_list_t *option, const char *name) { return IsTrue(OptionGet(option, name)); }

int OptionSet(option_list_t *option, const char *name, const char *value) {
  option_t *opt = OptionFind(option, name);
  if (opt == nullptr || value == nullptr) return 0;
  my_string_set(&opt->value, Normalise(opt, value));
  return 1;
}

int OptionSetDefault(option_list_t *option, const char *name, const char *value) {
  option_t *opt = OptionFind(option, name);
  if (opt == nullptr || value == nullptr) return 0;
  my_string_set(&opt->default_, Normalise(opt, value));
  return 1;
}

void OptionStartIter(option_list_t *option) { option->iter = 0; }

option_t *OptionNext(option_list_t *option) {
  if (option->iter < 0 || option->iter >= option->option_nb) return nullptr;
  return &option->options[option->iter++];
}

int OptionIsButtonType(const char *type) {
  return my_string_case_equal(type, "button") || my_string_case_equal(type, "save") ||
         my_string_case_equal(type, "reset");
}

void OptionBind(option_list_t *option, const char *name, option_apply_t apply) {
  FindOrDie(option, name, "tellusererror OptionBind(): unknown option \"%s\"\n")->apply = apply;
}

void OptionAddRefresh(option_list_t *option, option_refresh_t refresh) {
  if (option->refresh_nb >= OPTION_REFRESH_MAX) {
    Output("tellusererror OptionAddRefresh(): too many refresh hooks\n");
    exit(1);
  }
  option->refresh[option->refresh_nb++] = refresh;
}

void OptionChange(option_list_t *option, const char *name, const char *value) {
  if (name == nullptr) return;
  if (value != nullptr)
    Log("Setting %s to %s\n", name, value);
  else
    Log("Pushing button %s\n", name);
  option_t *opt = OptionFind(option, name);
  char *previous = nullptr;
  if (value != nullptr && opt != nullptr) {
    my_string_set(&previous, opt->value);
    OptionSet(option, name, value);
  }
  // A value-less push only reaches the buttons; stored settings read their stored value.
  if (opt != nullptr && opt->apply != nullptr && (value != nullptr || OptionIsButtonType(opt->type))) {
    if (!opt->apply(option, opt) && previous != nullptr) Revert(option, opt, previous);
  }
  my_string_clear(&previous);
  for (int i = 0; i < option->refresh_nb; i++) option->refresh[i](option);
}

void qelchess_set_option(const char *name, const char *value) { OptionChange(&Option, name, value); }
