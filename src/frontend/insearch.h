#pragma once
// The in-search command tables of the two dialects (what a line arriving
// while the engine thinks does), and the command loop's side of the lines a
// search kept for later.

struct search_input_row_t;
struct session_t;

// xboard/console and UCI, ended by the row for every other word.
extern const search_input_row_t XBOARD_IN_SEARCH[];
extern const search_input_row_t UCI_IN_SEARCH[];

// Hands both tables to the search.
void InSearchBind(void);
// Runs on the session, in the order they came, the lines the last search kept for later.
void RunKeptLines(session_t &session);
