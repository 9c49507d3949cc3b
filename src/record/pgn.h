#pragma once
// Reading games from PGN files, one game per call.
#include <cstdio>
#include <string>

#include "record/lexpgn.h"

struct game_t;

// An open PGN file.
struct pgn_iter_t {
  FILE *fp;                  // null when no file is open
  pgn_scanner_t *scanner;    // tokenizer state of the open file
};

// The iterator of "pgnload".
extern pgn_iter_t PGNIter;

// Marks the iterator as holding no file.
void PGNIterInit(pgn_iter_t *iter);
// Closes any open file and opens file for reading: 1 opened, 0 not.
int PGNIterStart(pgn_iter_t *iter, const char *file);
// Reads the open file without printing the reader's messages (PGNScannerSetQuiet).
void PGNIterSetQuiet(pgn_iter_t *iter, bool quiet);
// How the last game returned by PGNIterNext was read.
enum {
  PGN_GAME_OK = 0,          // complete, ended by its result token or the next game
  PGN_GAME_UNFINISHED = 1,  // the file ended inside it; every move read is legal
  PGN_GAME_BROKEN = 2       // bad text stopped the reading: the game holds what came before
};
struct pgn_game_info_t {
  int status;  // PGN_GAME_...
  bool tags;   // the game has a tag section; text left after a broken game has none
  bool bad_fen = false;  // its FEN tag holds no playable position
  std::string error;     // why a broken game stopped (the reader's message), else empty
  std::string move;      // the move text it stopped at, when that was the reason
};

// Reads the next game into game (reset with GameNew first): 1 when a game was
// read (one with errors included; "Game has errors." is then logged), 0 when
// no file is open or no game is left. info, when given, says how it was read.
int PGNIterNext(pgn_iter_t *iter, game_t *game, pgn_game_info_t *info = nullptr);
// Closes the file, if one is open.
void PGNIterClose(pgn_iter_t *iter);
// Whether the file turned out to be no PGN text: the reading stopped at a
// control byte (reported once, with the byte's offset), so the games are over.
bool PGNIterRefused(const pgn_iter_t *iter);
