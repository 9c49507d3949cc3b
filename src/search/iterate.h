#pragma once
// The root of the search: iterative deepening with aspiration windows over
// the root move list, the thinking lines of both dialects and the UCI
// "bestmove" line.
#include "board/board.h"
#include "board/movelist.h"
#include "search/searchparams.h"
#include "search/searchstats.h"

struct searchdata_t;

// Deepest iteration the driver starts.
inline constexpr int MAX_ITERATION_DEPTH = 150;
// Most lines a search reports at once ("MultiPV").
inline constexpr int MULTIPV_MAX = 64;

// Searches board (unchanged on return) under the limits of searchparams; the
// best move, its score and line are left in searchstats. RootPV is 0 when the
// side to move has no legal move.
void Iterate(board_t *board, searchparams_t *searchparams, searchstats_t *searchstats);

// A helper thread's search of the same root (board, a copy of root) with
// its own record: iterations until the main thread stops it.
void IterateHelper(board_t *board, const board_t *root, searchparams_t *searchparams, searchdata_t *searchdata,
                   searchstats_t *searchstats, movelist_t *movelist);

// One pass over the root moves at RootDepth within (RootAlpha, RootBeta);
// movelist must not be empty. Reorders the list for the next pass.
void SearchRoot(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                searchstats_t *searchstats, movelist_t *movelist);

// Kinds of thinking line.
enum { SHOW_FAIL_LOW = 1, SHOW_FAIL_HIGH = 2, SHOW_NEW_BEST = 3, SHOW_FINAL = 4 };
// Prints one line of thinking: UCI "info" in the UCI dialect, otherwise the
// xboard line when post is set.
void ShowLine(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
              searchstats_t *searchstats, int c);
void ShowLineUci(board_t *board, searchparams_t *searchparams, searchdata_t *searchdata,
                 searchstats_t *searchstats, int c);
// Prints "bestmove ..." (with " ponder ..." when the line has a reply), or
// "bestmove 0000" when there is no move.
void ShowBestMove(board_t *board, searchstats_t *searchstats);

// The UCI score text ("cp 12", "mate 3", "mate -2") into out (at least 20 bytes).
void ScoreToUci(int score, char *out);
// The score of a thinking line for an xboard GUI: centipawns, or for a mate
// XBOARD_MATE + N (mate in N moves) and -XBOARD_MATE - N (mated in N moves).
inline constexpr int XBOARD_MATE = 100000;
int ScoreToXboard(int score);
