#pragma once
// The program's options: every option declared once, beside the hook that hands its value
// to the module it configures. The registry (base/option) knows nothing of those modules;
// this table, at the top of the program, knows them all.

#include "base/option.h"

// Empties the registry and declares every option in listing order, with its hook; the
// settings records of the modules (search, book, records, tablebases, evaluation) take the
// declared defaults. The logs, the tables and the files are set up by start-up.
void ProgramOptionsInit(option_list_t *option);

// The declarations in listing order, and their number.
const option_decl_t *ProgramOptionDeclarations(int *count);
