#include "frontend/diag.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/genmove.h"
#include "board/movelist.h"
#include "board/perft.h"
#include "frontend/session.h"
#include "eval/eval.h"
#include "eval/hung.h"
#include "board/pin.h"
#include "board/pst.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/score.h"
#include "record/game.h"
#include "search/history.h"
#include "search/quiesce.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/sort.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"
#include "base/timer.h"
#include "base/util.h"
#include "tablebase/syzygy.h"


namespace {

void CurrentBoard(const session_t &session, board_t *board) { BoardFromGame(board, &session.protocol->game, -2); }

// The hash notice of "perft"/"perftdiv"; clears the table when it is used. 1 when hashing.
int PerftHashSetup() {
  if (SearchOptions.UseTT) {
    Output("Using %dMb of hash. \"hash off\" to disable. \"memory xxx\" to set other values.\n",
           static_cast<int>(TTableGetSizeMb(&TTable)));
    TTableZero(&TTable);
    return 1;
  }
  Output("Hash disabled. \"hash on\" to enable.\n");
  return 0;
}

// Deepest count the perft commands start: every ply of the count is a frame
// on the stack, and no count beyond a handful of plies ever finishes anyway.
constexpr int MAX_PERFT_DEPTH = MAXPLYDEPTH;

// Reads the depth of a perft command; false (after a message) when it is too deep.
// A depth below 0 counts as 0 (only the position itself): the counts work out
// the depth of the plies below, which must not wrap around to a huge one.
bool PerftDepth(const command_args_t &args, int *depth) {
  *depth = StrToIntSat(args.word[1]);
  if (*depth > MAX_PERFT_DEPTH) {
    Output("Error (depth above %d): %s\n", MAX_PERFT_DEPTH, Printable(args.word[0]).c_str());
    return false;
  }
  if (*depth < 0) *depth = 0;
  return true;
}

// Prints a move list of "show", scored as the search would order it, and its size.
void ShowList(const board_t *board, movelist_t *movelist, bool captures) {
  if (captures)
    SortCaptures(board, movelist);
  else
    SortRoot(board, movelist);
  MoveListShow(board, movelist);
  Output("No. of moves generated = %ld\n", static_cast<long>(movelist->gencnt));
}

// "show pst P C S": piece letter, colour letter (b black, else white), stage 0 or 1.
void ShowPst(const char *rest) {
  char words[3][16];
  int n = 0;
  const char *p = rest;
  while (n < 3) {
    while (*p == ' ' || *p == ',' || *p == '\t') p++;
    if (*p == '\0') break;
    size_t len = 0;
    while (p[len] && p[len] != ' ' && p[len] != ',' && p[len] != '\t') len++;
    if (len >= sizeof words[0]) return;
    memcpy(words[n], p, len);
    words[n][len] = '\0';
    p += len;
    n++;
  }
  if (n < 3 || words[0][1] != '\0') return;
  static const char kinds[] = "pnbrqk";
  const char *kind = strchr(kinds, tolower(static_cast<unsigned char>(words[0][0])));
  if (kind == nullptr || words[0][0] == '\0') return;
  int color = (words[1][0] == 'b') ? 1 : 0;
  int64_t stage = -1;
  if (!StrToInt64Exact(words[2], &stage) || (stage != 0 && stage != 1)) return;
  PSTShow(static_cast<int>(kind - kinds) + 1, color, static_cast<int>(stage));
}

// The window "alpha beta" of "show eval"/"show quiesce"; missing numbers keep
// the open bounds, numbers beyond them are clamped to them.
void ParseShowWindow(const char *text, int *alpha, int *beta) {
  *alpha = -INFINITE_SCORE;
  *beta = INFINITE_SCORE;
  if (text == nullptr) return;
  int *targets[2] = {alpha, beta};
  const char *p = text;
  for (int *target : targets) {
    char *end = nullptr;
    long long v = strtoll(p, &end, 10);
    if (end == p) return;
    if (v > INFINITE_SCORE) v = INFINITE_SCORE;
    if (v < -INFINITE_SCORE) v = -INFINITE_SCORE;
    *target = static_cast<int>(v);
    p = end;
  }
}

// "show quiesce [alpha beta]": the quiescence search of the position, from
// fresh statistics and search data, as if it were the first ply below a root.
void ShowQuiesce(const session_t &session, board_t *board, const char *window) {
  int alpha, beta;
  ParseShowWindow(window, &alpha, &beta);
  // The records are large; one set serves every call and is cleared each time.
  static searchdata_t searchdata;
  static searchstats_t searchstats;
  static searchparams_t searchparams;
  // A history of its own, so that a look at the position leaves the search's untouched.
  static history_t history;
  SearchParamsCreate(&searchparams, session.protocol);
  SearchStatsInit(&searchstats);
  SearchDataInitSafe(&searchdata, &history);
  SearchDataResetMargins(&searchdata);
  int best_move = 0;
  const int score = Quiesce(board, &searchdata, &searchstats, 1, alpha, beta, 0, &best_move);
  Output("score=%d nodes=%" PRIu64 " best_move=%s\n", score, searchstats.QuiesCnt, AlgbrMove(board, best_move));
  Output("\n");
}

}  // namespace

