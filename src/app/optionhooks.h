#pragma once
// What the options do: the side effects of the options that configure another module,
// bound to the registry where the program is assembled. The registry itself knows
// nothing of the modules it configures.

#include "base/option.h"

// Binds every option's side effect and the refresh hooks that re-read the search switches,
// the evaluation weights and the piece-square tables after each change. Call it right after
// OptionInit.
void OptionHooksBind(option_list_t *option);
