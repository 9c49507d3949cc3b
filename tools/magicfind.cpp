// Developer tool: prints new magic multipliers or the relevant-occupancy masks
// as source text, ready to paste into src/board/magic.cpp.
//
//   magicfind masks   the BMask and RMask tables
//   magicfind 64      multipliers for the 64-bit index form
//   magicfind 32      multipliers for the 32-bit index form
//   magicfind         multipliers for this build's form
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/bitboard.h"
#include "board/magic.h"

int main(int argc, char **argv) {
  srand(static_cast<unsigned>(time(nullptr)));
  BitBoardInit();
  if (argc < 2) {
    MagicFind();
  } else if (strcmp(argv[1], "masks") == 0) {
    MagicMakeMasks();
  } else if (strcmp(argv[1], "64") == 0) {
    MagicFindForm(MAGIC_FORM64);
  } else if (strcmp(argv[1], "32") == 0) {
    MagicFindForm(MAGIC_FORM32);
  } else {
    fprintf(stderr, "usage: %s [masks|64|32]\n", argv[0]);
    return 2;
  }
  return 0;
}