void online_update(double data, uint64_t *n, double *mean, double *M2) {
  *n += 1;
  double delta = data - *mean;
  *mean += delta / static_cast<double>(*n);
  *M2 += (data - *mean) * delta;
}

namespace {

// Any line stops a console count.
bool StopAtAnyLine() { return true; }

// A count runs while the next line may arrive: its own line is let go first.
void ListenDuringCount(session_t &session) {
  if (input_status.load() == 1) InputWakeup();
  // The line waiting now is the next command, for the command loop.
  session.line_left_for_loop = true;
  PerftListen(StopAtAnyLine);
}

// After a count: the line that stopped it is dropped, not executed, unless it
// ends the program ("quit", the end of input), which the command loop sees.
// Returns whether the count was stopped.
bool EndCount(const session_t &session) {
  const bool stopped = PerftInterrupted();
  PerftListen(nullptr);
  if (!stopped) return false;
  Output("Interrupted!\n");
  if (!ProtocolFlag(session.protocol, QUIT) && input_status.load() == 1) InputWakeup();
  return true;
}

}  // namespace

void cmd_perft(session_t &session, const command_args_t &args) {
  int depth;
  if (!PerftDepth(args, &depth)) return;
  timer__t timer;
  TimerStart(&timer);
  const perft_cache_t cache = TTablePerftCache(&TTable);
  const perft_cache_t *use = PerftHashSetup() ? &cache : nullptr;
  board_t board;
  CurrentBoard(session, &board);
  uint64_t nodes = 0;
  ListenDuringCount(session);
  uint64_t count = Perft(&board, depth, &nodes, use);
  EndCount(session);
  double elapsed = TimerElapsed(&timer);
  // A count too quick to be timed has no rate.
  double rate = elapsed > 0.0 ? static_cast<double>(nodes) / elapsed : 0.0;
  if (rate > 2147483647.0) rate = 2147483647.0;
  Output("Perft(%d)=%" PRIu64 " time=%.2fs nps=%d\n", depth, count, elapsed, static_cast<int>(rate));
}

void cmd_perftdiv(session_t &session, const command_args_t &args) {
  int depth;
  if (!PerftDepth(args, &depth)) return;
  const perft_cache_t cache = TTablePerftCache(&TTable);
  const perft_cache_t *use = PerftHashSetup() ? &cache : nullptr;
  board_t board;
  CurrentBoard(session, &board);
  movelist_t movelist;
  // Counts below a move can exceed the 32-bit score: they are shown from the 64-bit copies.
  uint64_t counts[MAXMOVES];
  ListenDuringCount(session);
  const int counted = PerftDiv(&board, &movelist, depth, use, counts);
  EndCount(session);
  PerftDivShow(&board, &movelist, counts, counted);
}

