#pragma once
// The PGN tokenizer: a single pass over a PGN file that reads one game per
// call into a game record. Its lexical state (normal, tag name, tag separator,
// tag value, after value, comment, variation), read position and buffered
// input survive from one call to the next, so that reading resumes right
// after the text where the last call stopped.
#include <cstdio>
#include <string>

struct game_t;

// Which known tag the value being read belongs to.
enum tagtype {
  NO_TAG = 0,
  EVENT_TAG,
  SITE_TAG,
  DATE_TAG,
  ROUND_TAG,
  WHITE_TAG,
  BLACK_TAG,
  RESULT_TAG,
  WHITE_ELO_TAG,
  BLACK_ELO_TAG,
  WHITETITLE_TAG,
  BLACKTITLE_TAG,
  FEN_TAG,
  OTHER_TAG
};

// Longest name of an other tag.
inline constexpr int PGN_TAGNAME_MAX = 78;
// Longest FEN tag value; every FEN the board writes fits.
inline constexpr int PGN_FEN_MAX = 127;

// The tokenizer state of one open file; opaque to its users.
struct pgn_scanner_t;

// Results of PGNScanGame.
enum {
  PGN_SCAN_GAME = 0,   // a complete game was read
  PGN_SCAN_ERROR = 1,  // an error, or the input ended inside a game
  PGN_SCAN_END = 2     // nothing left
};

// A new scanner in the normal state, reading nothing yet.
pgn_scanner_t *PGNScannerCreate();
void PGNScannerDestroy(pgn_scanner_t *scanner);
// Makes the scanner read from fp (not owned) from its current position; name
// is the file's name for messages. A control byte that PGN text never holds
// (a NUL, say) ends the input there, with one message naming the file and
// the byte's offset.
void PGNScannerSetInput(pgn_scanner_t *scanner, FILE *fp, const char *name = nullptr);
// Whether the reading stopped at such a byte.
bool PGNScannerRefused(const pgn_scanner_t *scanner);

// Reads one game into game, which the caller has reset with GameNew: checks
// every move against the position reached so far, keeps the known tags, and
// gathers other tags, comments and variations as text. Prints a message for
// every error. Returns PGN_SCAN_...; info, when given, tells a PGN_SCAN_ERROR
// that only means the input ended inside the game (every move read is legal)
// from one where bad text stopped the reading, and whether the game had tags.
struct pgn_scan_info_t {
  bool cut_off;       // the input ended inside the game
  bool tags;          // the game opened a tag
  bool bad_fen;       // its FEN tag holds no playable position
  std::string error;  // the first error's message (no line end), empty when none
  std::string move;   // the move text that error is about, empty when it is about none
};
// A quiet scanner prints no messages: its caller reports from pgn_scan_info_t.
// It also passes over a FEN tag that holds no playable position (the game is
// then read from the start position, and bad_fen says so).
void PGNScannerSetQuiet(pgn_scanner_t *scanner, bool quiet);
int PGNScanGame(pgn_scanner_t *scanner, game_t *game, pgn_scan_info_t *info = nullptr);
