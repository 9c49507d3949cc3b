#include "base/ini.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/fileio.h"
#include "base/log.h"
#include "base/util.h"

namespace {

constexpr int LINE_MAX_CHARS = INI_LINE_SIZE - 1;

bool IsComment(char c) { return c == '#' || c == ';'; }

// Copies line[from, to) into a field buffer of INI_LINE_SIZE characters.
void CopyField(char *dst, const char *line, int from, int to) {
  int n = to - from;
  if (n < 0) n = 0;
  if (n > LINE_MAX_CHARS) n = LINE_MAX_CHARS;
  memcpy(dst, line + from, static_cast<size_t>(n));
  dst[n] = '\0';
}

// True when position p is followed only by blanks and then the end or a comment.
bool OnlyBlanksToEnd(const char *line, int p, int n) {
  while (p < n && line[p] == ' ') p++;
  return p == n || IsComment(line[p]);
}

// Reads one line of at most LINE_MAX_CHARS characters (the line end is not stored; a
// longer line is returned in pieces). *ended tells whether the piece ended its line.
// Returns false at the end of the file.
bool ReadPiece(FILE *f, char *buf, bool *ended) {
  int n = 0, c = EOF;
  while (n < LINE_MAX_CHARS && (c = getc(f)) != EOF && c != '\n') buf[n++] = static_cast<char>(c);
  buf[n] = '\0';
  if (n == LINE_MAX_CHARS) {
    // Full piece: a line end right after it still belongs to this line.
    c = getc(f);
    if (c != '\n' && c != EOF) ungetc(c, f);
    *ended = (c == '\n' || c == EOF);
    return true;
  }
  *ended = true;
  return !(c == EOF && n == 0);
}

// A value can be written unquoted when the reader gives it back unchanged that way.
bool NeedsQuotes(const char *v) {
  size_t n = strlen(v);
  if (n == 0) return true;
  if (v[0] == ' ' || v[n - 1] == ' ') return true;
  if (v[0] == '"' || v[n - 1] == '"') return true;
  return strpbrk(v, "#;") != nullptr;
}

}  // namespace

line_type_t IniLineParse(const char *line, char *section, char *name, char *value) {
  section[0] = name[0] = value[0] = '\0';
  int n = 0;
  while (n < LINE_MAX_CHARS && line[n] != '\0' && line[n] != '\r' && line[n] != '\n') n++;

  int p = 0;
  while (p < n && line[p] == ' ') p++;
  if (p == n || IsComment(line[p])) return EMPTY_LINE;

  if (line[p] == '[') {
    int start = ++p;
    while (p < n && line[p] != ']' && !IsComment(line[p])) p++;
    if (p == n || line[p] != ']') return SYNTAX_ERROR;
    CopyField(section, line, start, p);
    return SECTION;
  }

  int name_start = p;
  while (p < n && line[p] != '=' && !IsComment(line[p])) p++;
  if (p == n || line[p] != '=') return SYNTAX_ERROR;
  int name_end = p;
  while (name_end > name_start && line[name_end - 1] == ' ') name_end--;
  CopyField(name, line, name_start, name_end);

  p++;
  while (p < n && line[p] == ' ') p++;
  if (p == n || IsComment(line[p])) return EMPTY_VALUE;

  if (line[p] == '"') {
    // The closing quote is the first one followed only by blanks and the end or a comment.
    int start = p + 1;
    for (int q = start; q < n; q++) {
      if (line[q] == '"' && OnlyBlanksToEnd(line, q + 1, n)) {
        CopyField(value, line, start, q);
        return NAME_VALUE;
      }
    }
    return SYNTAX_ERROR;
  }

  int start = p;
  while (p < n && !IsComment(line[p])) p++;
  int end = p;
  while (end > start && line[end - 1] == ' ') end--;
  if (end > start && line[end - 1] == '"') end--;
  CopyField(value, line, start, end);
  return NAME_VALUE;
}

void IniInit(ini_t *ini) {
  memset(ini, 0, sizeof *ini);
}

void IniFree(ini_t *ini) {
  for (int i = 0; i < ini->index && i < INI_MAX_ENTRIES; i++) {
    ini_entry_t *e = &ini->entries[i];
    my_string_clear(&e->section);
    my_string_clear(&e->name);
    my_string_clear(&e->value);
    my_string_clear(&e->comment);
  }
  IniInit(ini);
}

ini_entry_t *IniFind(ini_t *ini, const char *section, const char *name) {
  for (int i = 0; i < ini->index && i < INI_MAX_ENTRIES; i++) {
    ini_entry_t *e = &ini->entries[i];
    if (my_string_case_equal(e->section, section) && my_string_case_equal(e->name, name)) return e;
  }
  return nullptr;
}

void IniInsertEx(ini_t *ini, const char *section, const char *name, const char *value) {
  if (section == nullptr || name == nullptr) return;
  ini_entry_t *e = IniFind(ini, section, name);
  if (e == nullptr) {
    if (ini->index >= INI_MAX_ENTRIES) {
      Output("tellusererror IniInsert(): too many options\n");
      return;
    }
    e = &ini->entries[ini->index++];
    memset(e, 0, sizeof *e);
    my_string_set(&e->section, section);
    my_string_set(&e->name, name);
  }
  my_string_set(&e->value, value ? value : "");
}

