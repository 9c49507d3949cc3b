#pragma once

// Runs the whole program: command line, start-up, front-end loop. Returns the exit code.
int ProgramMain(int argc, char **argv);
