#pragma once
// The xboard/console command interpreter: one input line is split into words, its first
// word looked up in the command table and the handler called with the session and the
// words; a line that names no command is the user's move.

#include "frontend/session.h"

// One row of the command table.
struct command_t {
  const char *name;
  void (*method)(session_t &session, const command_args_t &args);
};

// The command table in lookup order (first exact match wins), ended by a row
// with a null name.
extern const command_t commands[];
// Rows of the command table, the terminating row not counted.
inline constexpr int COMMAND_COUNT = 70;

// Executes the line waiting in the mailbox on the session and releases it, unless the
// handler already did.
void parse_input(session_t &session);
// Executes one line (trimmed in place) as parse_input does, without the
// mailbox: the handler of its first word gets the session and the line's words.
void ParseLine(session_t &session, char *line);
