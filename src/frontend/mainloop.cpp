#include "frontend/mainloop.h"

#include "shell/input.h"
#include "shell/protocol.h"

// Until the command interpreter joins, lines are read and released without being
// executed; the loop ends on "quit" or at the end of input.
void MainLoop(void) {
  while (!ProtocolFlag(&Protocol, QUIT)) {
    InputWait();
    char *line = InputLook();
    if (line == nullptr) continue;
    split_input(line);
    if (ProtocolFlag(&Protocol, QUIT)) break;
    InputWakeup();
  }
}
