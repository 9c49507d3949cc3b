#pragma once
// Set-up shared by the book fuzz targets: the engine tables, the positions
// whose keys the fuzzed records are given, and a scratch file for the bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/engine_tables.h"
#include "board/board.h"
#include "board/position.h"

// Fills boards[0..count-1] from fens under standard rules and boards[count]
// from fens[1] (a castling position) under Fischer Random rules.
inline void BookFuzzBoards(board_t *boards, const char *const *fens, int count) {
  EngineTablesInit();
  for (int i = 0; i < count; i++)
    if (BoardFromFen(&boards[i], fens[i], 0) != FEN_SUCCESS) std::abort();
  if (BoardFromFen(&boards[count], fens[1], 1) != FEN_SUCCESS) std::abort();
}

// A new empty file named after the template (which ends in XXXXXX).
inline std::string BookFuzzTempFile(const char *pattern) {
  std::string name = pattern;
  const int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  close(fd);
  return name;
}

inline void BookFuzzWriteFile(const std::string &name, const std::string &bytes) {
  FILE *f = fopen(name.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  fclose(f);
}
