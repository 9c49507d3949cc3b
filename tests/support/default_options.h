#pragma once
// The search settings a fresh start-up gives: what a test hands to SearchInit when it
// wants the default switches. Declaring the options writes their defaults into every
// module's settings record, so no test sees another's changes.
#include "app/options.h"
#include "search/switches.h"

inline const search_options_t *DefaultSearchOptions() {
  static option_list_t options;
  ProgramOptionsInit(&options);
  return &SearchOptions;
}
