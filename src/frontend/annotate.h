#pragma once
// Game analysis: every position of every game of a PGN file is searched, and
// the games are written to a new PGN file with the evaluation after each move,
// marks and the engine's line for moves that lose ground, and an SVG drawing
// of each game's evaluation curve beside it.

#include <string>

struct session_t;

// Default seconds of search per position.
inline constexpr double ANNOTATE_DEFAULT_SECONDS = 1.0;
// Longest search per position that the command takes, seconds.
inline constexpr double ANNOTATE_MAX_SECONDS = 3600.0;

// Centipawns the move played must lose against the engine's choice, from the
// mover's view, for each mark.
inline constexpr int ANNOTATE_DUBIOUS = 50;   // $6
inline constexpr int ANNOTATE_MISTAKE = 100;  // $2
inline constexpr int ANNOTATE_BLUNDER = 300;  // $4
// A position is decided when both the engine's choice and the move played
// keep at least this many centipawns for the same side: its moves get no mark.
inline constexpr int ANNOTATE_DECIDED = 500;

// Kinds of mark, as indexes of annotate_summary_t::marks.
enum { ANNOTATE_MARK_DUBIOUS = 0, ANNOTATE_MARK_MISTAKE = 1, ANNOTATE_MARK_BLUNDER = 2 };

struct annotate_summary_t {
  int games;        // games written
  int full;         // of those, games annotated in full (a run stopped early cuts the last one short)
  int skipped;      // games that could not be read
  int positions;    // positions searched or scored
  int marks[3];     // marks by kind
  double seconds;   // time taken
  bool interrupted; // a line of input ended the run early
  bool written;     // the output file was written
};

// The mark of a move from the value of the engine's choice (best) and of the
// move played (both from the mover's view): 6 dubious, 2 mistake, 4 blunder
// by the centipawns lost, or 0.
int AnnotateMark(int best, int played);

// Annotates every game of in into out, searching each position for seconds under the
// session's settings; the session's game is left as it was.
// Prints one status line per game (or, in a console run, a line updated in
// place) and a summary. A typed line ends the run after the current position;
// what was done is written. The end of input does not end it. The command
// line that started the run is released first; a line that ended it is left
// waiting. out is replaced only when its new content is complete, and left as
// it was when in holds no readable game. False when nothing was written.
bool Annotate(session_t &session, const char *in, const char *out, double seconds,
              annotate_summary_t *summary = nullptr);

// out's name for the evaluation curve of game number index (from 1): the
// name without its ".pgn" ending, "-", the number and ".svg".
std::string AnnotateCurveName(const char *out, int index);
