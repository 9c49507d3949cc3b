#pragma once
// The book record (book_t): the file a book query reads, native or Polyglot,
// and the native table; shared by the native book and the Polyglot reader.
#include <cstdint>
#include <cstdio>

#include "board/hash.h"

// One table slot: a position and a move with the outcomes of the games that
// played it, counted from the mover's side. Empty when every field is 0.
struct hashtype {
  uint16_t wins;
  uint16_t losses;
  uint16_t draws;
  HashType key;   // the position before the move
  uint32_t move;  // the move word under MOVEMASK
};

// What the book file turned out to be (book_t::type).
enum {
  BOOK_UNKNOWN = 0,   // not tried yet
  BOOK_POLYGLOT = 2,
  BOOK_NONE = 3,      // no usable book
  BOOK_NATIVE = 4
};

// Result codes of the book functions.
enum {
  BOOK_OK = 0,
  BOOK_FILE_ERROR = 3,     // a file cannot be opened, created, written or used
  BOOK_FULL = 4,           // the table has no room for another entry
  BOOK_NOT_NATIVE = 5,     // the file is missing or is no native book
  BOOK_NO_MEMORY = 7,
  BOOK_COUNTER_LIMIT = 8   // a counter of the entry has reached its limit
};

struct book_t {
  int type;                // BOOK_UNKNOWN ...
  FILE *pg_file;           // the open Polyglot book, or null
  char *filename;          // owned
  hashtype *bookpos;       // the native table, 2^digest_bits slots, or null
  int digest_bits;
  int bookcnt;             // records read or entries created
  int bookhashcollisions;  // probes that passed a slot of another pair
  int newpos;              // entries created by the builder
  int existpos;            // updates of existing entries by the builder
};
