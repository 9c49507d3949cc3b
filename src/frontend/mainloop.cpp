#include "frontend/mainloop.h"

#include "frontend/cmd.h"
#include "shell/input.h"
#include "shell/log.h"
#include "shell/protocol.h"

void MainLoop(void) {
  while (!ProtocolFlag(&Protocol, QUIT)) {
    Log("Waiting for input...\n");
    InputWait();
    Log("Parsing input...\n");
    parse_input();

    // The computer's move (DoComputerMove) comes here with the search: when
    // THINK is set, MANUAL is clear, the game has no result and QUIT is clear.

    // A waiting line is executed before anything else.
    if (InputLook() != nullptr || ProtocolFlag(&Protocol, QUIT)) continue;

    // Pondering (HARD set, a ply played, MANUAL clear, no result) and endless
    // analysis (ANALYZE) use this idle time once the search exists.
  }
  InputCleanup();
}
