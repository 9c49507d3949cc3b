#include "frontend/cmd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/annotate.h"
#include "eval/ptable.h"
#include "eval/weightsfile.h"
#include "frontend/diag.h"
#include "frontend/exclude.h"
#include "record/game.h"
#include "record/pgn.h"
#include "record/players.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/fileio.h"
#include "base/log.h"
#include "base/option.h"
#include "frontend/optioncmd.h"
#include "frontend/help.h"
#include "frontend/session.h"
#include "frontend/tablesize.h"
#include "record/protocol.h"
#include "base/signals.h"
#include "base/util.h"
#include "suite/bench.h"
#include "suite/epd.h"
#include "suite/solve.h"
#include "suite/test.h"
#include "tablebase/gtb.h"
#include "tablebase/syzygy.h"



namespace {

// Largest hash size in slots that "hashsize" accepts (the command line's limit).
constexpr int64_t HASHSIZE_MAX = 67108863;
// Longest file name the book commands take.
constexpr size_t BOOK_NAME_MAX = 4095;
// Longest fixed time per move "st" takes (about 30 years).
constexpr double ST_MAX_SECONDS = 1e9;
// Most moves per period that "level" takes: periods are counted in plies (twice
// the moves) and must stay far from overflow; no real time control comes near.
constexpr int LEVEL_MOVES_MAX = 10000;

// The number at the start of text: blanks skipped, optional sign, digits; 0 when none.
int Number(const char *text) { return text ? StrToIntSat(text) : 0; }

// Copies the first word of text (cut to size - 1 characters) into word.
void FirstWord(const char *text, char *word, size_t size) {
  size_t n = 0;
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  while (text[n] && !isspace(static_cast<unsigned char>(text[n])) && n + 1 < size) {
    word[n] = text[n];
    n++;
  }
  word[n] = '\0';
}

// Length of the first word of text (leading blanks skipped).
size_t FirstWordLength(const char *text) {
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  size_t n = 0;
  while (text[n] && !isspace(static_cast<unsigned char>(text[n]))) n++;
  return n;
}

void ShowCurrentBoard() {
  if (!Protocol.console) return;
  board_t board;
  BoardFromGame(&board, &Protocol.game, -2);
  BoardShow(&board);
}

// The end of the current game has been saved and counted: once per game.
bool game_recorded = false;

// "time" is the engine's clock and "otim" the opponent's, whatever colours
// they play; the clocks themselves are kept by colour. They are filed under
// the colour the engine will play when it next moves: in force mode the side
// to move (which "go" gives it), else its colour. A GUI sends them before
// "go" or "playother" too, so these move them along when the colour changes.
// -1 while the clocks were not set that way (after "level", both are equal).
int clocks_filed_for = -1;

int EngineSideNext() {
  return ProtocolFlag(&Protocol, MANUAL) ? Protocol.game.RealGameCnt % 2 : Protocol.computer;
}

void FileClock(int side, int centiseconds) {
  Protocol.TimeLimit[side] = static_cast<float>(centiseconds) / 100.0f;
}

// After "go"/"playother" picked the engine's colour.
void ClocksFollowTheEngine() {
  if (clocks_filed_for >= 0 && clocks_filed_for != Protocol.computer) {
    float engine = Protocol.TimeLimit[clocks_filed_for];
    Protocol.TimeLimit[clocks_filed_for] = Protocol.TimeLimit[clocks_filed_for ^ 1];
    Protocol.TimeLimit[clocks_filed_for ^ 1] = engine;
  }
  if (clocks_filed_for >= 0) clocks_filed_for = Protocol.computer;
}

// A set-up resets the result, so that a finished game can go on from the new position.
void ClearResult() {
  game_recorded = false;
  GameSetResult(&Protocol.game, GAME_UNFINISHED, nullptr);
}

// Validates a FEN for play: syntax first, then whether the position can arise in a game.
bool PlayableFen(const char *fen, board_t *board) {
  if (BoardFromFen(board, fen, Protocol.game.variant == 1) != FEN_SUCCESS) return false;
  int reason = BoardCheckPlayable(board);
  if (reason != PLAYABLE_OK) {
    Log("Position refused: %s\n", BoardPlayableText(reason));
    return false;
  }
  return true;
}

// Restarts the game from a position already checked by PlayableFen.
void SetBoardFromPosition(const board_t *board) {
  char fen[FEN_SIZE];
  BoardToFen(board, fen, sizeof fen);
  if (GameSetBoard(&Protocol.game, fen) == GAME_SETUP_OK) ClearResult();
}

// The end of the time-control period after a set-up; periods_ahead 1 ends the
// current period, 2 the one after it.
void SetNextPeriod(int periods_ahead) {
  if (Protocol.TCMove == 0) return;
  int period = 2 * Protocol.TCMove;
  Protocol.NextPeriod = (Protocol.game.RealGameCnt / period + periods_ahead) * period;
}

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

// Appends formatted text to an owned string (no length limit).
void Append(char **line, const char *text) { my_string_append(line, text); }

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

}  // namespace

