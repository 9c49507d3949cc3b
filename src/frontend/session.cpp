/*
 * Defines the program's session and splits a command line into handler arguments.
 */
#include "frontend/session.h"

#include "base/input.h"
#include "record/protocol.h"

session_t Session = {&Protocol, false, false, -1, {}};

command_args_t CommandArgs(char *line) {
  command_args_t args;
  args.line = line;
  InputSplit(line, args.word);
  return args;
}
