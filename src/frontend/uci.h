#pragma once
// The UCI front end: reads the GUI's lines, keeps the position it sets up,
// answers "uci", "isready" and "setoption", and searches on "go".
#include <string>

#include "frontend/ucirecord.h"

struct option_t;
struct session_t;

// "UCI_Chess960": positions and moves follow the Fischer Random castling rules. Set by the
// option's hook.
extern int UciChess960;

// Reads and executes UCI commands on the session until QUIT is set.
void UciMainLoop(session_t &session);
// The start position (Fischer Random castling rules when "UCI_Chess960" is
// on), no command, no option name or value, every number zero.
void UciInit(uci_t *uci);
// Parses one line into uci. Works on its own copy of the line: the shared
// input words are never touched, since the mailbox may already hold the next
// line. A "position" whose set-up is rejected leaves the previous position.
void UciFromString(uci_t *uci, const char *s);
// Executes the parsed command on the session.
void UciCmd(session_t &session, uci_t *uci);
// The reply to "uci": the id lines, one "option" line per exported option (every
// option with the session's --tune) and "uciok".
void UciSendOptions(const session_t &session);
// The "option name ..." line of one option, without a line end.
void UciFormatOptionLine(std::string *line, const option_t *opt);
