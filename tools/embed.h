#pragma once
// Shared by the build-time table generators: writes the part of a C++ source that
// places a range of a generated binary file into the engine under a global name, with
// the assembler's .incbin (no multi-megabyte initialiser for the compiler to parse).
#include <cstdio>

// One object `symbol` of `size` bytes read from `bin` at `offset`, in `section`
// (".data" for a table the program may write, ".rodata" for a constant one).
inline void WriteEmbed(FILE *cpp, const char *section, const char *symbol, const char *bin, size_t offset,
                       size_t size) {
  fprintf(cpp,
          "__asm__(\".pushsection %s\\n.balign 64\\n\"\n"
          "        \".globl %s\\n.type %s, @object\\n.size %s, %zu\\n\"\n"
          "        \"%s:\\n.incbin \\\"%s\\\", %zu, %zu\\n.popsection\\n\");\n",
          section, symbol, symbol, symbol, size, symbol, bin, offset, size);
}
