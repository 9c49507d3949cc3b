#pragma once
// The xboard "option" command, shared by the command loop and the input polled
// during a search.

// Runs an "option NAME=VALUE" line (a bare "option NAME" pushes a button), between
// searches or during one; a malformed line, an unknown name or a value of the
// wrong kind is reported as an error and changes nothing.
void OptionApplyLine(const char *line);
