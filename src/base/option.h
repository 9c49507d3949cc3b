#pragma once
// The option registry: every tunable setting as a named text value.

constexpr int OPTION_MAX = 256;  // capacity; at most OPTION_MAX - 1 insertions succeed
constexpr int OPTION_VAR_MAX = 16;

// Export modes (bits of option_t::mode).
constexpr int OPTION_XBOARD = 1;
constexpr int OPTION_UCI = 2;

struct option_t;
struct option_list_t;

// What a change of one option does beyond storing it: applies the stored value (for a
// button, the push) to the module the option configures. False when the value cannot be
// applied; the registry then puts the previous value back.
using option_apply_t = bool (*)(option_list_t *option, const option_t *opt);
// Run after every change, whatever option it was: re-reads settings from the registry.
using option_refresh_t = void (*)(option_list_t *option);

constexpr int OPTION_REFRESH_MAX = 8;

struct option_t {
  char *name;  // looked up ignoring case
  char *type;  // "check", "spin", "file", "path", "button", "save", ...
  char *min;
  char *max;
  char *default_;
  char *value;
  int var_nb;
  char *var[OPTION_VAR_MAX];
  int mode;
  option_apply_t apply;  // side effect bound by OptionBind, or null
};

struct option_list_t {
  option_t options[OPTION_MAX];
  int option_nb;
  int iter;
  option_refresh_t refresh[OPTION_REFRESH_MAX];  // in the order added
  int refresh_nb;
};

extern option_list_t Option;

// Empties the registry (side effects and refresh hooks too) and fills it from the
// built-in table, each value a copy of its default.
void OptionInit(option_list_t *option);
// Adds or updates an option; exits with code 1 when the registry is full.
void OptionInsert(option_list_t *option, const option_t *new_option);
option_t *OptionFind(option_list_t *option, const char *name);
// The current value; an unknown name is a programming error (exit code 1).
const char *OptionGet(option_list_t *option, const char *name);
const char *OptionGetString(option_list_t *option, const char *name);
const char *OptionGetDefault(option_list_t *option, const char *name);
// The value as a decimal integer (saturating), or a floating value.
int OptionGetInt(option_list_t *option, const char *name);
double OptionGetDouble(option_list_t *option, const char *name);
// "true"/"yes" in any case, or exactly "1".
int OptionGetBool(option_list_t *option, const char *name);
// Stores a copy of value (check options normalised to "true"/"false"); 0 for an unknown name.
int OptionSet(option_list_t *option, const char *name, const char *value);
int OptionSetDefault(option_list_t *option, const char *name, const char *value);
void OptionStartIter(option_list_t *option);
option_t *OptionNext(option_list_t *option);

// True when an option of this type is a push button rather than a stored setting.
int OptionIsButtonType(const char *type);

// Gives an option its side effect; an unknown name is a programming error (exit code 1).
void OptionBind(option_list_t *option, const char *name, option_apply_t apply);
// Adds a hook that runs after every OptionChange; exits with code 1 when they are full.
void OptionAddRefresh(option_list_t *option, option_refresh_t refresh);

// Stores the value (unknown names store nothing), applies the option's side effect and runs
// every refresh hook; a null value pushes a button. A setting pushed without a value keeps
// its value and has no side effect.
void OptionChange(option_list_t *option, const char *name, const char *value);
// OptionChange on the program's registry: what every front end uses.
void qelchess_set_option(const char *name, const char *value);
