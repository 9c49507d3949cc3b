#pragma once
// What the command handlers of several topics share: reading numbers and words of a
// line, and the steps of setting up a position for play (its check, the game restarted
// from it, the result cleared, the time-control period moved on). Each works on the
// session it is handed.

#include <cstddef>

#include "frontend/session.h"

struct board_t;

// The number at the start of text: blanks skipped, optional sign, digits; 0 when none.
int Number(const char *text);
// Copies the first word of text (cut to size - 1 characters) into word.
void FirstWord(const char *text, char *word, size_t size);
// Length of the first word of text (leading blanks skipped).
size_t FirstWordLength(const char *text);

// Shows the position of the session's game on a console; nothing in xboard mode.
void ShowCurrentBoard(const session_t &session);
// A set-up resets the result, so that a finished game can go on from the new position.
void ClearResult(session_t &session);
// Validates a FEN for play in the session's variant: syntax first, then whether the
// position can arise in a game.
bool PlayableFen(const session_t &session, const char *fen, board_t *board);
// Restarts the game from a position already checked by PlayableFen.
void SetBoardFromPosition(session_t &session, const board_t *board);
// The end of the time-control period after a set-up; periods_ahead 1 ends the
// current period, 2 the one after it.
void SetNextPeriod(session_t &session, int periods_ahead);
// After "go"/"playother" picked the engine's colour, the clocks filed by "time" and
// "otim" follow it (clockcmd.cpp).
void ClocksFollowTheEngine(session_t &session);
