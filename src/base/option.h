#pragma once
// The option registry: every tunable setting as a named text value.

constexpr int OPTION_MAX = 256;  // capacity; at most OPTION_MAX - 1 insertions succeed
constexpr int OPTION_VAR_MAX = 16;

// Export modes (bits of option_t::mode).
constexpr int OPTION_XBOARD = 1;
constexpr int OPTION_UCI = 2;

struct option_t;
struct option_list_t;

// What a change of one option does beyond storing it: hands the stored value (for a
// button, the push) to the module the option configures. False when the value cannot be
// applied; the registry then puts the previous value back.
using option_apply_t = bool (*)(option_list_t *option, const option_t *opt);

// When an option's hook runs besides its changes.
enum option_push_t {
  // The hook only stores the value in its user's settings: it also runs on the default
  // when the option is declared, so that the settings start from the declared default.
  OPTION_PUSH_DEFAULT,
  // The hook acts on a module that start-up sets up in its own place (a log, a table, a
  // file): it runs on changes only, and start-up calls OptionApply where the module is ready.
  OPTION_PUSH_CHANGES,
};

// One option as the program declares it: how it is listed, and what a change does.
struct option_decl_t {
  const char *name;
  const char *type;  // "check", "spin", "file", "path", "button", "save", ...
  const char *min;
  const char *max;
  const char *default_;
  int mode;              // OPTION_XBOARD | OPTION_UCI: the dialects that list it
  option_apply_t apply;  // null for a value that only another option's hook reads
  option_push_t push;
};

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
  option_apply_t apply;  // from the declaration, or null
};

struct option_list_t {
  option_t options[OPTION_MAX];
  int option_nb;
  int iter;
};

extern option_list_t Option;

// Empties the registry and fills it from the declarations, in their order (the order of
// every listing and of the settings file), each value a copy of its default; then runs the
// hooks of the OPTION_PUSH_DEFAULT declarations on their defaults.
void OptionInit(option_list_t *option, const option_decl_t *decls, int count);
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

// Runs the option's hook on its stored value, as a change to it would (a button is not
// pushed); an unknown name is a programming error (exit code 1). Start-up uses it to set a
// module up from its option once the module is ready.
void OptionApply(option_list_t *option, const char *name);

// The stored value of one option read as OptionGetBool and OptionGetInt read it: what a
// hook hands to its user.
int OptionValueBool(const option_t *opt);
int OptionValueInt(const option_t *opt);

// Stores the value (unknown names store nothing) and runs the option's hook, the one way a
// value reaches its user; a null value pushes a button. A setting pushed without a value keeps
// its value and has no side effect.
void OptionChange(option_list_t *option, const char *name, const char *value);
// OptionChange on the program's registry: what every front end uses.
void qelchess_set_option(const char *name, const char *value);
