#pragma once
// The xboard/console play loop.

// Reads and executes commands until QUIT is set.
void MainLoop(void);
