#pragma once
// Helpers for the move-text, move-list and perft tests: positions by FEN, the
// WAC suite's positions, moves by coordinate text, and captured standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board_tables.h"

inline constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The first four fields of every line of the WAC suite, as FEN with counters.
inline std::vector<std::string> WacFens() {
  std::vector<std::string> fens;
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; field++) at = line.find(' ', at + 1);
    if (at == std::string::npos) continue;
    fens.push_back(line.substr(0, at) + " 0 1");
  }
  return fens;
}

// The legal move written as coordinates (e2e4, e7e8q), or 0.
inline int MoveByLan(const board_t &board, const std::string &lan) {
  movelist_t legal;
  GenMoves(&board, &legal);
  for (int i = 0; i < legal.gencnt; i++) {
    char text[LAN_SIZE];
    MoveToLAN(nullptr, legal.moves[i].move, text);
    if (lan == text) return legal.moves[i].move;
  }
  return 0;
}

inline std::string San(const board_t &board, int move) {
  char text[SAN_SIZE];
  MoveToSAN(&board, move, text);
  return text;
}

inline std::string Lan(const board_t *board, int move) {
  char text[LAN_SIZE];
  MoveToLAN(board, move, text);
  return text;
}

// Plays coordinate moves on the board; fails the test at an illegal one.
inline void PlayLan(board_t *board, const std::vector<std::string> &moves) {
  for (const std::string &lan : moves) {
    const int move = MoveByLan(*board, lan);
    ASSERT_NE(move, 0) << "illegal: " << lan;
    MoveMake(board, move);
  }
}
