#pragma once
// Setting up, checking and printing positions: FEN in and out, the full consistency
// check, whether a set-up position can be played, and the board diagram. These need the
// attack queries, so they sit above the position record (board.h), which the attack
// queries use.
#include <cstddef>

#include "board/board.h"

// Sets the position from a FEN or EPD text; frc non-zero marks a Fischer
// Random game. Returns FEN_SUCCESS, or FEN_ERROR with the reason in the log.
int BoardFromFen(board_t *board, const char *fen, int frc);
// The number of the first error BoardFromFen finds in fen (0 when it takes it),
// and the name of the FEN field an error number is about ("castling rights").
int BoardFenError(const char *fen, int frc);
const char *BoardFenFieldText(int error);
// Writes the FEN of the position into fen (at most size bytes, always terminated).
void BoardToFen(const board_t *board, char *fen, size_t size = FEN_SIZE);

// Reasons why a set-up position cannot be played (BoardCheckPlayable).
enum {
  PLAYABLE_OK = 0,
  PLAYABLE_WHITE_KINGS,    // white does not have exactly one king
  PLAYABLE_BLACK_KINGS,    // black does not have exactly one king
  PLAYABLE_KING_IN_CHECK,  // the side not to move is in check
  PLAYABLE_PAWN_RANK,      // a pawn on the first or last rank
  PLAYABLE_WHITE_PIECES,   // more white pawns or promoted pieces than a game can produce
  PLAYABLE_BLACK_PIECES    // the same for black
};
// Whether a set-up position can be played: PLAYABLE_OK or the first reason against it.
int BoardCheckPlayable(const board_t *board);
// A short English text for a BoardCheckPlayable result.
const char *BoardPlayableText(int reason);


// Full consistency check: 0, or the code of the first failed check.
int BoardValidate(const board_t *board);

// Prints the position (console runs only).
void BoardShow(const board_t *board);
// BoardShow and the move counts of every square.
void BoardShowEx(const board_t *board);
