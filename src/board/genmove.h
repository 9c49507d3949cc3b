#pragma once
// Move generation. Every generator fills the list from index 0 and sets
// gencnt; it leaves the scores alone. The order of the moves is fixed:
// from-squares ascending within each piece group, then to-squares ascending,
// a promotion as queen, knight, rook, bishop. Move ordering, perft division
// and SAN disambiguation rely on it.
#include "board/board.h"
#include "board/movelist.h"

// Every pseudo-legal move (the own king may be left in check), castling included.
void GenPseudoMoves(const board_t *board, movelist_t *movelist);
// Captures, promotions (also by a plain push) and en passant captures.
void GenPseudoCaptures(const board_t *board, movelist_t *movelist);
// Moves that capture nothing and do not promote, castling included.
void GenPseudoNonCaptures(const board_t *board, movelist_t *movelist);
// When the side to move is in check, the moves that may resolve it (nearly
// always legal; an en passant capture can still uncover a line). Empty when
// the side to move is not in check.
void GenPseudoCheckEscapes(const board_t *board, movelist_t *movelist);
// Non-capturing, non-promoting moves that give direct check, and checking
// castling moves.
void GenPseudoQuietChecks(const board_t *board, movelist_t *movelist);
// The legal moves of the position.
void GenMoves(const board_t *board, movelist_t *movelist);
// The number of legal moves of the position, counted without listing them.
int GenLegalCount(const board_t *board);
// 1 when the side to move is not in check and has no legal move, else 0.
int GenStalemateCheck(const board_t *board);

// Game-end state of the position (STATE_...).
int BoardState(const board_t *board);
