#include "frontend/uci.h"

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/position.h"
#include "eval/ptable.h"
#include "frontend/cmd.h"
#include "frontend/mainloop.h"
#include "frontend/session.h"
#include "record/game.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "base/option.h"
#include "record/protocol.h"
#include "base/util.h"

int UciChess960 = 0;

namespace {

constexpr const char *AUTHOR = "the qelchess developers";
constexpr const char *NO_NAME = "<empty>";
// Deepest "go perft": every ply of the count is a frame on the stack.
constexpr int MAX_PERFT_DEPTH = 250;

bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// One word of the line and where it starts, so that "setoption" can cut
// names and values that hold blanks out of the original text.
struct word_t {
  std::string_view text;
  size_t at;
};

std::vector<word_t> SplitWords(std::string_view line) {
  std::vector<word_t> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) i++;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) i++;
    if (i > start) words.push_back({line.substr(start, i - start), start});
  }
  return words;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int Chess960() { return UciChess960; }

// Leading decimal digits as a number, saturating at INT_MAX; 0 when the word
// does not start with a digit (a negative clock counts as none).
int Number(std::string_view word) {
  long long n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(n);
}

// The legal move a coordinate word ("e2e4", "e7e8q", castling as the king's
// move or as king takes rook) denotes in the position, or 0. Only the
// coordinate shape is read, so nothing is ever printed about ambiguity.
int CoordinateMove(const board_t *board, std::string_view word) {
  if (word.size() < 4 || word.size() > 5) return 0;
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(word[0]) || !rank(word[1]) || !file(word[2]) || !rank(word[3])) return 0;
  if (word.size() == 5 && !strchr("nbrqNBRQ", word[4])) return 0;
  char text[6] = {};
  word.copy(text, word.size());
  int move = 0;
  return MoveFromString(board, &move, text);
}

// The start position under the castling rules the GUI asked for.
void SetStart(board_t *board) { BoardFromFen(board, GAME_START_FEN, Chess960()); }

void ParsePosition(uci_t *uci, const std::vector<word_t> &words) {
  if (words.size() < 2) return;
  board_t scratch;
  BoardCopy(&scratch, &uci->board);
  size_t i = 1;
  if (words[1].text == "startpos") {
    SetStart(&scratch);
    i = 2;
  } else if (words[1].text == "fen") {
    std::string fen;
    for (i = 2; i < words.size() && words[i].text != "moves"; i++) {
      if (!fen.empty()) fen += ' ';
      fen.append(words[i].text);
    }
    // A rejected or unplayable set-up keeps the last good position: the
    // moves that follow belong to the rejected one and are dropped with it.
    // The GUI is told, or the next "go" searches a position it did not mean.
    if (BoardFromFen(&scratch, fen.c_str(), Chess960()) != FEN_SUCCESS) {
      Log("UCI position rejected: bad FEN %s\n", fen.c_str());
      Output("info string Illegal FEN (%s): %s; position unchanged\n",
             BoardFenFieldText(BoardFenError(fen.c_str(), Chess960())), Printable(fen).c_str());
      return;
    }
    int playable = BoardCheckPlayable(&scratch);
    if (playable != PLAYABLE_OK) {
      Log("UCI position rejected: %s\n", BoardPlayableText(playable));
      Output("info string Illegal FEN (%s): %s; position unchanged\n", BoardPlayableText(playable),
             Printable(fen).c_str());
      return;
    }
  }
  if (i < words.size() && words[i].text == "moves") {
    const size_t first = i + 1;
    for (i++; i < words.size(); i++) {
      int move = CoordinateMove(&scratch, words[i].text);
      if (move == 0) {
        // The position stays the one reached before the bad move.
        Log("UCI position: illegal move %.*s, move list ends here\n", static_cast<int>(words[i].text.size()),
            words[i].text.data());
        Output("info string Illegal move %s (move %d of the list); position after the moves before it\n",
               Printable(std::string(words[i].text)).c_str(), static_cast<int>(i - first + 1));
        break;
      }
      MoveMake(&scratch, move);
    }
  }
  BoardCopy(&uci->board, &scratch);
}

