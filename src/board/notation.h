#pragma once
// Move text and move checks: SAN and coordinate notation out, every accepted
// input form in, pseudo-legality of move words from outside sources (hash
// table, killer slots, books), move classes for the search's extensions and a
// few cheap geometric questions the search asks about pairs of moves.
#include <cstddef>

#include "board/board.h"
#include "board/movelist.h"

// SAN needs at most 7 characters and the terminator ("Qa1xc3#", "exd8=Q+").
inline constexpr size_t SAN_SIZE = 8;
// Coordinate text needs at most 6 characters and the terminator ("nomove", "e7e8q").
inline constexpr size_t LAN_SIZE = 7;

// Move classes returned by MoveClassifier.
inline constexpr unsigned MC_CAPTURE = 0x1;      // a capture (en passant included)
inline constexpr unsigned MC_PROMOTION = 0x2;    // a pawn reaching its last rank
inline constexpr unsigned MC_PAWN7 = 0x4;        // a pawn reaching its seventh rank
inline constexpr unsigned MC_PAWN6 = 0x8;        // a pawn reaching its sixth rank
inline constexpr unsigned MC_PASSER = 0x10;      // a pawn move to a square no enemy pawn can stop
inline constexpr unsigned MC_PAWNENDING = 0x80;  // the capture of the last piece: a pawn ending
inline constexpr unsigned MC_ONEREPLY = 0x100;   // the only reply to a check, by the king, capturing nothing

// SAN of a move in the position ("Nf3", "exd5", "e8=Q+", "O-O", "null",
// "nomove"). A word that is no pseudo-legal move here is written as
// coordinates. out needs SAN_SIZE.
void MoveToSAN(const board_t *board, int move, char *out);
// Coordinate text of a move ("e2e4", "e7e8q"). With a board under Fischer
// Random rules castling is written as king takes own rook (e1h1). board may be
// null. out needs LAN_SIZE.
void MoveToLAN(const board_t *board, int move, char *out);
// Coordinate text in a static buffer that the next call overwrites (not reentrant).
const char *AlgbrMove(const board_t *board, int move);

// The legal move the text denotes (SAN with or without capture and check
// signs, coordinate moves, castling as O-O/0-0/o-o and king takes own rook,
// QxN and the pawn capture forms ed5/ed), or 0 when it denotes none or is
// ambiguous ("Ambiguous move: %s %s\n" is printed). The result is stored in
// *move and also returned.
int MoveFromString(const board_t *board, int *move, const char *text);
// 1 when the text looks like a move (an illegal move rather than an unknown command).
int MoveLookAlike(const char *text);
// Piece kind of a piece letter ('B' bishop, 'k' king, ...), 0 for anything
// else; a lower-case 'b' is a file, never a bishop.
int piece_id(int letter);
// The first entry with that from- and to-square whose promotion letter equals
// promotion (either case; a blank matches a move without promotion), or null.
leaf *IsInMoveList(movelist_t *movelist, int from, int to, int promotion);

// Reasons returned by MoveValidate (0: pseudo-legal).
enum {
  MV_OK = 0,
  MV_FROM_EMPTY = 1,            // the from-square is empty
  MV_NOT_OURS = 2,              // the piece belongs to the side not to move
  MV_OWN_DESTINATION = 3,       // the destination holds an own piece (not castling)
  MV_NOT_PAWN_FLAGS = 4,        // a non-pawn move with promotion or en passant bits
  MV_EP_SQUARE = 5,             // en passant onto a square other than ep
  MV_NOT_KING_CASTLE = 6,       // castling by a piece other than the king
  MV_WHITE_PAWN = 7,            // no capture, push or double push of a white pawn
  MV_BLACK_PAWN = 8,            // the same for a black pawn
  MV_WHITE_PROMO_EARLY = 9,     // white promotion bits below rank 8
  MV_WHITE_PROMO_MISSING = 10,  // a white pawn reaching rank 8 without promotion
  MV_BLACK_PROMO_EARLY = 11,    // black promotion bits above rank 1
  MV_BLACK_PROMO_MISSING = 12,  // a black pawn reaching rank 1 without promotion
  MV_WHITE_KING = 13,           // neither a king step nor a valid castling move
  MV_BLACK_KING = 14,           // the same for the black king
  MV_PATTERN = 15,              // the destination is out of the piece's reach
  MV_BLOCKED = 16,              // a piece stands between from and to
  MV_BAD_WORD = 17              // the word is no move: stray bits, a null move,
                                // a promotion kind other than knight ... queen or
                                // captured-piece bits that do not match the board
};
// 0 when the move is pseudo-legal in the position (the own king may be left
// in check), else the first failed test (MV_...). Generates no moves.
int MoveValidate(const board_t *board, int move);
// 1 when MoveValidate gives 0, else 0.
int MoveIsPseudoLegal(const board_t *board, int move);

// Move classes (MC_...) of a move; legal_moves is the number of legal moves
// of the node (it decides MC_ONEREPLY).
unsigned MoveClassifierN(const board_t *board, int legal_moves, const leaf *move);
// Move classes of a move; the picker's state supplies the number of legal
// moves of the node in its movelist.
template <class PickState>
unsigned MoveClassifier(const board_t *board, const PickState *pickstate, const leaf *move) {
  return MoveClassifierN(board, pickstate->movelist.gencnt, move);
}
// The same classes computed on a copy of the board after making the move.
unsigned MoveClassifierAlt(const board_t *board, const leaf *move);

// 1 when the second move moves the piece the first one moved, or passes
// through or lands on the square the first one vacated.
int MoveConnected(int firstmove, int secondmove);
// 1 when the defence blocks the threat's line or lands on the threatening
// piece, meets a pawn threat on its target, or moves the threatened piece away.
int MoveAvoidThreat(const board_t *board, int threat, int defence);
// 1 when the moving piece, standing on its destination, would attack the
// enemy king (current occupancy, kind before promotion).
int MoveForwardCheck(const board_t *board, int move);
// Material gained by the move, in centipawns.
int MoveGain(const board_t *board, int move);

// Splits move text into words at blanks, ',', '=' and line ends: copies the
// next word after *text into word (cut to size - 1 characters), advances
// *text past it and returns 1, or returns 0 when no word is left.
int MoveTextToken(const char **text, char *word, size_t size);

// Move lists as text.

// Reads moves with optional scores: tokens separated by blanks, ',', '=' or
// line ends; a token starting with a digit is the score of the move before it
// (e4=35), any other token a move (MOVELIST_NO_SCORE when none follows). Texts that
// are no legal move are skipped; moves beyond the list's capacity are dropped.
void MoveListFromString(const board_t *board, movelist_t *movelist, const char *text);
// Writes the moves (SAN with a board, coordinates without), each followed by
// "=score" unless its score is MOVELIST_NO_SCORE, separated by two blanks. out holds at
// most size bytes.
void MoveListToString(const board_t *board, const movelist_t *movelist, char *out,
                      size_t size = MOVELIST_TEXT_SIZE);
// Prints MoveListToString and "\n".
void MoveListShow(const board_t *board, const movelist_t *movelist);