void cmd_perftmc(session_t &session, const command_args_t &args) {
  timer__t timer;
  TimerStart(&timer);
  board_t board;
  CurrentBoard(session, &board);
  int depth;
  // A refused depth leaves the line to the command loop as usual.
  if (!PerftDepth(args, &depth)) return;
  // Sampling runs until the next line arrives, so this line is let go now.
  InputWakeup();
  uint64_t n = 0, nodes = 0;
  double mean = 0.0, M2 = 0.0;
  double last_report = 0.0;
  for (;;) {
    double sample = PerftMCUniformOnce(&board, 4, depth, &nodes);
    if (InputLook() != nullptr) {
      Output("Interrupted!\n");
      return;
    }
    online_update(sample, &n, &mean, &M2);
    double now = TimerElapsed(&timer);
    if (n > 1 && now - last_report >= 1.0) {
      last_report = now;
      double sd = sqrt(M2 / (static_cast<double>(n) * static_cast<double>(n - 1)));
      // The node count passes 2^32 within minutes: shown whole, never wrapped.
      Output("m=%e sd=%e ci(99%%)=[%e,%e] n=%" PRIu64 " sdn=%e t=%.2fs\n", mean, sd, mean - 2.576 * sd,
             mean + 2.576 * sd, nodes, sd * sqrt(static_cast<double>(nodes)), now);
    }
  }
}

void cmd_show(session_t &session, const command_args_t &args) {
  board_t board;
  CurrentBoard(session, &board);
  const char *arg = args.word[1];
  movelist_t movelist;
  if (tokeneq(arg, "board")) {
    BoardShow(&board);
  } else if (tokeneq(arg, "rating")) {
    int white = session.protocol->game.white_rating, black = session.protocol->game.black_rating;
    int mine = session.protocol->computer == 0 ? white : black;
    int theirs = session.protocol->computer == 0 ? black : white;
    Output("My rating = %d\n", mine);
    Output("Opponent rating = %d\n", theirs);
  } else if (tokeneq(arg, "moves")) {
    GenMoves(&board, &movelist);
    ShowList(&board, &movelist, false);
  } else if (tokeneq(arg, "escape")) {
    GenPseudoCheckEscapes(&board, &movelist);
    ShowList(&board, &movelist, false);
  } else if (tokeneq(arg, "noncapture")) {
    GenPseudoNonCaptures(&board, &movelist);
    MoveListFilter(&board, &movelist);
    ShowList(&board, &movelist, false);
  } else if (tokeneq(arg, "capture")) {
    GenPseudoCaptures(&board, &movelist);
    MoveListFilter(&board, &movelist);
    ShowList(&board, &movelist, true);
  } else if (tokeneq(arg, "quietchecks")) {
    GenPseudoQuietChecks(&board, &movelist);
    MoveListFilter(&board, &movelist);
    ShowList(&board, &movelist, false);
  } else if (tokeneq(arg, "hung")) {
    attack_t attack;
    AttackGen(&board, &attack);
    Output("White: \n");
    BitBoardShow(HungGen(&board, &attack, 0));
    Output("Black: \n");
    BitBoardShow(HungGen(&board, &attack, 1));
  } else if (tokeneq(arg, "game")) {
    GameShow(&session.protocol->game);
  } else if (tokeneq(arg, "hash")) {
    TTShow(&TTable, &board);
  } else if (tokeneq(arg, "pin")) {
    attack_t attack;
    AttackGen(&board, &attack);
    BitBoardShow(PinsFind(&board, &attack));
  } else if (tokeneq(arg, "eval") || tokeneq(arg, "score")) {
    EvalShow(&board, args.word[2]);
  } else if (tokeneq(arg, "pawns")) {
    EvalShowPawns(&board);
  } else if (tokeneq(arg, "pst")) {
    const char *rest = arg;
    while (*rest == ' ') rest++;
    ShowPst(rest + 3);
  } else if (tokeneq(arg, "quiesce")) {
    ShowQuiesce(session, &board, args.word[2]);
  } else if (tokeneq(arg, "syzygy")) {
    SyzygyShow(&Syzygy, &board);
  }
  // "time" and unknown words print nothing.
}
