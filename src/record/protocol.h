#pragma once
// The global protocol and game-control state shared by every front end.

#include <atomic>
#include <cstdint>

#include "record/game.h"

// State flags of protocol_t::state_flags.
constexpr uint32_t QUIT = 0x1;        // the program is to stop
constexpr uint32_t THINK = 0x4;       // the computer is to move now
constexpr uint32_t MANUAL = 0x8;      // force mode: the computer makes no moves
constexpr uint32_t POST = 0x1000;     // show thinking output
constexpr uint32_t HARD = 0x4000;     // ponder on the opponent's time
constexpr uint32_t ANALYZE = 0x8000;  // analysis mode

constexpr int PROGNAME_SIZE = 4096;

struct protocol_t {
  int protocol;        // 1 = xboard/console, 0 = UCI
  int console;         // nonzero when a person reads the output
  int tune;            // nonzero exports every option
  int TCinc;           // Fischer increment, seconds
  float TCTime;        // time-control period, minutes
  int TCMove;          // moves per period; 0 = sudden death
  int SearchDepth;     // fixed depth limit; 0 = none
  float TimeLimit[2];  // remaining clock per colour, seconds
  int NPS;             // node-rate limit; 0 = none
  float ST;            // fixed seconds per move; 0 = none
  int NextPeriod;      // ply at which the current period ends
  int computer;        // colour the engine plays
  char *name;          // opponent's name (owned)
  game_t game;         // the game being played
  // Written by the input thread too (it sets QUIT), hence atomic.
  std::atomic<uint32_t> state_flags;
  uint32_t preanalyze_flags;  // state_flags saved on entering analysis mode
  char progname[PROGNAME_SIZE];
};

extern protocol_t Protocol;

void ProtocolInit(protocol_t *protocol);
// Sets whether a person reads the output, here and in the logger's console switch.
void ProtocolSetConsole(protocol_t *protocol, int console);
// The name of a player by colour (0 White, 1 Black) for a game record that has
// none: the version string for the side the engine plays, else the opponent's.
const char *ProtocolPlayerName(int colour);
// A move was added to the game: one that reaches the end of the time-control
// period starts the next (moves-per-period controls only).
void ProtocolPeriodAfterMove(protocol_t *protocol);
// Moves were taken back: the period ends at most one period ahead again.
void ProtocolPeriodAfterTakeBack(protocol_t *protocol);
// Builds the version string "QEL Chess X.Y.Z-64" in progname.
void set_myname(protocol_t *protocol);

// Set or clear state flags, logging "Set   0x%x" / "Clear 0x%x" with the bits given.
void ProtocolSetFlag(protocol_t *protocol, uint32_t flag);
void ProtocolClearFlag(protocol_t *protocol, uint32_t flag);
// Nonzero when any of the given flags is set.
inline int ProtocolFlag(const protocol_t *protocol, uint32_t flag) {
  return (protocol->state_flags.load() & flag) != 0;
}
