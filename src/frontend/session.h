#pragma once
// What the xboard/console command handlers share beyond the protocol record: whether the
// line waiting in the mailbox has been left for the command loop to execute.

struct session_t {
  // Set by a handler that released its own line and ran on (a count that listens for
  // input, the player list): the line waiting now is the next command.
  bool line_left_for_loop;
};

extern session_t Session;

// Called by a handler that released its own line and ran on: whatever line waits in the
// mailbox now is the next command, which the interpreter must leave for the command loop.
void LeaveNextLineForLoop(void);
