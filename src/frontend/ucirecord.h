#pragma once
// The record of one UCI command, apart from the front end that reads it, so
// that the play loop can search a UCI position without the UCI loop above it.
#include "board/board.h"
#include "board/movelist.h"

// Command kinds of uci_t::type.
enum {
  UCI_NOTYPE = 0,     // empty or unrecognised line
  UCI_ISREADY = 1,
  UCI_POSITION = 2,
  UCI_SETOPTION = 3,
  UCI_GO = 4,
  UCI_NEWGAME = 5,
  UCI_STOP = 6,
  UCI_PONDERHIT = 7,  // answered inside a running search; never produced by the parser
  UCI_QUIT = 8,
  UCI_UCI = 9
};

// One parsed command. A single record lives for the whole UCI run, so the
// position set by "position" persists from one command to the next.
struct uci_t {
  int type;
  board_t board;        // the position set by "position"
  char *name;           // "setoption": option name (owned), "<empty>" when none
  char *value;          // "setoption": value (owned), null for a button push
  int wtime, winc, btime, binc;  // "go": clocks and increments, milliseconds
  int ponder;           // "go" carried "ponder"
  int depth;
  int nodes;
  int movetime;         // milliseconds
  int movestogo;
  int infinite;         // "go" carried "infinite"
  int mate;             // "go mate N": stop at a mate in at most N moves (0 for none)
  int perft;            // "go" carried "perft": count positions instead of searching
  int perftdepth;       // "go perft N": the depth N
  movelist_t movelist;  // "go": the "searchmoves" restriction, empty for all moves
};