bool IsGoKeyword(std::string_view w) {
  return w == "wtime" || w == "winc" || w == "btime" || w == "binc" || w == "depth" || w == "nodes" ||
         w == "movetime" || w == "movestogo" || w == "ponder" || w == "infinite" || w == "searchmoves" ||
         w == "mate" || w == "perft";
}

void ParseGo(uci_t *uci, const std::vector<word_t> &words) {
  uci->wtime = uci->winc = uci->btime = uci->binc = 0;
  uci->ponder = uci->depth = uci->nodes = uci->movetime = uci->movestogo = uci->infinite = 0;
  uci->mate = uci->perft = uci->perftdepth = 0;
  MoveListInit(&uci->movelist);
  bool collect = false;
  for (size_t i = 1; i < words.size(); i++) {
    std::string_view w = words[i].text;
    int *number = nullptr;
    if (w == "wtime") number = &uci->wtime;
    else if (w == "winc") number = &uci->winc;
    else if (w == "btime") number = &uci->btime;
    else if (w == "binc") number = &uci->binc;
    else if (w == "depth") number = &uci->depth;
    else if (w == "nodes") number = &uci->nodes;
    else if (w == "movetime") number = &uci->movetime;
    else if (w == "movestogo") number = &uci->movestogo;
    else if (w == "mate") number = &uci->mate;
    else if (w == "perft") {
      uci->perft = 1;
      number = &uci->perftdepth;
    }
    if (number) {
      collect = false;
      if (i + 1 >= words.size()) return;
      std::string_view value = words[i + 1].text;
      // A negative clock (some GUIs send one once the time is up) counts as none.
      std::string_view digits = !value.empty() && value[0] == '-' ? value.substr(1) : value;
      if (digits.empty() || digits[0] < '0' || digits[0] > '9') {
        // Reported, not read as 0: "go mate abc" must not turn into a search
        // without limits. A keyword after it still counts; other text is skipped.
        OutputUser("Error (invalid value for go %.*s): %s\n", static_cast<int>(w.size()), w.data(),
                   Printable(std::string(value)).c_str());
        if (!IsGoKeyword(value)) i++;
        continue;
      }
      *number = Number(value);
      i++;
      continue;
    }
    if (IsGoKeyword(w)) {
      collect = w == "searchmoves";
      if (w == "ponder") uci->ponder = 1;
      if (w == "infinite") uci->infinite = 1;
      continue;
    }
    if (!collect) continue;
    int move = CoordinateMove(&uci->board, w);
    // A move named twice is searched once.
    if (move == 0 || uci->movelist.gencnt >= MAXMOVES || MoveListContains(&uci->movelist, move)) continue;
    uci->movelist.moves[uci->movelist.gencnt].move = move;
    uci->movelist.moves[uci->movelist.gencnt].score = 0;
    uci->movelist.gencnt++;
  }
}

// "setoption name NAME [value VALUE]": the name runs up to the word "value",
// so names and values may hold blanks.
void ParseSetOption(uci_t *uci, std::string_view line, const std::vector<word_t> &words) {
  my_string_set(&uci->name, NO_NAME);
  my_string_clear(&uci->value);
  size_t name = 0, value = 0;
  for (size_t i = 1; i < words.size(); i++) {
    if (name == 0 && words[i].text == "name") {
      name = i;
    } else if (name != 0 && words[i].text == "value") {
      value = i;
      break;
    }
  }
  if (name == 0) return;
  size_t from = words[name].at + words[name].text.size();
  std::string_view text;
  if (value != 0) {
    text = Trim(line.substr(from, words[value].at - from));
    size_t after = words[value].at + words[value].text.size();
    my_string_set(&uci->value, std::string(Trim(line.substr(after))).c_str());
  } else {
    text = Trim(line.substr(from));
  }
  if (!text.empty()) my_string_set(&uci->name, std::string(text).c_str());
}

