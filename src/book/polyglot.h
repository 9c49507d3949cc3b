#pragma once
// Reading books in the Polyglot format: 16-byte big-endian entries sorted by
// the position key, searched in the file without loading it.
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "board/hash.h"
#include "board/movelist.h"

struct book_t;

// One Polyglot entry.
struct pgentry_t {
  HashType key;    // the position's key (equal to board_t::HashKey)
  uint16_t move;   // to-square bits 0-5, from-square 6-11, promotion 12-14
  uint16_t score;  // the weight of the move
  uint32_t learn;
};

// Size of one entry in the file.
inline constexpr int PG_ENTRY_SIZE = 16;
// Most moves one query returns.
inline constexpr int PG_MAX_MOVES = 200;

// Reads l bytes, most significant first, into *r (*r = *r * 256 + byte for
// each): 1, or 0 when the file ends first.
int int_from_file(FILE *f, int l, uint64_t *r);
// Reads one 16-byte entry: 1, or 0 when the file ends inside it.
int entry_from_file(FILE *f, pgentry_t *entry);

// Opens the book file for reading if it is not open yet ("Can't open %s\n" in
// console runs when it cannot be) and checks that the first entries are in
// key order: 1 when the file looks like a Polyglot book, else 0.
int PolyglotBookValidate(book_t *book);
// The book moves of the position as engine move words, each scored with its
// weight, in file order (at most PG_MAX_MOVES). Moves are converted, not
// checked: a word may be 0 or illegal, and the caller must check it.
void PolyglotBookQuery(book_t *book, const board_t *board, movelist_t *movelist);
// The engine's move word for a Polyglot move in the position: castling written
// as king takes rook (or as the king's step) becomes a castling move outside
// Fischer Random games, a diagonal pawn step to an empty square en passant;
// 0 for a promotion code the format does not have.
int qelchess_move(const board_t *board, int move);