int ReportGameEnd(const board_t *board) {
  const char *text = nullptr;
  game_result_t result = GAME_UNFINISHED;
  switch (BoardState(board)) {
    case STATE_WHITE_MATES:
      text = "1-0 {White Mates}", result = GAME_WHITE_WINS;
      break;
    case STATE_BLACK_MATES:
      text = "0-1 {Black Mates}", result = GAME_BLACK_WINS;
      break;
    case STATE_STALEMATE:
      text = "1/2-1/2 {stalemate}", result = GAME_DRAW;
      break;
    case STATE_FIFTY_MOVES:
      text = "1/2-1/2 {Draw by 50 move rule}", result = GAME_DRAW;
      break;
    case STATE_REPETITION:
      text = "1/2-1/2 {Draw by 3-fold repetition}", result = GAME_DRAW;
      break;
    default:
      return 0;
  }
  Output("%s\n", text);
  Protocol.game.result = result;
  // Recorded now, not when the GUI's "result" comes: a GUI that ends the
  // process right after the game may never let that line be read. Moves
  // entered in force mode or analysis are no game the engine played; their
  // end is recorded when a "result" says so.
  if (!ProtocolFlag(&Protocol, MANUAL | ANALYZE)) RecordGameEnd(text);
  return 1;
}

void RecordGameEnd(const char *text) {
  if (game_recorded) return;
  game_recorded = true;
  // Both files or neither: a stop signal waits until the two are written.
  signal_hold_t hold;
  if (OptionGetBool(&Option, "SaveGames")) {
    const char *file = OptionGet(&Option, "GameFile");
    OutputConsole("Save to %s\n", Printable(file).c_str());
    GameSave(&Protocol.game, file);
  }
  if (OptionGetBool(&Option, "PlayerLog")) DBUpdatePlayer(Protocol.name, text);
}

// ---------------------------------------------------------------------------
// Reading a line
// ---------------------------------------------------------------------------