std::string_view UciType(const char *type) {
  if (my_string_equal(type, "string") || my_string_equal(type, "path") || my_string_equal(type, "file"))
    return "string";
  if (my_string_equal(type, "spin") || my_string_equal(type, "slider")) return "spin";
  if (OptionIsButtonType(type)) return "button";
  return type ? type : "";
}

// Output cuts a message at its buffer size: a long line goes out in pieces.
void OutputLong(const std::string &line) {
  for (size_t at = 0; at < line.size(); at += OUTPUT_MAX - 1) {
    size_t n = line.size() - at;
    if (n > OUTPUT_MAX - 1) n = OUTPUT_MAX - 1;
    Output("%.*s", static_cast<int>(n), line.data() + at);
  }
  Output("\n");
}

// "go perft N": every legal move with the count of positions below it, then
// the total, as UCI users know it; no search and no "bestmove". The
// transposition table is left alone, so the search keeps what it learnt.
// A line that arrives during "go perft" stops the count, except "isready",
// which is answered at once as during a search.
// The count's listener is handed nothing: it answers on the program's session.
bool PerftStopsAt() {
  const char *line = InputLook();
  if (line == nullptr) return false;
  char copy[16];
  StrCopy(copy, sizeof copy, line);
  char *words[3];
  InputSplit(copy, words);
  if (tokeneq(words[0], "isready") && !ProtocolFlag(Session.protocol, QUIT)) {
    cmd_isready(Session, {});
    InputWakeup();
    return false;
  }
  return true;
}

void UciPerft(const session_t &session, const uci_t *uci) {
  int depth = uci->perftdepth;
  if (depth > MAX_PERFT_DEPTH) {
    Output("info string perft depth above %d\n", MAX_PERFT_DEPTH);
    return;
  }
  board_t board;
  BoardCopy(&board, &uci->board);
  uint64_t total = 1;
  if (depth > 0) {
    movelist_t movelist;
    uint64_t counts[MAXMOVES];
    PerftListen(PerftStopsAt);
    const int counted = PerftDiv(&board, &movelist, depth, nullptr, counts);
    const bool stopped = PerftInterrupted();
    PerftListen(nullptr);
    if (stopped) {
      // The line that stopped the count is not executed; "quit" and the end
      // of input still end the program.
      Output("Interrupted!\n");
      if (!ProtocolFlag(session.protocol, QUIT) && input_status.load() == 1) InputWakeup();
    }
    total = 0;
    for (int i = 0; i < counted; i++) {
      char lan[LAN_SIZE];
      MoveToLAN(&board, movelist.moves[i].move, lan);
      Output("%s: %" PRIu64 "\n", lan, counts[i]);
      total += counts[i];
    }
  }
  Output("\nNodes searched: %" PRIu64 "\n\n", total);
}

}  // namespace

void UciInit(uci_t *uci) {
  uci->type = UCI_NOTYPE;
  SetStart(&uci->board);
  uci->name = nullptr;
  uci->value = nullptr;
  my_string_set(&uci->name, NO_NAME);
  uci->wtime = uci->winc = uci->btime = uci->binc = 0;
  uci->ponder = uci->depth = uci->nodes = uci->movetime = uci->movestogo = uci->infinite = 0;
  uci->mate = uci->perft = uci->perftdepth = 0;
  MoveListInit(&uci->movelist);
}

