#pragma once
// Pinned pieces. Kept free of anything above the board: check evasions use
// PinnedOnKing.
#include "board/bitboard.h"

struct board_t;
struct attack_t;

// 1 when the piece of colour side on sq is pinned against its own king by an
// enemy slider, else 0.
int PinnedOnKing(const board_t *board, int sq, int side);
// The pieces of both colours pinned against a king or against a more valuable
// or undefended piece behind them. attack must hold both sides' attack maps.
BitBoard PinsFind(const board_t *board, const attack_t *attack);
