#pragma once
// A line of successive moves, such as a principal variation.
#include <cstddef>

#include "board/board.h"

// Moves a line can hold.
inline constexpr int MOVESEQ_SIZE = 250;
// A buffer of this size holds the text of any line: 250 moves of up to 7
// characters, the separating blanks and the terminator.
inline constexpr size_t MOVESEQ_TEXT_SIZE = 2251;

struct moveseq_t {
  int moves[MOVESEQ_SIZE];  // move words
  int gencnt;               // number of moves in use, 0 ... MOVESEQ_SIZE
};

// Empties the line.
void MoveSeqInit(moveseq_t *moveseq);
// The moves as SAN (coordinate) texts separated by single blanks, each
// written in the position reached by the moves before it; the board is not
// changed. A move that cannot be played in its position ends the replay: it
// and the moves after it are written as coordinates. out holds at most size bytes.
void MoveSeqToSAN(const board_t *board, const moveseq_t *moveseq, char *out,
                  size_t size = MOVESEQ_TEXT_SIZE);
void MoveSeqToLAN(const board_t *board, const moveseq_t *moveseq, char *out,
                  size_t size = MOVESEQ_TEXT_SIZE);
// Print that text and "\n".
void MoveSeqShow(const board_t *board, const moveseq_t *moveseq);
void MoveSeqShowLAN(const board_t *board, const moveseq_t *moveseq);
// Reads a line of moves (separated by blanks, ',', '=' or line ends), up to
// the first text that is not a legal move or until the line is full.
void MoveSeqFromString(const board_t *board, moveseq_t *moveseq, const char *text);
// dst = the move followed by src (src's last move is dropped when the line
// would overflow). dst and src may be the same line.
void MoveSeqPrependMove(moveseq_t *dst, const moveseq_t *src, int move);
// dst = src without its first move; returns the new count. dst and src may be the same line.
int MoveSeqShiftLeft(moveseq_t *dst, const moveseq_t *src);
// 1 when every move of the line is playable in turn and leaves its own king
// safe (null moves only when not in check), else 0.
int MoveSeqValidate(const board_t *board, const moveseq_t *moveseq);
