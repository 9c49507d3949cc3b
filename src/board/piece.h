#pragma once
// Colours and piece kinds, and the small constant tables indexed by them.

// Colours: the opponent of a side is side ^ 1.
enum Colour : int { white = 0, black = 1 };

// Piece kinds. bpawn only indexes the black pawn-capture table; on the board a
// black pawn is a pawn of colour black.
enum Piece : int { empty = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6, bpawn = 7 };

// Upper-case letter of each piece kind (index 0 is a blank).
inline constexpr char notation[8] = " PNBRQK";
// Lower-case letter of each piece kind.
inline constexpr char lnotation[8] = " pnbrqk";
// The pawn-capture table kind of each colour (pawn for white, bpawn for black).
inline constexpr int ptype[2] = {pawn, bpawn};
// 1 for the sliding kinds: bishop, rook, queen.
inline constexpr int slider[8] = {0, 0, 0, 1, 1, 1, 0, 0};
