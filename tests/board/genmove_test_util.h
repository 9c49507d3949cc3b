#pragma once
// Helpers for the generator, make/unmake and pin tests: a plain recursive
// perft, moves by coordinate text without the notation module, the WAC
// positions and random playouts from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board_tables.h"

namespace genmove_test {

// Coordinate text of a move word: from, to and a promotion letter.
inline std::string Coord(int move) {
  std::string s = std::string(algbr[MoveFrom(move)]) + algbr[MoveTo(move)];
  if (MovePromotion(move)) s += lnotation[MovePromotion(move)];
  return s;
}

inline std::vector<std::string> Coords(const movelist_t &list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.gencnt; i++) out.push_back(Coord(list.moves[i].move));
  return out;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The legal move with that coordinate text, or 0.
inline int LegalMove(const board_t &board, const std::string &coord) {
  movelist_t list;
  GenMoves(&board, &list);
  for (int i = 0; i < list.gencnt; i++)
    if (Coord(list.moves[i].move) == coord) return list.moves[i].move;
  return 0;
}

// Plays legal moves given as coordinates; fails the test at an illegal one.
inline void Play(board_t *board, const std::vector<std::string> &moves) {
  for (const std::string &m : moves) {
    const int move = LegalMove(*board, m);
    ASSERT_NE(move, 0) << "not legal: " << m;
    MoveMake(board, move);
  }
}

// Leaf count over GenMoves, the last ply counted in bulk.
inline uint64_t PerftLegal(board_t *board, int depth) {
  movelist_t list;
  GenMoves(board, &list);
  if (depth <= 1) return depth <= 0 ? 1 : static_cast<uint64_t>(list.gencnt);
  uint64_t count = 0;
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(board, &list.moves[i].move, &undo);
    count += PerftLegal(board, depth - 1);
    MoveUnMakeS(board, &undo);
  }
  return count;
}

// Leaf count making every pseudo-legal move (check evasions when in check)
// and rejecting those that leave the king attacked.
inline uint64_t PerftPseudo(board_t *board, int depth) {
  if (depth <= 0) return 1;
  movelist_t list;
  if (board->in_check)
    GenPseudoCheckEscapes(board, &list);
  else
    GenPseudoMoves(board, &list);
  uint64_t count = 0;
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(board, &list.moves[i].move, &undo);
    if (!board->xin_check) count += PerftPseudo(board, depth - 1);
    MoveUnMakeS(board, &undo);
  }
  return count;
}

// The first four fields of every WAC line with counters added.
inline std::vector<std::string> WacPositions() {
  std::vector<std::string> fens;
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = 0;
    int field = 0;
    for (; field < 4; field++) {
      at = line.find(' ', field == 0 ? 0 : at + 1);
      if (at == std::string::npos) break;
    }
    if (field < 4) continue;
    fens.push_back(line.substr(0, at) + " 0 1");
  }
  return fens;
}

// The WAC positions and the positions of short random games from each of them.
inline std::vector<board_t> WacAndPlayouts(int plies_per_game, unsigned seed = 12345) {
  std::vector<board_t> boards;
  std::mt19937 rng(seed);
  for (const std::string &fen : WacPositions()) {
    board_t board = BoardTestFen(fen.c_str());
    boards.push_back(board);
    for (int ply = 0; ply < plies_per_game; ply++) {
      movelist_t list;
      GenMoves(&board, &list);
      if (list.gencnt == 0) break;
      MoveMake(&board, list.moves[rng() % list.gencnt].move);
      boards.push_back(board);
    }
  }
  return boards;
}

}  // namespace genmove_test
