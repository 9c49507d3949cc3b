/*
 * Keeps the settings in a fixed array of named text values and owns a heap copy of each string.
 * OptionInit fills the array from the declarations through OptionInsert, then runs the hooks that
 * want their default. Later changes go through OptionChange, which stores the text, lets the
 * option's hook act on it and restores the old text if the hook refuses. Lookups go through
 * OptionFind; the getters and OptionApply exit on an unknown name, while the setters return 0.
 * Nothing here takes a lock.
 */
#include "base/option.h"

#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/util.h"

option_list_t Option;

namespace {

int IsTrue(const char *value) {
  return value != nullptr &&
         (my_string_case_equal(value, "true") || my_string_case_equal(value, "yes") || strcmp(value, "1") == 0);
}

// A check option stores only "true" or "false": "1" and any-case "true" are true.
const char *Normalise(const option_t *opt, const char *value) {
  // The result is either the caller's own pointer or a literal, so it has to be copied, as
  // OptionSet and OptionSetDefault do.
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
  // Zeroing also drops the hook, mode and var_nb, so nothing of the old option survives in the
  // slot.
  memset(opt, 0, sizeof *opt);
}

// fmt must hold exactly one %s, which receives the name, or an empty text for a null one.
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
  // Logged first, because OptionSet frees the refused text that opt->value still points to.
  // OptionSet only stores, so the hook does not run a second time.
  Log("Ignoring %s %s: keeping %s\n", opt->name, opt->value, previous);
  OptionSet(option, opt->name, previous);
}

}  // namespace

void OptionInit(option_list_t *option, const option_decl_t *decls, int count) {
  // The list must be zeroed or already filled, since the old count decides which slots are freed.
  for (int i = 0; i < option->option_nb; i++) FreeOption(&option->options[i]);
  option->option_nb = 0;
  option->iter = 0;
  for (int i = 0; i < count; i++) {
    const option_decl_t &d = decls[i];
    option_t opt{};
    // The casts only satisfy option_t's field types: OptionInsert copies the texts and never frees
    // or writes to the declaration's.
    opt.name = const_cast<char *>(d.name);
    opt.type = const_cast<char *>(d.type);
    opt.min = const_cast<char *>(d.min);
    opt.max = const_cast<char *>(d.max);
    opt.default_ = const_cast<char *>(d.default_);
    opt.value = const_cast<char *>(d.default_);
    opt.mode = d.mode;
    opt.apply = d.apply;
    OptionInsert(option, &opt);
  }
  // Every declared option is in; a hook may read the others.
  for (int i = 0; i < count; i++) {
    const option_decl_t &d = decls[i];
    if (d.apply != nullptr && d.push == OPTION_PUSH_DEFAULT) d.apply(option, OptionFind(option, d.name));
  }
}

// For a name already present this merges: null texts and a null hook leave the old ones in place,
// but the mode and the whole var list are replaced.
void OptionInsert(option_list_t *option, const option_t *new_option) {
  option_t *opt = OptionFind(option, new_option->name);
  if (opt == nullptr) {
    // With OPTION_MAX at 256, 255 options fit and adding another ends the program.
    if (option->option_nb >= OPTION_MAX - 1) {
      Output("tellusererror OptionInsert(): option list overflow\n");
      exit(1);
    }
    opt = &option->options[option->option_nb++];
    // my_string_set frees the old pointer, so a new slot must start with null ones.
    memset(opt, 0, sizeof *opt);
  }
  if (new_option->name) my_string_set(&opt->name, new_option->name);
  if (new_option->value) my_string_set(&opt->value, new_option->value);
  if (new_option->min) my_string_set(&opt->min, new_option->min);
  if (new_option->max) my_string_set(&opt->max, new_option->max);
  if (new_option->default_) my_string_set(&opt->default_, new_option->default_);
  if (new_option->type) my_string_set(&opt->type, new_option->type);
  int nb = new_option->var_nb;
  // Clamped to the array: -3 becomes 0 and 20 becomes 16.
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

// The pointer leads into the registry's array, so it stays usable across insertions, but
// OptionInit empties the slot behind it.
option_t *OptionFind(option_list_t *option, const char *name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < option->option_nb; i++) {
    if (my_string_case_equal(option->options[i].name, name)) return &option->options[i];
  }
  return nullptr;
}

// The text belongs to the registry and is freed by the next change to this option; copy it to keep
// it longer.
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
  // The new copy is made before the old text is freed, so value may be the option's own current
  // text.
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

// The position lives in the list itself, so two walks cannot overlap. After the last option it
// keeps returning null until OptionStartIter.
option_t *OptionNext(option_list_t *option) {
  if (option->iter < 0 || option->iter >= option->option_nb) return nullptr;
  return &option->options[option->iter++];
}

int OptionIsButtonType(const char *type) {
  return my_string_case_equal(type, "button") || my_string_case_equal(type, "save") ||
         my_string_case_equal(type, "reset");
}

void OptionApply(option_list_t *option, const char *name) {
  option_t *opt = FindOrDie(option, name, "tellusererror OptionApply(): unknown option \"%s\"\n");
  if (opt->apply != nullptr && !OptionIsButtonType(opt->type)) opt->apply(option, opt);
}

int OptionValueBool(const option_t *opt) { return IsTrue(opt->value); }

int OptionValueInt(const option_t *opt) { return StrToIntSat(opt->value); }

void OptionChange(option_list_t *option, const char *name, const char *value) {
  if (name == nullptr) return;
  if (value != nullptr)
    Log("Setting %s to %s\n", name, value);
  else
    Log("Pushing button %s\n", name);
  option_t *opt = OptionFind(option, name);
  char *previous = nullptr;
  if (value != nullptr && opt != nullptr) {
    // A separate copy is needed because OptionSet frees the stored text.
    my_string_set(&previous, opt->value);
    OptionSet(option, name, value);
  }
  // A value-less push only reaches the buttons; stored settings read their stored value.
  if (opt != nullptr && opt->apply != nullptr && (value != nullptr || OptionIsButtonType(opt->type))) {
    // The hook already sees the new value in opt. Take a check option at "true" that is sent "0":
    // "false" is stored, the hook reads 0 through OptionValueBool, and if it returns false, "true"
    // is put back. A button pushed without a value has no previous text, so a refusal restores
    // nothing.
    if (!opt->apply(option, opt) && previous != nullptr) Revert(option, opt, previous);
  }
  my_string_clear(&previous);
}

void qelchess_set_option(const char *name, const char *value) { OptionChange(&Option, name, value); }
