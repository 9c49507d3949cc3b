#pragma once
// Openings for a match: start positions from an EPD file (one position a
// line) or the games of a PGN file (their start position and moves).
#include <string>
#include <vector>

struct opening_t {
  std::string fen;                  // the start position (FEN, six fields)
  std::vector<std::string> moves;   // then these moves, in coordinates
  bool frc = false;                 // a Fischer Random game
};

enum openings_format_t { OPENINGS_EPD, OPENINGS_PGN };

// The format a file name suggests: PGN for ".pgn" (any case), else EPD.
openings_format_t OpeningsFormatOf(const std::string &file);
// Reads the openings in text. A PGN game is cut after max_plies plies (0: all
// of it). Lines or games that give no playable position are left out and told
// in *errors ("LINE: REASON" for EPD, "game N: REASON" for PGN).
std::vector<opening_t> OpeningsFromText(const std::string &text, openings_format_t format, int max_plies,
                                        std::vector<std::string> *errors);
// The same from a file; false with a reason when it cannot be read.
bool OpeningsFromFile(const std::string &file, openings_format_t format, int max_plies,
                      std::vector<opening_t> *openings, std::vector<std::string> *errors, std::string *error);
