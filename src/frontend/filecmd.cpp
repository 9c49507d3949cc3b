// Files and test suites: positions ("epdload", "epdsave") and games ("pgnload", "pgnsave")
// read and written, games annotated, the weights written, the player list, and the
// suites and benchmarks run over files of positions ("solve", "solvests", "test", "bench").

#include "frontend/cmd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "eval/weightsfile.h"
#include "frontend/annotate.h"
#include "frontend/cmdutil.h"
#include "record/game.h"
#include "record/pgn.h"
#include "record/players.h"
#include "record/protocol.h"
#include "base/fileio.h"
#include "base/log.h"
#include "base/util.h"
#include "suite/bench.h"
#include "suite/epd.h"
#include "suite/solve.h"
#include "suite/test.h"

namespace {

// The file argument of "epdload"/"pgnload": the first blank ends the name and
// the text after it is the index of the record to read (0 when no digits).
int SplitIndex(std::string *name) {
  size_t blank = name->find(' ');
  if (blank == std::string::npos) return 0;
  const char *p = name->c_str() + blank + 1;
  int index = 0;
  // Digits only: a sign or any other character reads as 0; large values saturate.
  while (*p >= '0' && *p <= '9') {
    if (index < 100000000) index = index * 10 + (*p - '0');
    p++;
  }
  name->resize(blank);
  return index;
}

}  // namespace

void cmd_load(session_t &session, const command_args_t &args) {
  std::string name = args.word[1];
  int index = SplitIndex(&name);
  epd_t epd;
  if (name == "close") {
    EPDIterClose(&EPDIter);
    return;
  }
  if (name != "next") {
    // The missing file is the whole story: no "File position exceeded" after it.
    if (!EPDIterStart(&EPDIter, name.c_str())) {
      Output("Error opening file %s\n", Printable(name).c_str());
      return;
    }
    for (int i = 0; i < index; i++)
      if (!EPDIterNext(&EPDIter, &epd)) break;
  }
  if (!EPDIterNext(&EPDIter, &epd)) {
    Output("File position exceeded\n");
    return;
  }
  EPDShow(&epd);
  char fen[FEN_SIZE];
  BoardToFen(&epd.board, fen, sizeof fen);
  board_t board;
  if (!PlayableFen(session, fen, &board)) {
    Output("tellusererror Illegal FEN\n");
    return;
  }
  SetBoardFromPosition(session, &board);
  SetNextPeriod(session, 2);
}

void cmd_save(session_t &session, const command_args_t &args) {
  if (args.word[1][0] == '\0') {
    Output("Invalid filename.\n");
    return;
  }
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  char fen[FEN_SIZE];
  BoardToFen(&board, fen, sizeof fen);
  file_failure_t failure;
  if (FileAppend(args.word[1], [&fen](FILE *file) { return fprintf(file, "%s\n", fen) >= 0; }, &failure)) return;
  if (failure.stage == file_failure_t::CREATE)
    Output("Cannot write to file %s\n", Printable(args.word[1]).c_str());
  else
    FileReportWriteError(args.word[1], failure);
}

void cmd_pgnload(session_t &session, const command_args_t &args) {
  std::string name = args.word[1];
  int index = SplitIndex(&name);
  if (name == "close") {
    PGNIterClose(&PGNIter);
    return;
  }
  if (name != "next") {
    if (!PGNIterStart(&PGNIter, name.c_str())) Output("Error opening file %s\n", Printable(name).c_str());
    for (int i = 0; i < index; i++)
      if (!PGNIterNext(&PGNIter, &session.protocol->game)) break;
  }
  // Every read replaces the game, even one that finds nothing.
  session.game_recorded = false;
  if (!PGNIterNext(&PGNIter, &session.protocol->game)) {
    Output("File position exceeded\n");
    return;
  }
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  BoardShow(&board);
  SetNextPeriod(session, 2);
}

void cmd_pgnsave(session_t &session, const command_args_t &args) {
  if (args.word[1][0] == '\0') {
    Output("Invalid filename.\n");
    return;
  }
  GameSave(&session.protocol->game, args.word[1]);
}

void cmd_annotate(session_t &session, const command_args_t &args) {
  // File names are single words; a third word is the time per position.
  std::string words[4];
  int count = 0;
  for (const char *p = args.word[1]; *p && count < 4;) {
    while (*p && isspace(static_cast<unsigned char>(*p))) p++;
    const size_t n = FirstWordLength(p);
    if (n == 0) break;
    words[count++].assign(p, n);
    p += n;
  }
  if (count < 2 || count > 3) {
    Output("Error (incorrect number of parameters):annotate %s\n", args.word[1]);
    return;
  }
  double seconds = ANNOTATE_DEFAULT_SECONDS;
  if (count == 3) {
    char *end = nullptr;
    seconds = strtod(words[2].c_str(), &end);
    if (end == words[2].c_str() || *end != '\0' || !(seconds > 0) || seconds > ANNOTATE_MAX_SECONDS) {
      Output("Error (invalid time per position): %s\n", words[2].c_str());
      return;
    }
  }
  Annotate(session, words[0].c_str(), words[1].c_str(), seconds);
  session.line_left_for_loop = true;
}

void cmd_weights(session_t &, const command_args_t &args) {
  weights_t w;
  WeightsCurrent(&w);
  const std::string text = WeightsFormat(&w);
  if (args.word[1][0] == '\0') {
    for (size_t at = 0; at < text.size();) {
      size_t nl = text.find('\n', at);
      if (nl == std::string::npos) nl = text.size();
      Output("%.*s\n", static_cast<int>(nl - at), text.data() + at);
      at = nl + 1;
    }
    return;
  }
  file_failure_t failure{};
  const bool ok = FileWriteReplacing(
      args.word[1], [&](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); }, &failure);
  if (!ok) {
    FileReportWriteError(args.word[1], failure);
    return;
  }
  OutputConsole("Weights written to %s\n", Printable(args.word[1]).c_str());
}

void cmd_list(session_t &, const command_args_t &args) {
  if (args.word[1][0] == '?') {
    Output("name    - list known players alphabetically\n");
    Output("score   - list by QEL best result first \n");
    Output("reverse - list by QEL worst result first\n");
  } else if (args.word[1][0] == '\0') {
    DBListPlayer("rscore");
  } else {
    DBListPlayer(args.word[1]);
  }
}

void cmd_solve(session_t &session, const command_args_t &args) {
  searchparams_t searchparams;
  SearchParamsCreate(&searchparams, session.protocol);
  Solve(args.word[1], &searchparams);
  session.line_left_for_loop = true;
}

void cmd_solvests(session_t &session, const command_args_t &args) {
  searchparams_t searchparams;
  SearchParamsCreate(&searchparams, session.protocol);
  SolveSTS(args.word[1], &searchparams);
  session.line_left_for_loop = true;
}

void cmd_test(session_t &, const command_args_t &args) {
  // Any other word does nothing.
  TestRun(args.word[1]);
}

void cmd_bench(session_t &, const command_args_t &) { BenchShow(); }
