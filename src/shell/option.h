#pragma once
// The option registry: every tunable setting as a named text value.

constexpr int OPTION_MAX = 256;  // capacity; at most OPTION_MAX - 1 insertions succeed
constexpr int OPTION_VAR_MAX = 16;

// Export modes (bits of option_t::mode).
constexpr int OPTION_XBOARD = 1;
constexpr int OPTION_UCI = 2;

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
};

struct option_list_t {
  option_t options[OPTION_MAX];
  int option_nb;
  int iter;
};

extern option_list_t Option;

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

// Stores the value and applies the option's side effect; a null value pushes a button.
void qelchess_set_option(const char *name, const char *value);
