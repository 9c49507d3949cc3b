// Engine settings: table sizes ("memory", "hashsize"), cores, the xboard "option" line,
// the book, tablebase paths, pondering ("easy", "hard") and the search and evaluation
// switches the console offers ("hash", "null", "dump", "random").

#include "frontend/cmd.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "book/book.h"
#include "frontend/cmdutil.h"
#include "frontend/optioncmd.h"
#include "frontend/tablesize.h"
#include "record/protocol.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "base/option.h"
#include "base/util.h"
#include "tablebase/syzygy.h"

namespace {

// Largest hash size in slots that "hashsize" accepts (the command line's limit).
constexpr int64_t HASHSIZE_MAX = 67108863;
// Longest file name the book commands take.
constexpr size_t BOOK_NAME_MAX = 4095;

// Reads the two file names of "book add"/"book convert" from text; false when
// there are fewer than two or a name is too long to be a file name.
bool TwoFileNames(const char *text, std::string *first, std::string *second) {
  std::string *names[2] = {first, second};
  for (std::string *name : names) {
    while (*text && isspace(static_cast<unsigned char>(*text))) text++;
    size_t n = FirstWordLength(text);
    if (n == 0 || n > BOOK_NAME_MAX) return false;
    name->assign(text, n);
    text += n;
  }
  return true;
}

// The switch of "hash", "null" and "dump": "on" sets the option to 1 and "off" to 0;
// returns which, or -1 for any other word, which leaves the option alone.
int SwitchOption(const char *word, const char *option) {
  const int on = tokeneq(word, "on") ? 1 : tokeneq(word, "off") ? 0 : -1;
  if (on >= 0) qelchess_set_option(option, on ? "1" : "0");
  return on;
}

}  // namespace

void cmd_memory(session_t &, const command_args_t &args) {
  // A size that is no number would read as 0 and shrink the table to its
  // smallest: it is refused, and the table stays as it is.
  int64_t total = 0;
  if (args.word[1][0] == '\0' || !StrToInt64Exact(args.word[1], &total)) {
    Output("Error (invalid memory size): %s\n", Printable(args.word[1]).c_str());
    return;
  }
  int cache = OptionGetInt(&Option, "GaviotaTbCache");
  OutputConsole("Reserving %dMb for GTBCache.\n", cache);
  // The rest goes to the hash table, kept inside the range of the "Hash" option.
  int64_t mb = std::clamp<int64_t>(total, INT32_MIN, INT32_MAX) - cache;
  const option_t *hash = OptionFind(&Option, "Hash");
  int64_t low = hash ? StrToIntSat(hash->min) : 1;
  int64_t high = hash ? StrToIntSat(hash->max) : 1536;
  if (mb < low) mb = low;
  if (mb > high) mb = high;
  TableSizeSetMb(static_cast<unsigned>(mb));
}

void cmd_hashsize(session_t &, const command_args_t &args) {
  if (args.word[1][0] == '\0') {
    Output("Current HashSize is %d slots\n", static_cast<int>(TTable.Size));
    return;
  }
  int64_t size = 0;
  // A count that is no number, negative or beyond the limit keeps the table as it is.
  if (!StrToInt64Exact(args.word[1], &size) || size < 0 || size > HASHSIZE_MAX) {
    Output("Error (hashsize out of range): %s\n", Printable(args.word[1]).c_str());
    return;
  }
  TableSizeSetSlots(static_cast<unsigned>(size));
}

// The GUI's share of cores for the search: the "Threads" option, kept inside its range.
void cmd_cores(session_t &, const command_args_t &args) {
  const option_t *threads = OptionFind(&Option, "Threads");
  int64_t n = Number(args.word[1]);
  int64_t low = threads ? StrToIntSat(threads->min) : 1;
  int64_t high = threads ? StrToIntSat(threads->max) : 1;
  if (n < low) n = low;
  if (n > high) n = high;
  char text[24];
  snprintf(text, sizeof text, "%d", static_cast<int>(n));
  // Through the option's change path, as a GUI's "option Threads=N" would go.
  qelchess_set_option("Threads", text);
}

void cmd_option(session_t &, const command_args_t &args) { OptionApplyLine(args.line); }

void cmd_book(session_t &, const command_args_t &args) {
  const char *arg = args.word[1];
  if (tokeneq(arg, "add")) {
    std::string pgn, book;
    if (!TwoFileNames(args.word[2], &pgn, &book)) {
      Output("The syntax to add a new book is:\n  book add file.pgn book.dat\n");
      return;
    }
    BookAdd(pgn.c_str(), book.c_str());
  } else if (tokeneq(arg, "convert")) {
    std::string book, polyglot;
    if (!TwoFileNames(args.word[2], &book, &polyglot)) {
      Output("The syntax to convert a book to polyglot format is: \n  book convert book.dat book.bin\n");
      return;
    }
    BookConvert(polyglot.c_str(), book.c_str());
  } else if (tokeneq(arg, "on")) {
    qelchess_set_option("OwnBook", "true");
    Output("book now on.\n");
  } else if (tokeneq(arg, "off")) {
    qelchess_set_option("OwnBook", "off");
    Output("book now off.\n");
  } else if (tokeneq(arg, "best")) {
    qelchess_set_option("BookRandom", "false");
    Output("book now best.\n");
  } else if (tokeneq(arg, "random")) {
    qelchess_set_option("BookRandom", "true");
    Output("book now random.\n");
  }
}

void cmd_egtpath(session_t &, const command_args_t &args) {
  if (tokeneq(args.word[1], "gaviota"))
    qelchess_set_option("GaviotaTbPath", args.word[2]);
  else if (tokeneq(args.word[1], "syzygy") && SyzygyAvailable())
    qelchess_set_option("SyzygyPath", args.word[2]);
}

void cmd_easy(session_t &session, const command_args_t &) { ProtocolClearFlag(session.protocol, HARD); }

void cmd_hard(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, HARD); }

void cmd_hash(session_t &, const command_args_t &args) {
  const int on = SwitchOption(args.word[1], "UseTT");
  if (on >= 0) Output("Hashing %s\n", on ? "on" : "off");
}

void cmd_null(session_t &, const command_args_t &args) {
  const int on = SwitchOption(args.word[1], "NullMovePruning");
  if (on >= 0) Output("Null moves %s\n", on ? "on" : "off");
}

void cmd_dump(session_t &, const command_args_t &args) {
  const int on = SwitchOption(args.word[1], "DumpTree");
  if (on == 1) Output("Dumping tree to %s\n", LogDump.filename);
  if (on == 0) Output("Stop dumping tree\n");
}

void cmd_random(session_t &, const command_args_t &) { qelchess_set_option("RandomizeEval", "true"); }
