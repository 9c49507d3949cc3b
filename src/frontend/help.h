#pragma once
// The help of the xboard/console commands, kept as data: a table of headings and their
// descriptions, and the two ways "help" prints it.

// The help text: a heading line (no leading blank) followed by its description lines
// (one leading blank each); ended by a null entry. Commands that share a description
// stand one after the other.
extern const char *const helpstr[];

// Prints the help of topic: the heading that is the command itself, else the first one
// that starts with topic. False (after a message) when none does.
bool HelpPrintTopic(const char *topic);
// Prints the list of commands, the first word of every heading.
void HelpPrintCommands();
