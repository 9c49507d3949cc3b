#pragma once
// The settings file: INI-style name=value lines under [section] headings.

#include "base/option.h"

constexpr int INI_MAX_ENTRIES = 256;
constexpr int INI_LINE_SIZE = 4096;  // buffer size of a line and of each parsed field

enum line_type_t { SYNTAX_ERROR = 0, EMPTY_LINE = 1, NAME_VALUE = 2, EMPTY_VALUE = 3, SECTION = 4 };

struct ini_entry_t {
  char *section;
  char *name;
  char *value;
  char *comment;
};

struct ini_t {
  ini_entry_t entries[INI_MAX_ENTRIES];
  int index;  // entries in use
  int iter;
};

// Parses one line (only its first INI_LINE_SIZE - 1 characters are looked at); section,
// name and value are buffers of INI_LINE_SIZE characters.
line_type_t IniLineParse(const char *line, char *section, char *name, char *value);

void IniInit(ini_t *ini);
// Reads a file; 1 on success, 0 when it cannot be opened or has a syntax error.
int IniParse(ini_t *ini, const char *filename);
void IniInsertEx(ini_t *ini, const char *section, const char *name, const char *value);
void IniInsert(ini_t *ini, const char *section, const char *name, const char *value);
ini_entry_t *IniFind(ini_t *ini, const char *section, const char *name);
void IniStartIter(ini_t *ini);
ini_entry_t *IniNext(ini_t *ini);
// One entry in section "qelchess" for every stored (non-button) option, in registry order.
void IniFromOption(ini_t *ini, option_list_t *option);
// Writes the record under one "[qelchess]" heading; values that would not read back whole
// are quoted. False when the file could not be written (the failure is reported; a file that
// cannot be created is told to the user on a line led by tell, the dialect's form:
// "tellusererror " for xboard, "info string " for UCI).
bool IniSave(ini_t *ini, const char *filename, const char *tell);
// Frees every entry's texts and empties the record.
void IniFree(ini_t *ini);
// Formats one "name=value" line with its line end into buf (cut to size - 1 characters,
// the line end kept), quoting the value when it would not read back whole unquoted.
// Returns 1 when the line reads back to exactly this value, 0 when no form can.
int IniFormatLine(char *buf, int size, const char *name, const char *value);
// Applies the entries of a parsed settings file to the option registry: entries naming a
// stored (non-button) option, in file order; the log's "LogAppend" and "LogFile" entries
// first, so that the log is opened where and how the file says.
void IniApply(ini_t *ini);
