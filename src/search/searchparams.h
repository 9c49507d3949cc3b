#pragma once
// The limits of one search (depth, nodes, fixed time, clock, none), the time
// allocation at its start, the clock and node checks during it, and what the
// search does with input lines that arrive while it thinks.
//
// A search that must stop is abandoned by a non-local return to the point
// Iterate saved in searchdata_t::rootpointer; no node unwinds on its own.
#include <cstdint>

#include "board/board.h"
#include "board/movelist.h"
#include "search/searchdata.h"

struct protocol_t;
struct searchdata_t;
struct searchstats_t;

struct searchparams_t {
  int protocol;         // 1 xboard/console, 0 UCI
  float TCinc;          // increment per move, seconds (0 for none)
  int SearchDepth;      // depth limit in plies (0 for none)
  float ST;             // fixed time per move, seconds (0 for none)
  int movestogo;        // moves to the next time control (0 for none)
  int NPS;              // copied from the game state; the search does not use it
  int pondering;        // pondering is enabled: a ponder credit applies
  int infinite;         // no time limit (analysis, pondering, "go infinite")
  int ponder;           // this search thinks on the opponent's time
  int post;             // thinking output (xboard/console)
  uint64_t nodes;       // node limit (0 for none)
  float SearchTime;     // target time for this move, seconds
  float maxtime;        // hard limit for this move, seconds
  float timelimit;      // time left on the mover's clock, seconds
  movelist_t movelist;  // root moves to restrict the search to (empty: all)
  int listen;           // poll the input during the search
  int mate;             // stop at a mate in at most this many moves (0 for none)
  int suite;            // a test-suite search: no move follows it (see searchinput.h)
};

// Milliseconds kept back on every move for the process and the GUI (the
// time between the GUI's clock reading and our move reaching it), unless
// the option "Move Overhead" says otherwise.
inline constexpr int MOVE_OVERHEAD_MS = 50;

// The seconds "Move Overhead" keeps back on every move.
float MoveOverheadSeconds();
// Below a few times this many seconds on the clock, the time allocation keeps
// a reserve that grows as the clock runs down (see ClockPlanned).
inline constexpr float LOW_CLOCK = 1.0f;

// The part of a clock of t seconds that the allocation shares out:
// t * (1 - exp(-t / LOW_CLOCK)). All of it on a long clock (99.3 % at 5 s),
// 63 % at 1 s, 26 % at 0.3 s, 10 % at 0.1 s. On a loaded machine the engine
// may not run at all for tens of milliseconds, and every move still to play
// costs some time however fast it is played: a short clock is kept for them.
float ClockPlanned(float t);

// From the xboard/console game state.
void SearchParamsCreate(searchparams_t *searchparams, protocol_t *protocol);

// The fields of a UCI "go" command, as the UCI front end parsed them
// (milliseconds for clocks, increments and movetime).
struct ucigo_t {
  int wtime, winc, btime, binc;
  int ponder;
  int depth;
  uint64_t nodes;
  int movetime;
  int movestogo;
  int infinite;
  int mate;
};
// From a parsed UCI "go" for the side to move of board; movelist restricts
// the root moves ("searchmoves"), null or empty for all.
void SearchParamsCreateGo(searchparams_t *searchparams, const board_t *board, const ucigo_t *go,
                          const movelist_t *movelist);
// From the UCI command record (its board, go fields and searchmoves list).
template <class Uci>
void SearchParamsCreateUci(searchparams_t *searchparams, Uci *uci) {
  ucigo_t go{};
  go.wtime = uci->wtime;
  go.winc = uci->winc;
  go.btime = uci->btime;
  go.binc = uci->binc;
  go.ponder = uci->ponder;
  go.depth = uci->depth;
  go.nodes = static_cast<uint64_t>(uci->nodes);
  go.movetime = uci->movetime;
  go.movestogo = uci->movestogo;
  go.infinite = uci->infinite;
  go.mate = uci->mate;
  SearchParamsCreateGo(searchparams, &uci->board, &go, &uci->movelist);
}

// Sets SearchTime and maxtime for a search that is not infinite (and ST for a
// pure depth or node limit). Called by Iterate and on "ponderhit".
void IterateSetTime(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                    searchstats_t *searchstats);

// Abandons the search when its hard or soft time limit is reached.
void SearchCheckTime(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats);
// Looks at the clock of searchdata->clock_params (SearchCheckTime) unless that
// search has no time limit, and starts the count to the next look. A helper
// looks at its stop flag instead; any thread of several gives up its
// iteration (the non-local return to searchdata->iteration) once another
// thread has finished that depth.
void SearchClockLook(searchdata_t *searchdata, searchstats_t *searchstats);
// Counts a node of the tree or of the quiescence search; every
// CLOCK_CHECK_NODES nodes the clock is looked at.
inline void SearchClockTick(searchdata_t *searchdata, searchstats_t *searchstats) {
  if (--searchdata->clock_countdown <= 0) SearchClockLook(searchdata, searchstats);
}
// Abandons the search when the node limit is reached.
void SearchCheckNodes(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats);
// The non-local return to Iterate: never returns.
[[noreturn]] void SearchAbandon(searchdata_t *searchdata);

