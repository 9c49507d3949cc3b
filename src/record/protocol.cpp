/*
 * Holds the one protocol state, its defaults and the steps that keep it consistent. ProtocolInit
 * leaves progname empty until set_myname fills it, and ProtocolPlayerName then returns it for the
 * engine's side. The period functions count in plies, two per move, and compare NextPeriod with
 * the game's RealGameCnt.
 */
#include "record/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "base/log.h"
#include "base/util.h"

#ifndef QEL_VERSION
#define QEL_VERSION "0.1.0"
#endif

#ifdef QEL_BUILD_32BIT
#define QEL_BUILD_SUFFIX "-32"
#else
#define QEL_BUILD_SUFFIX "-64"
#endif

protocol_t Protocol;

void ProtocolInit(protocol_t *protocol) {
  protocol->protocol = 1;
  ProtocolSetConsole(protocol, isatty(fileno(stdout)) ? 1 : 0);
  protocol->tune = 0;
  protocol->TCinc = 0;
  // 40 moves in 5 minutes; the first period ends at ply 80.
  protocol->TCTime = 5.0f;
  protocol->TCMove = 40;
  protocol->SearchDepth = 0;
  protocol->TimeLimit[0] = protocol->TimeLimit[1] = 300.0f;
  protocol->NPS = 0;
  protocol->ST = 0;
  protocol->NextPeriod = 80;
  protocol->computer = 1;
  const char *logname = getenv("LOGNAME");
  my_string_set(&protocol->name, logname ? logname : "Unknown");
  GameInit(&protocol->game);
  protocol->state_flags.store(0);
  protocol->preanalyze_flags = 0;
  protocol->progname[0] = '\0';
}

void ProtocolSetConsole(protocol_t *protocol, int console) {
  protocol->console = console;
  LogSetConsole(console);
}

const char *ProtocolPlayerName(int colour) {
  if (Protocol.computer == colour) return Protocol.progname;
  return Protocol.name ? Protocol.name : "";
}

void ProtocolPeriodAfterMove(protocol_t *protocol) {
  // With TCMove 40 and NextPeriod 80, reaching ply 80 moves the end to 160.
  if (protocol->TCMove != 0 && protocol->game.RealGameCnt >= protocol->NextPeriod)
    protocol->NextPeriod += 2 * protocol->TCMove;
}

void ProtocolPeriodAfterTakeBack(protocol_t *protocol) {
  // With TCMove 40 and NextPeriod 160, going back to ply 79 leaves 81 plies, more than 80, so the
  // end returns to 80. At ply 80 it stays 160.
  if (protocol->TCMove != 0 && protocol->NextPeriod - protocol->game.RealGameCnt > 2 * protocol->TCMove)
    protocol->NextPeriod -= 2 * protocol->TCMove;
}

void set_myname(protocol_t *protocol) {
  snprintf(protocol->progname, sizeof protocol->progname, "%s %s%s%s%s", "QEL Chess", QEL_VERSION,
           QEL_BUILD_SUFFIX, "", "");
}

void ProtocolSetFlag(protocol_t *protocol, uint32_t flag) {
  protocol->state_flags.fetch_or(flag);
  Log("Set   0x%x\n", flag);
}

void ProtocolClearFlag(protocol_t *protocol, uint32_t flag) {
  // One atomic step: a separate load and store could wipe out a QUIT the input thread sets in
  // between.
  protocol->state_flags.fetch_and(~flag);
  Log("Clear 0x%x\n", flag);
}
