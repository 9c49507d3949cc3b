#pragma once
// Fills the global tables a position needs (bitboards, magics, keys, weights,
// piece-square and material tables), once per test process.
#include <regex>
#include <string>

#include "../support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/hash.h"
#include "board/magic.h"
#include "board/position.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/pst.h"
#include "base/log.h"
#include "record/protocol.h"

inline void BoardTestTables() { EngineTablesInit(); }

// Sets up a position that must parse.
inline board_t BoardTestFen(const char *fen, int frc = 0) {
  BoardTestTables();
  board_t board;
  if (BoardFromFen(&board, fen, frc) != FEN_SUCCESS) ADD_FAILURE() << "FEN rejected: " << fen;
  return board;
}

inline std::string BoardTestToFen(const board_t &board) {
  char fen[FEN_SIZE];
  BoardToFen(&board, fen, sizeof(fen));
  return fen;
}