void DoHumanMove(session_t &session, const command_args_t &args) {
  game_t *game = &session.protocol->game;
  board_t board;
  BoardFromGame(&board, game, -2);
  // A move is one word; longer text is no move.
  char word[64];
  int move = 0;
  if (FirstWordLength(args.word[0]) < sizeof word) {
    FirstWord(args.word[0], word, sizeof word);
    MoveFromString(&board, &move, word);
  }
  if (move == 0) {
    if (MoveLookAlike(args.word[0]))
      Output("Illegal move: %s\n", Printable(args.word[0]).c_str());
    else
      Output("Error (unknown command): %s\n", Printable(args.word[0]).c_str());
    ProtocolClearFlag(session.protocol, THINK);
    return;
  }
  if (!GameAddMove(game, move)) {
    Output("Illegal move (game record full): %s\n", Printable(args.word[0]).c_str());
    ProtocolClearFlag(session.protocol, THINK);
    return;
  }
  MoveMake(&board, move);
  ProtocolPeriodAfterMove(session.protocol);
  OutputConsole("%d. ", board.GameCnt / 2 + 1);
  OutputConsole("%s", Printable(args.word[0]).c_str());
  OutputConsole("\n");
  if (session.protocol->console) BoardShow(&board);
  ReportGameEnd(&board);
  ProtocolSetFlag(session.protocol, THINK);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

// A running search stops before this line is parsed; nothing is left to do.
void cmd_movenow(session_t &, const command_args_t &) {}
void cmd_accepted(session_t &, const command_args_t &) {}
void cmd_computer(session_t &, const command_args_t &) {}
// Draw offers are ignored.
void cmd_draw(session_t &, const command_args_t &) {}
void cmd_rejected(session_t &, const command_args_t &) {}

void cmd_analyze(session_t &session, const command_args_t &args) {
  if (ProtocolFlag(session.protocol, ANALYZE)) return;
  session.protocol->preanalyze_flags = session.protocol->state_flags.load();
  ProtocolSetFlag(session.protocol, ANALYZE);
  cmd_post(session, args);
  cmd_force(session, args);
  cmd_hard(session, args);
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
  Annotate(words[0].c_str(), words[1].c_str(), seconds);
  session.line_left_for_loop = true;
}

void cmd_bench(session_t &, const command_args_t &) { BenchShow(); }

void cmd_bk(session_t &session, const command_args_t &) {
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  // Each list is printed after " ".
  if (OptionGetBool(&Option, "OwnBook")) {
    movelist_t bookmoves;
    BookQuery(&Book, &board, &bookmoves);
    if (bookmoves.gencnt > 0) {
      Output(" ");
      MoveListShow(&board, &bookmoves);
    }
  }
  if (GTBInUse(&GTB)) {
    movelist_t tbmoves;
    GTBQuery(&GTB, &board, &tbmoves);
    if (tbmoves.gencnt > 0) {
      Output(" ");
      MoveListShow(&board, &tbmoves);
    }
  }
  Output("\n");
}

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

void cmd_dump(session_t &, const command_args_t &args) {
  if (tokeneq(args.word[1], "on")) {
    qelchess_set_option("DumpTree", "1");
    Output("Dumping tree to %s\n", OptionGet(&Option, "DumpFile"));
  } else if (tokeneq(args.word[1], "off")) {
    qelchess_set_option("DumpTree", "0");
    Output("Stop dumping tree\n");
  }
}

void cmd_easy(session_t &session, const command_args_t &) { ProtocolClearFlag(session.protocol, HARD); }

void cmd_edit(session_t &, const command_args_t &) { Output("tellusererror command 'edit' not implemented\n"); }

void cmd_egtpath(session_t &, const command_args_t &args) {
  if (tokeneq(args.word[1], "gaviota"))
    qelchess_set_option("GaviotaTbPath", args.word[2]);
  else if (tokeneq(args.word[1], "syzygy") && SyzygyAvailable())
    qelchess_set_option("SyzygyPath", args.word[2]);
}

void cmd_exit(session_t &session, const command_args_t &args) {
  if (ProtocolFlag(session.protocol, ANALYZE)) {
    // The flags from before "analyze" come back as a whole; no single flag changes here.
    session.protocol->state_flags.store(session.protocol->preanalyze_flags);
  } else {
    cmd_quit(session, args);
  }
}

void cmd_force(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, MANUAL); }

void cmd_go(session_t &session, const command_args_t &) {
  ProtocolSetFlag(session.protocol, THINK);
  ProtocolClearFlag(session.protocol, MANUAL);
  session.protocol->computer = session.protocol->game.RealGameCnt % 2;
  ClocksFollowTheEngine();
}

void cmd_hard(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, HARD); }

