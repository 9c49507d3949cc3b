#pragma once
// Static exchange evaluation: the material outcome of a series of captures on
// one square, each side recapturing with its least valuable attacker and
// pieces hidden behind a capturer (x-rays) joining in as it leaves.
#include "board/bitboard.h"
#include "board/board.h"

// 1 for the kinds that can uncover a slider behind them when they leave a
// square along a line (pawn, bishop, rook, queen); a knight or king cannot.
inline constexpr int xray[7] = {0, 1, 0, 1, 1, 1, 0};

// Adds the slider uncovered behind x_sq (seen from to_sq) to the attack set of
// its colour: to side_attack when it belongs to side, else to xside_attack.
// A null set means the caller does not want that colour; the square is dropped.
void AddXrayPiece(const board_t *board, int to_sq, int x_sq, int side, BitBoard *side_attack,
                  BitBoard *xside_attack);

// The exact material outcome, for the moving side, of the capture `move` and
// the best series of recaptures by both sides (either may stop at any time).
int SwapOff(const board_t *board, int move);

// A cheaper exchange test: the result v satisfies v >= threshold exactly when
// the exchange reaches at least threshold for the side concerned. With
// move_already_made the piece already stands on the to-square and the question
// is whether it survives the opponent's captures (the side concerned is its
// owner). Stops as soon as the answer is certain.
int SwapOffSignExNaive(const board_t *board, int move, int threshold, int move_already_made);