void IniInsert(ini_t *ini, const char *section, const char *name, const char *value) {
  IniInsertEx(ini, section, name, value);
}

void IniStartIter(ini_t *ini) { ini->iter = 0; }

ini_entry_t *IniNext(ini_t *ini) {
  if (ini->iter < 0 || ini->iter >= ini->index || ini->iter >= INI_MAX_ENTRIES) return nullptr;
  return &ini->entries[ini->iter++];
}

int IniParse(ini_t *ini, const char *filename) {
  FILE *f = FileOpenRead(filename, "rb");
  if (f == nullptr) return 0;
  static char line[INI_LINE_SIZE], section[INI_LINE_SIZE], name[INI_LINE_SIZE], value[INI_LINE_SIZE];
  char current[INI_LINE_SIZE] = "Main";
  int line_no = 1;
  bool ended = true;
  while (ReadPiece(f, line, &ended)) {
    switch (IniLineParse(line, section, name, value)) {
      case SECTION:
        StrCopy(current, sizeof current, section);
        break;
      case NAME_VALUE:
        IniInsertEx(ini, current, name, value);
        break;
      case EMPTY_LINE:
      case EMPTY_VALUE:
        break;
      case SYNTAX_ERROR:
        Output("tellusererror ini_parse(): Syntax error in \"%s\": line %d\n", Printable(filename).c_str(), line_no);
        fclose(f);
        return 0;
    }
    if (ended) line_no++;
  }
  fclose(f);
  return 1;
}

void IniFromOption(ini_t *ini, option_list_t *option) {
  for (int i = 0; i < option->option_nb; i++) {
    const option_t *opt = &option->options[i];
    if (OptionIsButtonType(opt->type)) continue;
    IniInsertEx(ini, "qelchess", opt->name, opt->value);
  }
}

int IniFormatLine(char *buf, int size, const char *name, const char *value) {
  if (size < 2) {
    if (size == 1) buf[0] = '\0';
    return 0;
  }
  if (value == nullptr) value = "";
  // A line end inside a value would start a new line of the file.
  size_t vlen = strcspn(value, "\r\n");
  bool exact = value[vlen] == '\0';
  bool quote = NeedsQuotes(value) || vlen == 0;
  // Inside quotes, a quote followed by blanks and a comment character would end the value.
  if (quote) {
    for (size_t i = 0; i < vlen; i++) {
      if (value[i] != '"') continue;
      size_t j = i + 1;
      while (j < vlen && value[j] == ' ') j++;
      if (j < vlen && (value[j] == '#' || value[j] == ';')) exact = false;
    }
  }
  const char *q = quote ? "\"" : "";
  int n = snprintf(buf, static_cast<size_t>(size), "%s=%s%.*s%s", name, q, static_cast<int>(vlen), value, q);
  if (n < 0) n = 0;
  if (n > size - 2) {
    n = size - 2;
    exact = false;
  }
  buf[n] = '\n';
  buf[n + 1] = '\0';
  return exact;
}

bool IniSave(ini_t *ini, const char *filename, const char *tell) {
  char date[64];
  LocalTimeString(date, sizeof date);
  static char line[INI_LINE_SIZE];
  file_failure_t failure;
  const bool ok = FileWriteReplacing(filename, [&](FILE *f) {
    if (fprintf(f, "; Created: %s\n\n", date) < 0 || fputs("[qelchess]\n", f) < 0) return false;
    for (int i = 0; i < ini->index && i < INI_MAX_ENTRIES; i++) {
      const ini_entry_t *e = &ini->entries[i];
      if (!IniFormatLine(line, sizeof line, e->name, e->value)) Log("IniSave(): %s cannot be saved exactly\n", e->name);
      if (fputs(line, f) < 0) return false;
    }
    return true;
  }, &failure);
  if (ok) return true;
  if (failure.stage == file_failure_t::CREATE) {
    // The file (or the directory that is to hold it) cannot be created.
    const char *why = strerror(failure.error);
    Log("IniSave(): %s: %s.\n", filename, why);
    Output("%sIniSave(): %s: %s.\n", tell, Printable(filename).c_str(), why);
    return false;
  }
  FileReportWriteError(filename, failure);
  return false;
}

void IniApply(ini_t *ini) {
  // The log's file and mode first, so that the log opens where and how the file says.
  for (int pass = 0; pass < 2; pass++) {
    IniStartIter(ini);
    while (ini_entry_t *e = IniNext(ini)) {
      option_t *opt = OptionFind(&Option, e->name);
      if (opt == nullptr || OptionIsButtonType(opt->type)) continue;
      bool log_setup = my_string_case_equal(opt->name, "LogAppend") || my_string_case_equal(opt->name, "LogFile");
      if (log_setup == (pass == 0)) qelchess_set_option(e->name, e->value);
    }
  }
}