void cmd_hash(session_t &, const command_args_t &args) {
  if (tokeneq(args.word[1], "on")) {
    qelchess_set_option("UseTT", "1");
    Output("Hashing %s\n", "on");
  } else if (tokeneq(args.word[1], "off")) {
    qelchess_set_option("UseTT", "0");
    Output("Hashing %s\n", "off");
  }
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

void cmd_help(session_t &, const command_args_t &args) {
  // An unknown topic is followed by the whole list.
  if (args.word[1][0] != '\0' && HelpPrintTopic(args.word[1])) return;
  HelpPrintCommands();
}

void cmd_hint(session_t &session, const command_args_t &) {
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  movelist_t movelist;
  GenMoves(&board, &movelist);
  int move = 0;
  if (movelist.gencnt == 1) move = movelist.moves[0].move;
  if (move == 0 && movelist.gencnt > 0 && OptionGetBool(&Option, "OwnBook")) {
    movelist_t bookmoves;
    BookQuery(&Book, &board, &bookmoves);
    const leaf *best = BookPickMove(&bookmoves, false);
    if (best) move = best->move;
  }
  // A tablebase move only when the tablebases scored every legal move.
  if (move == 0 && movelist.gencnt > 0 && GTBInUse(&GTB)) {
    movelist_t tbmoves;
    GTBQuery(&GTB, &board, &tbmoves);
    const leaf *best = tbmoves.gencnt == movelist.gencnt ? MoveListPickBest(&tbmoves) : nullptr;
    if (best) move = best->move;
  }
  if (move == 0) {
    uint8_t depth = 0, flag = 0;
    int score = 0, ttmove = 0;
    if (TTableGet(&TTable, &board, 0, &depth, &flag, &score, &ttmove) && flag != 0 && ttmove != 0) {
      // Another position sharing the slot's key can leave a move that is not legal here.
      for (int i = 0; i < movelist.gencnt; i++)
        if ((movelist.moves[i].move & MOVEMASK) == (ttmove & MOVEMASK)) move = movelist.moves[i].move;
    }
  }
  if (move == 0) return;
  char lan[LAN_SIZE];
  MoveToLAN(&board, move, lan);
  Output("Hint: %s\n", lan);
}

void cmd_level(session_t &session, const command_args_t &args) {
  session.protocol->SearchDepth = 0;
  session.protocol->ST = 0;
  float minutes = 0.0f, seconds = 0.0f;
  if (sscanf(args.word[1], "%d %f:%f %d", &session.protocol->TCMove, &minutes, &seconds, &session.protocol->TCinc) == 4) {
    session.protocol->TCTime = minutes + seconds / 60.0f;
  } else if (sscanf(args.word[1], "%d %f %d", &session.protocol->TCMove, &session.protocol->TCTime, &session.protocol->TCinc) != 3) {
    Output("Error (incorrect number of parameters):%s %s\n", Printable(args.word[0]).c_str(), Printable(args.word[1]).c_str());
  }
  // A negative count is no period of moves: the whole game is then one period.
  session.protocol->TCMove = std::clamp(session.protocol->TCMove, 0, LEVEL_MOVES_MAX);
  session.protocol->TimeLimit[0] = session.protocol->TimeLimit[1] = session.protocol->TCTime * 60.0f;
  clocks_filed_for = -1;
  if (session.protocol->TCMove != 0) {
    session.protocol->NextPeriod = session.protocol->game.RealGameCnt + 2 * session.protocol->TCMove;
    OutputConsole("Time Control: %d moves in %.2f secs\n", session.protocol->TCMove,
                  static_cast<double>(session.protocol->TimeLimit[0]));
  } else if (session.protocol->TCinc != 0) {
    OutputConsole("Fischer increment of %d seconds\n", session.protocol->TCinc);
  } else {
    OutputConsole("Time Control: sudden death in %.2f secs\n", static_cast<double>(session.protocol->TimeLimit[0]));
  }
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

void cmd_load(session_t &, const command_args_t &args) {
  std::string name = args.word[1];
  int index = SplitIndex(&name);
  static epd_t epd;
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
  if (!PlayableFen(fen, &board)) {
    Output("tellusererror Illegal FEN\n");
    return;
  }
  SetBoardFromPosition(&board);
  SetNextPeriod(2);
}

void cmd_manual(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, MANUAL); }

namespace {

// "exclude"/"include" with a move or "all": the analysis of this position
// leaves the move out or takes it back in; it restarts with the new list.
void ChangeExclusions(session_t &session, const command_args_t &args, int include) {
  if (args.word[1][0] == '\0') {
    Output("Error (incorrect number of parameters):%s %s\n", Printable(args.word[0]).c_str(), Printable(args.word[1]).c_str());
    return;
  }
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  if (!ExcludeChange(&Exclude, &board, include, args.word[1])) Output("Error (illegal move): %s\n", Printable(args.word[1]).c_str());
}

}  // namespace

void cmd_exclude(session_t &session, const command_args_t &args) { ChangeExclusions(session, args, 0); }

void cmd_include(session_t &session, const command_args_t &args) { ChangeExclusions(session, args, 1); }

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

void cmd_name(session_t &session, const command_args_t &args) { my_string_set(&session.protocol->name, args.word[1]); }

void cmd_new(session_t &session, const command_args_t &) {
  qelchess_set_option("RandomizeEval", "false");
  GameNew(&session.protocol->game);
  game_recorded = false;
  TTableZero(&TTable);
  PTableZero(&PTable);
  if (!ProtocolFlag(session.protocol, ANALYZE)) ProtocolClearFlag(session.protocol, MANUAL);
  ProtocolClearFlag(session.protocol, THINK);
  // After "new" the engine plays Black until told otherwise.
  session.protocol->computer = 1;
  ShowCurrentBoard();
}

void cmd_nopost(session_t &session, const command_args_t &) { ProtocolClearFlag(session.protocol, POST); }

void cmd_nps(session_t &session, const command_args_t &args) { session.protocol->NPS = Number(args.word[1]); }

void cmd_null(session_t &, const command_args_t &args) {
  if (tokeneq(args.word[1], "on")) {
    qelchess_set_option("NullMovePruning", "1");
    Output("Null moves %s\n", "on");
  } else if (tokeneq(args.word[1], "off")) {
    qelchess_set_option("NullMovePruning", "0");
    Output("Null moves %s\n", "off");
  }
}

void cmd_option(session_t &, const command_args_t &args) { OptionApplyLine(args.line); }

void cmd_otim(session_t &, const command_args_t &args) {
  clocks_filed_for = EngineSideNext();
  FileClock(clocks_filed_for ^ 1, Number(args.word[1]));
}

void cmd_playother(session_t &session, const command_args_t &) {
  session.protocol->computer = (session.protocol->game.RealGameCnt % 2 == 0) ? 1 : 0;
  ProtocolClearFlag(session.protocol, MANUAL);
  ProtocolClearFlag(session.protocol, THINK);
  ClocksFollowTheEngine();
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
  game_recorded = false;
  if (!PGNIterNext(&PGNIter, &session.protocol->game)) {
    Output("File position exceeded\n");
    return;
  }
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  BoardShow(&board);
  SetNextPeriod(2);
}

void cmd_pgnsave(session_t &session, const command_args_t &args) {
  if (args.word[1][0] == '\0') {
    Output("Invalid filename.\n");
    return;
  }
  GameSave(&session.protocol->game, args.word[1]);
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

void cmd_ping(session_t &, const command_args_t &args) { Output("pong %s\n", Printable(args.word[1]).c_str()); }

void cmd_post(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, POST); }

void cmd_protover(session_t &session, const command_args_t &) {
  Output("feature done=0\n");
  Output("feature myname=\"%s\"\n", session.protocol->progname);
  Output(
      "feature setboard=1\nfeature analyze=1\nfeature ping=1\nfeature draw=0\nfeature sigint=0\n"
      // The GUI must not kill us at its exit: the last game's result is still to be recorded.
      "feature sigterm=0\n"
      "feature memory=1\nfeature smp=1\nfeature nps=0\nfeature colors=0\nfeature playother=1\n"
      "feature name=1\nfeature variants=\"normal,fischerandom\"\nfeature exclude=1\n");
  if (GTB.have_libgtb && SyzygyAvailable())
    Output("feature egt=\"gaviota,syzygy\"\n");
  else if (GTB.have_libgtb)
    Output("feature egt=\"gaviota\"\n");
  else if (SyzygyAvailable())
    Output("feature egt=\"syzygy\"\n");
  xboard_send_options();
  Output("feature done=1\n");
}

void cmd_quit(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, QUIT); }

