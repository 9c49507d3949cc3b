#pragma once
// A registry of the built-in defaults that belongs to the tests, not to the
// program: what a test hands to the readers of options (SearchInit) when it
// wants the switches a fresh start-up would give.
#include "base/option.h"

// Refilled on every call, so that no test sees another's changes.
inline option_list_t *DefaultOptions() {
  static option_list_t options;
  OptionInit(&options);
  return &options;
}
