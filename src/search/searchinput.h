#pragma once
// Input lines that arrive while a search runs. For each dialect one table,
// bound at start-up by the front end, says by the line's first word what the
// line does: it is answered at once and the search goes on, kept for the
// command loop until the search is over, ends the search (and waits in the
// mailbox for the command loop), or is dropped. The table has one column for
// the engine's own timed move and one for the endless searches (pondering,
// analysis, "go infinite" and the wait that follows them).
//
// Adding a word: one row in the dialect's table (frontend/insearch.cpp), and
// for an answer a function of type search_answer_t.
#include <cstddef>
#include <cstdint>

struct searchparams_t;
struct searchdata_t;
struct searchstats_t;

enum class input_action_t : uint8_t {
  DROP,    // released and ignored
  ANSWER,  // the row's answer runs at once; the line is then released
  KEEP,    // copied and released; the command loop runs it when the search is over
  END,     // ends the search; the line stays in the mailbox for the command loop
};

// What the search does after an answer.
enum class answer_then_t : uint8_t {
  GO_ON,        // searches on
  CHECK_CLOCK,  // looks at the clock at once (the limits may have changed)
  END_SEARCH,   // ends (the line was answered and is released)
};

// What an answer sees: the running search and its line, already split into
// token. finished: the search is over and only waits for the word that ends it.
struct search_input_t {
  searchparams_t *searchparams;
  searchdata_t *searchdata;
  searchstats_t *searchstats;
  char *line;
  bool finished;
};

using search_answer_t = answer_then_t (*)(search_input_t *in);

struct search_input_row_t {
  const char *word;        // first word of the line; null ends the table and stands for every other word
  input_action_t own;      // while the engine thinks about its own move
  input_action_t endless;  // while it ponders, analyses or searches without a limit
  search_answer_t answer;  // for input_action_t::ANSWER
  bool cancels_move;       // ending the engine's own search, it also cancels the move found
};

// The dialect's table (protocol 1 xboard/console, 0 UCI), held by pointer; a
// dialect never bound drops every line of a timed search and ends an endless one.
void SearchInputBind(int protocol, const search_input_row_t *rows);
// The row of a line's first word: its own row, else the table's last row.
const search_input_row_t *SearchInputRow(int protocol, const char *line);
// True for a line after which the GUI no longer expects the move of the
// engine's own search (a new game, force mode, a result, quit).
bool SearchInputCancelsMove(int protocol, const char *line);

// What came of a waiting line.
enum class input_outcome_t : uint8_t { GO_ON, CHECK_CLOCK, END };
// Deals with the line waiting in the mailbox (in->line, split into token) as
// the table of the search's dialect says, releasing it unless it ends the search.
// A test-suite search (searchparams->suite) plays no move for a line to wait
// for: a line the table keeps until the move is out ends it instead, and the
// suite answers the line before it goes on (SearchInputAnswerBetween).
input_outcome_t SearchInputTake(search_input_t *in);
// Between two searches of a test suite: answers the waiting line (in->line,
// split into token) and releases it when its row keeps it during the
// engine's own search and has an answer ("ping"); false, and the line left
// where it is, otherwise.
bool SearchInputAnswerBetween(search_input_t *in);

// Looks at the input mailbox once, as the table says: answers a line, keeps
// it, or abandons the search for a line that must end it (left in the mailbox).
void SearchCheckInput(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats);

// Kept lines, oldest first. Keep copies a line (false when there is no room
// or the line is too long: the caller then ends the search instead).
bool SearchInputKeep(const char *line);
// Copies the oldest kept line into out (size bytes) and forgets it; false when none.
bool SearchInputTakeKept(char *out, size_t size);
// Longest line that can be kept.
inline constexpr size_t SEARCH_KEPT_LINE_MAX = 255;

// Answers owned by the search.
// ".": "stat01: time nodes depth moves-left moves current-move".
answer_then_t SearchAnswerStat01(search_input_t *in);
// "+": the line from the root to the node being searched (the principal
// variation once the search is over).
answer_then_t SearchAnswerLine(search_input_t *in);
// UCI "ponderhit": the ponder search becomes a timed one; ends the wait of one
// that is over.
answer_then_t SearchAnswerPonderHit(search_input_t *in);