void cmd_random(session_t &, const command_args_t &) { qelchess_set_option("RandomizeEval", "true"); }

void cmd_rating(session_t &session, const command_args_t &args) {
  int mine = Number(args.word[1]);
  int theirs = Number(args.word[2]);
  if (session.protocol->computer == 1) {
    session.protocol->game.white_rating = theirs;
    session.protocol->game.black_rating = mine;
  } else {
    session.protocol->game.white_rating = mine;
    session.protocol->game.black_rating = theirs;
  }
  OutputConsole("my rating = %d, opponent rating = %d\n", mine, theirs);
}

void cmd_remove(session_t &session, const command_args_t &) {
  game_t *game = &session.protocol->game;
  if (game->RealGameCnt - game->InitialGameCnt < 2) {
    OutputConsole("No moves to undo! \n");
    return;
  }
  ClearResult();
  float last_et = 0.0f, before_et = 0.0f;
  GameTakeBack(game, &last_et);
  GameTakeBack(game, &before_et);
  const int side = game->RealGameCnt % 2;
  session.protocol->TimeLimit[side] += before_et;
  session.protocol->TimeLimit[side ^ 1] += last_et;
  ProtocolPeriodAfterTakeBack(session.protocol);
  ShowCurrentBoard();
}

void cmd_result(session_t &session, const command_args_t &args) {
  Log("result: %s\n", args.word[1]);
  // The end the engine saw itself was recorded then; the GUI's word on it
  // changes neither file.
  if (game_recorded) return;
  game_result_t result = session.protocol->game.result;
  if (strstr(args.word[1], "1-0"))
    result = GAME_WHITE_WINS;
  else if (strstr(args.word[1], "0-1"))
    result = GAME_BLACK_WINS;
  else if (strstr(args.word[1], "1/2-1/2"))
    result = GAME_DRAW;
  GameSetResult(&session.protocol->game, result, args.word[1]);
  RecordGameEnd(args.word[1]);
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

void cmd_sd(session_t &session, const command_args_t &args) {
  session.protocol->SearchDepth = Number(args.word[1]);
  OutputConsole("Search to a depth of %d\n", session.protocol->SearchDepth);
}

void cmd_setboard(session_t &, const command_args_t &args) {
  board_t board;
  if (!PlayableFen(args.word[1], &board)) {
    Output("tellusererror Illegal FEN\n");
    return;
  }
  SetBoardFromPosition(&board);
  ShowCurrentBoard();
  SetNextPeriod(1);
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

void cmd_st(session_t &session, const command_args_t &args) {
  // Seconds, fractions allowed ("st 0.1" is 100 ms); 0 is no fixed time. Text
  // that is no such number is refused and the old time kept: read as 0 it
  // would hand the move to the clock, which may be far longer.
  const char *text = args.word[1];
  char *end = nullptr;
  errno = 0;
  const double seconds = *text != '\0' && !isspace(static_cast<unsigned char>(*text)) ? strtod(text, &end) : -1.0;
  if (end == nullptr || end == text || *end != '\0' || errno == ERANGE || !(seconds >= 0.0) ||
      seconds > ST_MAX_SECONDS) {
    Output("Error (invalid time per move): %s\n", Printable(args.word[0]).c_str());
    return;
  }
  session.protocol->ST = static_cast<float>(seconds);
}

void cmd_test(session_t &, const command_args_t &args) {
  // Any other word does nothing.
  TestRun(args.word[1]);
}

void cmd_time(session_t &, const command_args_t &args) {
  clocks_filed_for = EngineSideNext();
  FileClock(clocks_filed_for, Number(args.word[1]));
}

void cmd_undo(session_t &session, const command_args_t &) {
  game_t *game = &session.protocol->game;
  if (game->RealGameCnt - game->InitialGameCnt < 1) {
    OutputConsole("No moves to undo! \n");
    return;
  }
  ClearResult();
  float et = 0.0f;
  GameTakeBack(game, &et);
  session.protocol->TimeLimit[game->RealGameCnt % 2] += et;
  session.protocol->computer = (game->RealGameCnt % 2 == 0) ? 1 : 0;
  ProtocolPeriodAfterTakeBack(session.protocol);
  ShowCurrentBoard();
}

void cmd_usage(session_t &session, const command_args_t &) {
  Output(
      "\n Usage: %s [OPTION]\n\n"
      " -h, --help                 display this help and exit\n"
      " -v, --version              display version information and exit\n"
      "     --sig                  display signature and exit\n\n"
      " -x, --xboard               start in xboard mode\n"
      " -p, --post   \t          start up showing thinking\n"
      " -e, --easy   \t          disable thinking in opponents time\n"
      " -m, --manual  \t          enable manual mode\n"
      " -s size, --hashsize=size   specify hashtable size in slots\n"
      " -c file, --config=file     load settings from file\n\n"
      " Options xboard and post are accepted without leading dashes\n"
      " for backward compatibility\n\n"
      " Report bugs to the qelchess issue tracker.\n\n",
      session.protocol->progname);
}

void cmd_variant(session_t &session, const command_args_t &args) {
  if (strcmp(args.word[1], "fischerandom") == 0) {
    session.protocol->game.variant = 1;
    OutputConsole("Fischer Random Chess\n");
  } else if (strcmp(args.word[1], "normal") == 0) {
    session.protocol->game.variant = 0;
    OutputConsole("Normal Chess\n");
  } else {
    OutputConsole("Unknown variant.\n");
  }
}

void cmd_version(session_t &session, const command_args_t &) { Output("%s\n", session.protocol->progname); }

void cmd_xboard(session_t &session, const command_args_t &) { ProtocolSetConsole(session.protocol, 0); }

void cmd_isready(session_t &, const command_args_t &) { Output("readyok\n"); }

// ---------------------------------------------------------------------------
// Option export
// ---------------------------------------------------------------------------

void format_xboard_option_line(char **option_line, const option_t *opt) {
  my_string_set(option_line, "feature option=\"");
  Append(option_line, opt->name ? opt->name : "");
  Append(option_line, " -");
  Append(option_line, opt->type ? opt->type : "");
  if (!OptionIsButtonType(opt->type)) {
    if (my_string_equal(opt->type, "combo")) {
      // The choices below carry the value.
    } else if (my_string_equal(opt->type, "check")) {
      bool on = my_string_case_equal(opt->value, "true") || my_string_equal(opt->value, "1");
      Append(option_line, on ? " 1" : " 0");
    } else {
      Append(option_line, " ");
      Append(option_line, opt->value ? opt->value : "");
    }
  }
  if (my_string_case_equal(opt->type, "spin") || my_string_case_equal(opt->type, "slider")) {
    Append(option_line, " ");
    Append(option_line, opt->min ? opt->min : "");
    Append(option_line, " ");
    Append(option_line, opt->max ? opt->max : "");
  }
  for (int j = 0; j < opt->var_nb && j < OPTION_VAR_MAX; j++) {
    const char *choice = opt->var[j] ? opt->var[j] : "";
    Append(option_line, my_string_equal(choice, opt->value) ? " *" : " ");
    Append(option_line, choice);
    if (j + 1 < opt->var_nb) Append(option_line, " ///");
  }
  Append(option_line, "\"");
}

void xboard_send_options(void) {
  char *line = nullptr;
  OptionStartIter(&Option);
  while (const option_t *opt = OptionNext(&Option)) {
    if (!Protocol.tune && (opt->mode & OPTION_XBOARD) == 0) continue;
    format_xboard_option_line(&line, opt);
    // Output cuts a message at its buffer size: a long line goes out in pieces.
    size_t length = strlen(line);
    for (size_t at = 0; at < length; at += OUTPUT_MAX - 1)
      Output("%.*s", static_cast<int>(std::min<size_t>(length - at, OUTPUT_MAX - 1)), line + at);
    Output("\n");
  }
  my_string_clear(&line);
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

