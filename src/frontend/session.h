#pragma once
// The xboard/console session the command handlers work on, and the words of the line a
// handler is given. A handler is called as handler(session, args); it reads no global
// token or line.

#include "frontend/exclude.h"

struct protocol_t;

struct session_t {
  protocol_t *protocol;  // the game, clocks, flags and dialect of the session
  // Set by a handler that released its own line and ran on (a perft count that listens
  // for input, annotate, the test suites): the line waiting now is the next command.
  bool line_left_for_loop;
  // The end of the current game has been saved and counted: once per game.
  bool game_recorded;
  // "time" is the engine's clock and "otim" the opponent's, whatever colours
  // they play; the clocks themselves are kept by colour. They are filed under
  // the colour the engine will play when it next moves: in force mode the side
  // to move (which "go" gives it), else its colour. A GUI sends them before
  // "go" or "playother" too, so they are moved along when the colour changes.
  // -1 while the clocks were not set that way (after "level", both are equal).
  int clocks_filed_for;
  // The root moves xboard's "exclude" leaves out of the analysis (none at first).
  exclude_t exclude;
};

// The session of the program, on the protocol record Protocol. The start-up hands it to
// the command loop, and everything below works on the session it is handed; only the
// answers a search or a perft count call back without one (in-search commands, UCI's
// "isready" during "go perft") name it.
extern session_t Session;

// The words of one command line: word[0] the first word, word[1] the rest after it,
// word[2] the rest after the second word (each runs to the end of the line); line the
// whole line. All point into the line, which stays valid while the handler runs.
struct command_args_t {
  char *line;
  char *word[3];
};

// Trims the line's trailing white space in place and splits it into its words.
command_args_t CommandArgs(char *line);
