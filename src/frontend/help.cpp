/*
 * Holds the console help as one flat table of strings and prints it in two ways. The first
 * character of an entry is the only mark that tells a heading from a description line, and both
 * printers rely on it. HelpPrintTopic picks one heading and prints it with the description that
 * follows, while HelpPrintCommands walks the whole table and prints just the first words.
 * FirstWordLength cuts the arguments off a heading for both of them. The command table in
 * interp.cpp does not refer to these texts, so a new command needs its heading added here by hand.
 */
#include "frontend/help.h"

#include <cctype>
#include <cstring>

#include "base/log.h"

namespace {

// Length of the first word of text, leading white space skipped.
size_t FirstWordLength(const char *text) {
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  // Counting starts at the first character that is not white space, so n is a length and not an
  // offset into the caller's string. The casts to unsigned char are needed because isspace is
  // undefined for negative values other than EOF, and a plain char may be negative.
  size_t n = 0;
  while (text[n] && !isspace(static_cast<unsigned char>(text[n]))) n++;
  // "pgnsave FILENAME" gives 7. An empty or all-blank text gives 0, since both loops stop at the
  // terminating null.
  return n;
}

}  // namespace

// Order matters here: a description belongs to the heading or run of headings right above it, and
// an abbreviated topic goes to the earliest heading that fits. A blank line inside a description
// is written as a single blank, as under "manual", because an entry that does not begin with a
// blank counts as a heading and would cut the description short. The null entry at the end stops
// every loop over the table. The extern declaration in help.h gives this const array external
// linkage; without it the name would be local to this file.
const char *const helpstr[] = {
    "stop",
    " move now",
    "?",
    " move now",
    "+",
    " display current line during thinking",
    ".",
    " diplay current move with time and nodecount during thinking",
    "quit",
    " quit the program.",
    "exit",
    " In analysis mode this stops analysis, otherwise it quits the program.",
    "help",
    " Produces a help blurb corresponding to this list of commands.",
    "book",
    " add - adds a pgn-file (1st argument) to a qelchess (.dat) book (2nd argument)",
    " convert - convert a qelchess (.dat) book (1st argument) to a polyglot (.bin) book (2nd argument)",
    " on - enables use of the book",
    " off - disables the use of the book",
    " best - play the best move from the book",
    " random - play a move from the book with probability given by its weight",
    "dump",
    " on - start dumping tree",
    " off - stop dumping tree",
    "variant",
    " normal - play normal chess",
    " fischerandom - play Fischer Random Chess",
    "version",
    " prints out the version of this program",
    "pgnsave FILENAME",
    " saves the game so far to the file from memory",
    "pgnload FILENAME",
    " loads the game in the file into memory",
    "annotate IN.pgn OUT.pgn [SECONDS]",
    " Searches every position of every game in IN.pgn for SECONDS (default 1,",
    " fractions allowed), from the last move back to the first, and writes the",
    " games to OUT.pgn with a comment after each move: the evaluation from",
    " White's view and the depth, as {+0.35/14} (#3: White mates in 3, #-2:",
    " Black mates in 2, with the depth that found the mate).",
    " A move that loses against the engine's choice gets a mark and the engine's",
    " line as a variation: $6 (dubious) from 50 centipawns on, $2 (mistake) from",
    " 100, $4 (blunder) from 300; a blunder also gets a line showing how it is",
    " punished, unless the game went that way. No marks while the position is",
    " decided (both moves keep 5 pawns or more for the same side).",
    " Tags, result and the comments of IN.pgn are kept, its variations are",
    " dropped; an Annotator tag names the engine. A game that cannot be read (an",
    " illegal move or FEN, bad text) is reported with its move and skipped.",
    " Beside OUT.pgn, OUT-N.svg draws the evaluation curve of game N of IN.pgn",
    " (clamped to 10 pawns, mates at the edge) with the marked moves; curves of",
    " an earlier run for games not drawn now are removed. Uses the hash table",
    " and threads set, no book, and the tablebases' scores. OUT.pgn is replaced",
    " only when the new one is complete, and not at all when IN.pgn holds no",
    " readable game; a path that cannot be written fails before any search.",
    " A typed line stops the run after the current position (what is done is",
    " written); the end of input does not, so a script's run finishes.",
    "perft DEPTH",
    " computes the number of positions with given depth",
    "perftdiv DEPTH",
    " computes the perft values of the moves in this position",
    "perftmc DEPTH",
    " estimates the number of positions with given depth using Monte Carlo sampling",
    "force",
    "manual",
    " Makes the program stop moving. You may now enter moves",
    " to reach some position in the future.",
    " ",
    "go",
    " Computer takes whichever side is on move and begins its",
    " thinking immediately",
    "post",
    " Arranges for verbose thinking output showing variation, score,",
    " time, depth, etc.",
    "nopost",
    " Turns off verbose thinking output",
    "name NAME",
    " Lets you input your name. Also writes the log.nnn and a",
    " corresponding game.nnn file. For details please see",
    " auxillary file format sections.",
    "result",
    " Mostly used by Internet Chess server.",
    " add time to the clock with level or time in that case.",
    "rating COMPUTERRATING OPPONENTRATING",
    " Inputs the estimated rating for computer and for its opponent",
    "new",
    " Sets up new game (i.e. positions in original positions)",
    "time",
    " Inputs time left in game for computer in hundredths of a second.",
    " Mostly used by Internet Chess server.",
    "hash",
    " on - enables using the memory hash table to speed search",
    " off - disables the memory hash table",
    "hashsize N",
    " Sets the hash table to permit storage of N positions",
    "memory N",
    " Sets the amount of memory used in MegaBytes.",
    "cores N",
    " Sets the number of threads that search.",
    "egtpath gaviota|syzygy PATH",
    " Sets the Gaviota or the Syzygy tablebase directories",
    "nps N",
    " Sets the node rate (currently not working).",
    "option NAME [= VALUE]",
    " If VALUE is not present pushes the button NAME",
    " Otherwise sets option NAME equal to VALUE",
    "null",
    " on - enables using the null move heuristic to speed search",
    " off - disables using the null move heuristic",
    "playother",
    " Leave force mode and play other side.",
    "xboard",
    " on - enables use of xboard/winboard",
    " off - disables use of xboard/winboard",
    "level MOVES MINUTES:SECONDS INCREMENT",
    " Sets time control to be MOVES in MINUTES:SECONDS with each move giving",
    " an INCREMENT (in seconds, i.e. Fischer-style clock).",
    "load",
    "epdload",
    " Loads a position in EPD format from disk into memory.",
    "save",
    "epdsave",
    " Saves game position into EPD format from memory to disk.",
    "sd N",
    " Sets the program to look N ply (half-moves) deep for every",
    " search it performs. If there is a checkmate or other condition",
    " that does not allow that depth, then it will not be ",
    "solve FILENAME",
    "solveepd FILENAME",
    " Solves the positions in FILENAME",
    "solvests FILENAME",
    " Solves the STS suite (taking into account the scores in c0)",
    "remove",
    " Backs up two moves in game history",
    "undo",
    " Backs up one move in game history",
    "usage",
    " Display command line syntax",
    "show",
    " board - displays the current board",
    " time - displays the time settings",
    " moves - shows all moves using one call to routine",
    " escape - shows moves that escape from check using one call to routine",
    " noncapture - shows non-capture moves",
    " quietchecks - shows non-capturing, not discovered checks",
    " capture - shows capture moves",
    " eval [or score] - shows the evaluation per piece and overall; alpha beta may be given as arguments",
    " game - shows moves in game history",
    " pin - shows pinned pieces",
    " pawns - shows pawns with special features",
    " pst - print pst tables",
    " hash - shows current hash table entry",
    " quiesce - shows quiescent evaluation of current position; alpha beta may be given as arguments",
    "test",
    " movelist - reads in an epd file and shows legal moves for its entries",
    " capture - reads in an epd file and shows legal captures for its entries",
    " movegenspeed - tests speed of move generator",
    " capturespeed - tests speed of capture move generator",
    " eval - reads in an epd file and shows evaluation for its entries",
    " evalspeed tests speed of the evaluator",
    "bk",
    " show moves from opening book.",
    "bench",
    " compute NPS.",
    "setboard FEN",
    " Sets up the position given in FEN; the game restarts from it.",
    "edit",
    " Not implemented: answers with an error. Use setboard FEN instead.",
    "hint",
    " Shows a move for the side to move: the only legal move, a book or",
    " tablebase move, or the move the hash table holds for the position.",
    "analyze",
    " Analysis mode: the engine searches the current position and shows its",
    " thinking until the next command; moves may be entered. exit leaves it.",
    "exclude MOVE|all",
    " In analysis mode, leaves MOVE (or every move) out of the analysis of",
    " this position; the analysis restarts.",
    "include MOVE|all",
    " Takes MOVE (or every move) back into the analysis of this position.",
    "easy",
    " Turns off thinking on the opponent's time (pondering).",
    "hard",
    " Turns on thinking on the opponent's time (pondering).",
    "st SECONDS",
    " Sets a fixed time of SECONDS for every move.",
    "otim N",
    " Inputs time left in game for the opponent in hundredths of a second.",
    "list [name|score|reverse]",
    " Lists the players of the player database with the engine's results",
    " against them; list ? explains the orders.",
    "ping N",
    " Answers pong N once every command before it has been carried out.",
    "protover N",
    " Starts the xboard protocol: prints the features and the options.",
    "accepted",
    "rejected",
    " The xboard GUI's answer to a feature; nothing is done.",
    "computer",
    " Tells the engine that its opponent is a program; nothing is done.",
    "draw",
    " A draw offer; it is ignored.",
    "random",
    " Adds a random term of 0 or 1 centipawn to the evaluation until the next new game.",
    "weights [FILENAME]",
    " writes the evaluation weights in force to FILENAME, or shows them, in the",
    " form the option WeightsFile reads",
    nullptr,
};

