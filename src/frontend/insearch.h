#pragma once
// The in-search command tables of the two dialects (what a line arriving
// while the engine thinks does), and the command loop's side of the lines a
// search kept for later.

struct search_input_row_t;
struct session_t;

// xboard/console and UCI, ended by the row for every other word.
extern const search_input_row_t XboardInSearch[];
extern const search_input_row_t UciInSearch[];

// Hands both tables to the search.
void InSearchBind(void);
// Runs on the session, in the order they came, the lines the last search kept for later.
void RunKeptLines(session_t &session);
