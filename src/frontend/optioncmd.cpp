/*
 * Cuts an option line into a name and an optional value, looks the name up in Option, and sets it
 * only when having a value or not fits the option's type.
 */
#include "frontend/optioncmd.h"

#include <cstring>
#include <string>

#include "base/log.h"
#include "base/option.h"

void OptionApplyLine(const char *line) {
  const char *blank = strchr(line, ' ');
  if (blank == nullptr) {
    Output("Error (incorrect syntax):%s\n", Printable(line).c_str());
    return;
  }
  const char *start = blank;
  while (*start == ' ') start++;
  // The first '=' splits, so a value may hold more of them: "option A = b=c" gives name "A" and
  // value "b=c".
  const char *equals = strchr(start, '=');
  std::string name;
  // Stays null when there is no '='; "NAME=" gives an empty string, which still counts as a value.
  const char *value = nullptr;
  if (equals) {
    // Blanks around the '=' belong to neither name nor value.
    const char *end = equals;
    while (end > start && end[-1] == ' ') end--;
    name.assign(start, static_cast<size_t>(end - start));
    value = equals + 1;
    while (*value == ' ') value++;
  } else {
    name = start;
  }
  const option_t *opt = OptionFind(&Option, name.c_str());
  if (opt == nullptr) {
    Output("Error (unknown option): %s\n", Printable(name).c_str());
  } else if (OptionIsButtonType(opt->type)) {
    if (value)
      Output("Error (option is button): %s\n", Printable(name).c_str());
    else  // a button is pushed with a placeholder value
      qelchess_set_option(name.c_str(), "<empty>");
  } else if (value) {
    qelchess_set_option(name.c_str(), value);
  } else {
    Output("Error (not a button): %s\n", Printable(name).c_str());
  }
}
