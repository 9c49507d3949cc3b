#pragma once
// The engine's own opening book: a file of (position key, move, wins,
// losses, draws) records, built from PGN games and loaded whole into a
// double-hashed table; its query, which also reads Polyglot books; and the
// converter to the Polyglot format.
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "board/hash.h"
#include "board/movelist.h"
#include "book/bookrecord.h"

// The book the play loop, "bk" and "hint" use (the option "BookFile").
extern book_t Book;

// What the options hand to the book's users, written by their hooks (zero before the
// options are declared).
struct book_options_t {
  int own;            // "OwnBook": the engine plays from its book
  int random;         // "BookRandom": a weighted random pick rather than the best move
  int builder_depth;  // "BookBuilderDepth": plies of each game that "book add" reads
  int legacy_filter;  // "BookBuilderLegacyFilter"
};

extern book_options_t BookOptions;

// The magic at the start of a native book file.
inline constexpr char BOOK_MAGIC[] = "QelCx";
inline constexpr int BOOK_MAGIC_SIZE = 5;
// Bytes of one native record and of the file header (magic and count).
inline constexpr int BOOK_RECORD_SIZE = 18;
inline constexpr int BOOK_HEADER_SIZE = 9;
// Table size of the builder, and the largest table a book is loaded into.
inline constexpr int BOOK_BUILDER_BITS = 20;
inline constexpr int BOOK_MAX_BITS = 22;
// A counter at or past this stops the builder adding from the current game;
// counters never go past 65535.
inline constexpr int BOOK_COUNTER_MAX = 65520;
// Most moves the native query collects for one position.
inline constexpr int BOOK_MAX_MATCHES = 101;

// No file, no table, type BOOK_UNKNOWN.
void BookInit(book_t *book);
// Forgets everything known about the current file and names a new one.
void BookSetFile(book_t *book, const char *filename);
// Frees the table, closes the Polyglot file and resets every field.
void BookClear(book_t *book);

// Opens file for reading; the stream just past the magic when the file starts
// with it, else null.
FILE *BookFileOpen(const char *file);
// The 4-byte big-endian record count; 0 when it cannot be read.
uint32_t read_size(FILE *stream);
// Allocates a zeroed table of 2^digest_bits slots and inserts every complete
// record up to the end of the file, stopping with a warning once the table is
// 95 % full. BOOK_OK, BOOK_FULL when records were left out, BOOK_NO_MEMORY.
int read_book(book_t *book, FILE *stream);
// Loads the native book named by filename: BOOK_OK, BOOK_NOT_NATIVE when the
// file is missing or lacks the magic, BOOK_FULL, BOOK_NO_MEMORY.
int BookLoad(book_t *book);
// Writes the low l bytes of r, most significant first: 1, or 0 on a write error.
int int_to_file(FILE *f, int l, uint64_t r);

// The weight of a book move from its counters:
// 100 * (wins + draws / 2) / games + wins / 2, in integers.
int BookMoveWeight(const hashtype *entry);
// Every table entry of the position key, scored with its weight, in probe
// order; at most BOOK_MAX_MATCHES (" Too many matches in book.\n\n" in
// console runs once that many are collected). Moves are returned as stored.
void BookLookup(const book_t *book, HashType key, movelist_t *movelist);

// Opens the book file named by book->filename for building: an existing native
// book is read into the table, a missing or empty file becomes a new book. A
// file of any other kind is left alone. BOOK_OK, BOOK_FILE_ERROR, BOOK_FULL,
// BOOK_NO_MEMORY; the messages say why.
int BookBuilderOpen(book_t *book);
// Counts the game result (a game_result_t; GAME_UNFINISHED and other values
// count no outcome) for the move played in the position: BOOK_OK, BOOK_FULL when a new
// entry finds no room, BOOK_COUNTER_LIMIT when a counter reached its limit.
int BookBuilder(book_t *book, const board_t *board, uint32_t move, short result);
// Writes the table as the book file and frees it. The old file is replaced
// only when the whole new book was written. BOOK_OK or BOOK_FILE_ERROR.
int BookBuilderClose(book_t *book);
// 1 when the name contains one of the built-in names of strong players.
int IsTrustedPlayer(const char *name);
// Adds the games of a PGN file to a native book file and prints statistics.
void BookAdd(const char *file, const char *bookfile);

// The book moves of the position with their weights. On the first call it
// decides whether the file is a native or a Polyglot book, or neither (then
// "Unable to find a qelchess or a polyglot book...\n" once, in console runs).
// Only legal moves are returned, as the legal move list writes them; a
// move found twice is listed once with the weights added.
void BookQuery(book_t *book, const board_t *board, movelist_t *movelist);
// The book move to play from a query's result: weighted at random or the best
// (the first of equals). Null when the list is empty or all weights are 0.
leaf *BookPickMove(movelist_t *movelist, bool random);

// Writes the native book src_file as a Polyglot book dst_file with a header.
// Entries that have no Polyglot form are left out.
void BookConvert(const char *dst_file, const char *src_file);