void UciFromString(uci_t *uci, const char *s) {
  uci->type = UCI_NOTYPE;
  if (s == nullptr) return;
  // Our own copy: the words point into it, never into the shared mailbox.
  const std::string copy(s);
  const std::vector<word_t> words = SplitWords(copy);
  if (words.empty()) return;
  std::string_view first = words[0].text;
  if (first == "position") {
    uci->type = UCI_POSITION;
    ParsePosition(uci, words);
  } else if (first == "go") {
    uci->type = UCI_GO;
    ParseGo(uci, words);
  } else if (first == "setoption") {
    uci->type = UCI_SETOPTION;
    ParseSetOption(uci, copy, words);
  } else if (first == "isready") {
    uci->type = UCI_ISREADY;
  } else if (first == "ucinewgame") {
    uci->type = UCI_NEWGAME;
  } else if (first == "stop") {
    uci->type = UCI_STOP;
  } else if (first == "quit") {
    uci->type = UCI_QUIT;
  } else if (first == "uci") {
    uci->type = UCI_UCI;
  }
}

void UciCmd(session_t &session, uci_t *uci) {
  switch (uci->type) {
    case UCI_ISREADY:
      cmd_isready(session, {});
      break;
    case UCI_SETOPTION:
      // The GUI may offer names we never announced: those are ignored.
      if (OptionFind(&Option, uci->name) != nullptr) qelchess_set_option(uci->name, uci->value);
      // The position set before keeps sums of the weights then in force.
      BoardUpdateWeightSums(&uci->board);
      break;
    case UCI_GO:
      if (uci->perft)
        UciPerft(session, uci);
      else
        DoComputerMove(session, uci);
      break;
    case UCI_NEWGAME:
      TTableZero(&TTable);
      PTableZero(&PTable);
      break;
    case UCI_QUIT:
      ProtocolSetFlag(session.protocol, QUIT);
      break;
    case UCI_UCI:
      UciSendOptions(session);
      ProtocolSetConsole(session.protocol, 0);
      session.protocol->protocol = 0;
      LogSetUci(1);
      break;
    default:
      break;
  }
}

void UciFormatOptionLine(std::string *line, const option_t *opt) {
  *line = "option name ";
  line->append(opt->name ? opt->name : "");
  line->append(" type ");
  line->append(UciType(opt->type));
  if (!OptionIsButtonType(opt->type)) {
    const char *value = opt->value ? opt->value : "";
    if (my_string_equal(opt->type, "check")) {
      if (strcmp(value, "0") == 0) value = "false";
      else if (strcmp(value, "1") == 0) value = "true";
    }
    line->append(" default ");
    line->append(value);
  }
  if (my_string_equal(opt->type, "spin") || my_string_equal(opt->type, "slider")) {
    line->append(" min ");
    line->append(opt->min ? opt->min : "");
    line->append(" max ");
    line->append(opt->max ? opt->max : "");
  }
  for (int j = 0; j < opt->var_nb && j < OPTION_VAR_MAX; j++) {
    line->append(" var ");
    line->append(opt->var[j] ? opt->var[j] : "");
  }
}

void UciSendOptions(const session_t &session) {
  Output("id name %s\n", session.protocol->progname);
  Output("id author %s\n", AUTHOR);
  std::string line;
  OptionStartIter(&Option);
  while (const option_t *opt = OptionNext(&Option)) {
    if (!session.protocol->tune && (opt->mode & OPTION_UCI) == 0) continue;
    UciFormatOptionLine(&line, opt);
    OutputLong(line);
  }
  Output("%s\n", "uciok");
}

void UciMainLoop(session_t &session) {
  static uci_t uci;
  UciInit(&uci);
  std::string line;
  while (!ProtocolFlag(session.protocol, QUIT)) {
    InputWait();
    const char *waiting = InputLook();
    if (waiting == nullptr) continue;
    // Released before it runs, so that a running search sees the next line
    // ("stop", "ponderhit", "isready") the moment it arrives.
    line.assign(waiting);
    InputWakeup();
    UciFromString(&uci, line.c_str());
    UciCmd(session, &uci);
  }
  InputCleanup();
}