// Prints the help of the first heading that starts with topic; false when none does.
bool HelpPrintTopic(const char *topic) {
  // The topic must not be null. An empty one has length 0, which equals no heading's first word
  // but is a prefix of every heading, so the second pass settles on the first entry of the table.
  size_t length = strlen(topic);
  // Declared outside the loops because its final position is the result of the search: it rests on
  // the matching heading, or on the null entry when nothing matched.
  int i = 0;
  // A command's own heading first ("st" is a command and the start of "stop"),
  // then the first heading that starts with the topic.
  for (; helpstr[i]; i++)
    if (helpstr[i][0] != ' ' && FirstWordLength(helpstr[i]) == length && strncmp(helpstr[i], topic, length) == 0)
      break;
  // The first pass compares whole first words, so "st" passes over "stop" (length 4) and reaches
  // "st SECONDS". This pass drops the length test and catches abbreviations: "pgn" finds "pgnsave
  // FILENAME", the first of the two headings it fits. Both comparisons are case-sensitive.
  if (helpstr[i] == nullptr)
    for (i = 0; helpstr[i]; i++)
      if (helpstr[i][0] != ' ' && strncmp(helpstr[i], topic, length) == 0) break;
  // Still on the null entry after both passes, so no heading begins with the topic.
  if (helpstr[i] == nullptr) {
    // The topic is echoed through Printable instead of directly. The object it returns lives until
    // the end of this statement, so the pointer from c_str() is valid while Output runs.
    Output("Help for command %s not found\n\n", Printable(topic).c_str());
    return false;
  }
  // Only the matched heading is printed, then i moves on to look for its description. For "load"
  // the loop below steps over "epdload" and stops at the line both share, so the other name is not
  // shown.
  Output("%s\n", helpstr[i++]);
  // Commands that share one description stand one after the other.
  while (helpstr[i] && helpstr[i][0] != ' ') i++;
  // Prints up to the next heading. The null test has to come before the look at the first
  // character, because the description of the last heading runs into the end of the table.
  for (; helpstr[i] && helpstr[i][0] == ' '; i++) Output("%s\n", helpstr[i]);
  return true;
}

// Lays the first words out in rows, in table order and without sorting. Headings that share a
// description are each listed.
void HelpPrintCommands() {
  Output("List of commands: (help COMMAND to get more help)\n");
  // Characters printed so far in the current row, the separating blanks included.
  int count = 0;
  for (int i = 0; helpstr[i]; i++) {
    if (helpstr[i][0] == ' ') continue;
    // The precision in "%.*s" must be an int, hence the cast. Printing length characters from the
    // start of the entry gives exactly the first word, because a heading has no leading blank that
    // FirstWordLength would have skipped.
    int length = static_cast<int>(FirstWordLength(helpstr[i]));
    Output("%.*s  ", length, helpstr[i]);
    // The 2 stands for the two blanks printed after each word.
    count += length + 2;
    // Tested after the word is out, so a row may run past 60 but no word is split. In the first
    // row "variant" brings count to 54 and "version" to 63, which ends the row. The longest word,
    // "playother", takes 11 with its blanks, so a row stays within 71 characters.
    if (count > 60) {
      Output("\n");
      count = 0;
    }
  }
  // Ends the last row, which is usually only partly filled.
  Output("\n");
}
