// qelchess: the program entry point. Everything else lives in the engine library.
#include "app/init.h"

int main(int argc, char **argv) { return ProgramMain(argc, argv); }
