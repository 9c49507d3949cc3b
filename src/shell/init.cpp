#include "shell/init.h"

#include <cstdio>

// Ignores both arguments and returns 0, the success exit code.
int ProgramMain(int, char **) { return 0; }
