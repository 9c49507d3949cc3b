#pragma once
// Squares, files and ranks, and their names.
#include "board/piece.h"

// Squares a1 = 0, b1 = 1, ... h1 = 7, a2 = 8, ... h8 = 63: file = sq & 7, rank = sq >> 3.
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};

enum File : int { A_FILE, B_FILE, C_FILE, D_FILE, E_FILE, F_FILE, G_FILE, H_FILE };

// The name of each square.
inline constexpr char algbr[64][3] = {
  "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
  "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
  "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
  "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
  "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
  "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
  "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
  "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"
};
inline constexpr char algbrfile[9] = "abcdefgh";
inline constexpr char algbrrank[9] = "12345678";

// The rank index of a rank seen from each colour: rank1[white] = 0, rank1[black] = 7.
inline constexpr int rank1[2] = {0, 7};
inline constexpr int rank2[2] = {1, 6};
inline constexpr int rank3[2] = {2, 5};
inline constexpr int rank4[2] = {3, 4};
inline constexpr int rank5[2] = {4, 3};
inline constexpr int rank6[2] = {5, 2};
inline constexpr int rank7[2] = {6, 1};
inline constexpr int rank8[2] = {7, 0};
