#pragma once
// Pieces left en prise, for the diagnostic display.
#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"

// The pieces of side that are en prise under the attack maps of both sides:
// knights and bishops attacked by a pawn, any piece (pawns and king aside)
// attacked and undefended, rooks attacked by a minor piece or pawn, queens
// attacked by anything but a queen or king.
BitBoard HungGen(const board_t *board, const attack_t *attack, int side);
