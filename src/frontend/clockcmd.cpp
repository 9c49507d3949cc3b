// Clocks and levels: the time control ("level"), a fixed time or depth per move ("st",
// "sd"), the nodes per second to play at ("nps") and the clocks the GUI reports ("time",
// "otim").

#include "frontend/cmd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frontend/cmdutil.h"
#include "record/protocol.h"
#include "base/log.h"
#include "base/util.h"

namespace {

// Longest fixed time per move "st" takes (about 30 years).
constexpr double ST_MAX_SECONDS = 1e9;
// Most moves per period that "level" takes: periods are counted in plies (twice
// the moves) and must stay far from overflow; no real time control comes near.
constexpr int LEVEL_MOVES_MAX = 10000;

// The colour the engine plays when it next moves: in force mode the side to
// move (which "go" gives it), else its colour. "time" and "otim" file the
// clocks under it (session_t::clocks_filed_for).
int EngineSideNext(const session_t &session) {
  const protocol_t *protocol = session.protocol;
  return ProtocolFlag(protocol, MANUAL) ? protocol->game.RealGameCnt % 2 : protocol->computer;
}

void FileClock(session_t &session, int side, int centiseconds) {
  session.protocol->TimeLimit[side] = static_cast<float>(centiseconds) / 100.0f;
}

}  // namespace

void ClocksFollowTheEngine(session_t &session) {
  protocol_t *protocol = session.protocol;
  int &filed_for = session.clocks_filed_for;
  if (filed_for >= 0 && filed_for != protocol->computer) {
    float engine = protocol->TimeLimit[filed_for];
    protocol->TimeLimit[filed_for] = protocol->TimeLimit[filed_for ^ 1];
    protocol->TimeLimit[filed_for ^ 1] = engine;
  }
  if (filed_for >= 0) filed_for = protocol->computer;
}

void cmd_level(session_t &session, const command_args_t &args) {
  session.protocol->SearchDepth = 0;
  session.protocol->ST = 0;
  float minutes = 0.0f, seconds = 0.0f;
  if (sscanf(args.word[1], "%d %f:%f %d", &session.protocol->TCMove, &minutes, &seconds, &session.protocol->TCinc) == 4) {
    session.protocol->TCTime = minutes + seconds / 60.0f;
  } else if (sscanf(args.word[1], "%d %f %d", &session.protocol->TCMove, &session.protocol->TCTime, &session.protocol->TCinc) != 3) {
    Output("Error (incorrect number of parameters):%s %s\n", Printable(args.word[0]).c_str(), Printable(args.word[1]).c_str());
  }
  // A negative count is no period of moves: the whole game is then one period.
  session.protocol->TCMove = std::clamp(session.protocol->TCMove, 0, LEVEL_MOVES_MAX);
  session.protocol->TimeLimit[0] = session.protocol->TimeLimit[1] = session.protocol->TCTime * 60.0f;
  session.clocks_filed_for = -1;
  if (session.protocol->TCMove != 0) {
    session.protocol->NextPeriod = session.protocol->game.RealGameCnt + 2 * session.protocol->TCMove;
    OutputConsole("Time Control: %d moves in %.2f secs\n", session.protocol->TCMove,
                  static_cast<double>(session.protocol->TimeLimit[0]));
  } else if (session.protocol->TCinc != 0) {
    OutputConsole("Fischer increment of %d seconds\n", session.protocol->TCinc);
  } else {
    OutputConsole("Time Control: sudden death in %.2f secs\n", static_cast<double>(session.protocol->TimeLimit[0]));
  }
}

void cmd_nps(session_t &session, const command_args_t &args) { session.protocol->NPS = Number(args.word[1]); }

void cmd_otim(session_t &session, const command_args_t &args) {
  session.clocks_filed_for = EngineSideNext(session);
  FileClock(session, session.clocks_filed_for ^ 1, Number(args.word[1]));
}

void cmd_sd(session_t &session, const command_args_t &args) {
  session.protocol->SearchDepth = Number(args.word[1]);
  OutputConsole("Search to a depth of %d\n", session.protocol->SearchDepth);
}

void cmd_st(session_t &session, const command_args_t &args) {
  // Seconds, fractions allowed ("st 0.1" is 100 ms); 0 is no fixed time. Text
  // that is no such number is refused and the old time kept: read as 0 it
  // would hand the move to the clock, which may be far longer.
  const char *text = args.word[1];
  char *end = nullptr;
  errno = 0;
  const double seconds = *text != '\0' && !isspace(static_cast<unsigned char>(*text)) ? strtod(text, &end) : -1.0;
  if (end == nullptr || end == text || *end != '\0' || errno == ERANGE || !(seconds >= 0.0) ||
      seconds > ST_MAX_SECONDS) {
    Output("Error (invalid time per move): %s\n", Printable(args.word[0]).c_str());
    return;
  }
  session.protocol->ST = static_cast<float>(seconds);
}

void cmd_time(session_t &session, const command_args_t &args) {
  session.clocks_filed_for = EngineSideNext(session);
  FileClock(session, session.clocks_filed_for, Number(args.word[1]));
}
