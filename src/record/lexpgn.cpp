#include "record/lexpgn.h"

#include <strings.h>

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "record/game.h"
#include "base/log.h"
#include "base/util.h"

static_assert(PGN_FEN_MAX <= static_cast<int>(FEN_SIZE) - 1, "a FEN written by the board must read back");

namespace {

enum lex_state_t { NORMAL, TAGNAME, TAGSEP, TAGVALUE, AFTERVALUE, COMMENT, VARIATION };

// Longest move text: "Qa1xc3#", "exd8=Q+".
constexpr size_t MOVE_TOKEN_MAX = 7;

}  // namespace

struct pgn_scanner_t {
  FILE *fp = nullptr;
  // Buffered input: buf[pos ...] is not consumed yet. It grows only as far as
  // the longest look-ahead needs.
  std::vector<unsigned char> buf;
  size_t pos = 0;
  bool eof = false;
  lex_state_t state = NORMAL;
  int prev = '\n';  // the last character consumed; a line starts after a line break
  std::string name;     // the file, for messages
  uint64_t offset = 0;  // bytes read from the file so far
  bool refused = false;  // reading stopped at a byte no PGN text holds
  bool quiet = false;  // errors are kept for the caller, not printed
};

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(int c) { return c == '\n' || c == '\r'; }
bool IsSpace(int c) { return IsBlank(c) || IsLineBreak(c) || c == '\f'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsNameChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
int LowerCase(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool IsMoveChar(int c) { return IsLetter(c) || IsDigit(c) || (c != 0 && strchr("!#+,=?-", c) != nullptr); }
// PGN text holds printing characters, blanks, tabs and line breaks (a form feed
// between games is taken as a blank); any other control byte means binary data.
bool IsTextByte(unsigned char c) { return c >= 0x20 ? c != 0x7f : IsSpace(c); }

// The character k places ahead of the read position, or -1 past the end of the input.
int Peek(pgn_scanner_t *s, size_t k) {
  while (s->pos + k >= s->buf.size()) {
    if (s->eof || s->fp == nullptr) return -1;
    // Drop what was consumed before reading more.
    if (s->pos > 0) {
      s->buf.erase(s->buf.begin(), s->buf.begin() + static_cast<std::ptrdiff_t>(s->pos));
      s->pos = 0;
    }
    unsigned char chunk[4096];
    size_t n = fread(chunk, 1, sizeof chunk, s->fp);
    for (size_t i = 0; i < n; i++) {
      if (IsTextByte(chunk[i])) continue;
      // A binary file (a book, an image) named by mistake: its bytes would
      // come back as thousands of messages about illegal moves.
      OutputUser("Error: %s is no PGN file: control byte 0x%02x at byte %" PRIu64 "; reading stopped\n",
                 Printable(s->name).c_str(), chunk[i], s->offset + i);
      s->refused = true;
      s->eof = true;
      n = i;
      break;
    }
    s->offset += n;
    if (n == 0) {
      s->eof = true;
      return -1;
    }
    s->buf.insert(s->buf.end(), chunk, chunk + n);
  }
  return s->buf[s->pos + k];
}

int Get(pgn_scanner_t *s) {
  const int c = Peek(s, 0);
  if (c >= 0) {
    s->pos++;
    s->prev = c;
  }
  return c;
}

// Consumes characters while pred holds, appending them to text when it is given.
template <class Pred>
void TakeWhile(pgn_scanner_t *s, Pred pred, std::string *text = nullptr) {
  for (int c = Peek(s, 0); c >= 0 && pred(c); c = Peek(s, 0)) {
    Get(s);
    if (text) text->push_back(static_cast<char>(c));
  }
}

// What one call knows about the game being read.
struct read_state_t {
  pgn_scanner_t *scanner;
  game_t *game;
  board_t board;  // the position after the moves read so far
  tagtype tag = NO_TAG;
  std::string tagname;
  bool seen_tags = false;
  bool seen_moves = false;
  int rav_count = 0;
  std::string comment;  // comment text not yet handed to the game
  bool cut_off = false;  // the input ended inside the game
  bool bad_fen = false;  // the FEN tag holds no playable position
  std::string error;     // the first error's message, without its line end
  std::string move;      // the move text an error is about, else empty
};

// Reports an error of the game being read: printed, unless the caller reads
// quietly, and kept (the first one) for the caller either way.
void Report(read_state_t &rs, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Report(read_state_t &rs, const char *fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (!rs.scanner->quiet) Output("%s", text);
  if (rs.error.empty()) {
    rs.error = text;
    while (!rs.error.empty() && (rs.error.back() == '\n' || rs.error.back() == '.')) rs.error.pop_back();
  }
}

// Hands the gathered comment text to the game: before the first move it is the
// game's opening comment, afterwards it belongs to the entry the next move will
// fill. Text after the record's last entry has nowhere to go and is dropped.
void FlushComment(read_state_t &rs) {
  if (rs.comment.empty()) return;
  // A NUL byte would cut the stored text short (and lose a closing brace).
  std::erase(rs.comment, '\0');
  game_t *game = rs.game;
  const int n = GameLength(game);
  if (n == 0)
    my_string_append(&game->initial_comments, rs.comment.c_str());
  else if (n > 0 && n < GAME_MAX_PLY)
    my_string_append(&game->boards[n].comments, rs.comment.c_str());
  rs.comment.clear();
}

struct known_tag_t {
  const char *name;
  tagtype kind;
};
constexpr known_tag_t KNOWN_TAGS[] = {
    {"Event", EVENT_TAG},       {"Site", SITE_TAG},           {"Date", DATE_TAG},
    {"Round", ROUND_TAG},       {"White", WHITE_TAG},         {"Black", BLACK_TAG},
    {"Result", RESULT_TAG},     {"WhiteElo", WHITE_ELO_TAG},  {"BlackElo", BLACK_ELO_TAG},
    {"WhiteTitle", WHITETITLE_TAG}, {"BlackTitle", BLACKTITLE_TAG}, {"FEN", FEN_TAG},
};

// The leading decimal number of a rating, 0 when there is none.
int RatingValue(const std::string &value) {
  const char *p = value.c_str();
  while (IsBlank(*p)) p++;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  long long n = 0;
  for (; IsDigit(*p); p++)
    if (n < INT_MAX) n = n * 10 + (*p - '0');
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(negative ? -n : n);
}

// Stores a tag value by its kind. Returns false when the value ends the game with an error.
bool StoreTag(read_state_t &rs, const std::string &value) {
  game_t *game = rs.game;
  switch (rs.tag) {
    case EVENT_TAG: my_string_set(&game->event, value.c_str()); break;
    case SITE_TAG: my_string_set(&game->site, value.c_str()); break;
    case DATE_TAG: my_string_set(&game->date, value.c_str()); break;
    case ROUND_TAG: my_string_set(&game->round, value.c_str()); break;
    case WHITE_TAG: my_string_set(&game->white_name, value.c_str()); break;
    case BLACK_TAG: my_string_set(&game->black_name, value.c_str()); break;
    case WHITETITLE_TAG: my_string_set(&game->white_title, value.c_str()); break;
    case BLACKTITLE_TAG: my_string_set(&game->black_title, value.c_str()); break;
    case RESULT_TAG:
      if (value == "1-0")
        game->result = GAME_WHITE_WINS;
      else if (value == "0-1")
        game->result = GAME_BLACK_WINS;
      else if (value == "1/2-1/2")
        game->result = GAME_DRAW;
      break;
    case WHITE_ELO_TAG: game->white_rating = RatingValue(value); break;
    case BLACK_ELO_TAG: game->black_rating = RatingValue(value); break;
    case FEN_TAG:
      if (value.size() > static_cast<size_t>(PGN_FEN_MAX)) {
        Report(rs, "Error: FEN too long: %s\n", Printable(value).c_str());
        return false;
      }
      if (GameCheckFen(game, value.c_str()) != GAME_SETUP_OK) {
        rs.bad_fen = true;
        // A quiet reader's caller says why; the game is read from the start position.
        if (rs.scanner->quiet) {
          board_t board;
          const bool fen = BoardFromFen(&board, value.c_str(), game->variant == 1) == FEN_SUCCESS;
          Report(rs, "Illegal FEN tag (%s): %s\n", fen ? BoardPlayableText(BoardCheckPlayable(&board)) : "no FEN",
                 Printable(value).c_str());
          break;
        }
      }
      // A rejected or unplayable FEN is reported there and leaves the start position.
      GameSetBoard(game, value.c_str());
      BoardFromGame(&rs.board, game, -2);
      break;
    case OTHER_TAG: {
      std::string line = "[" + rs.tagname + " \"" + value + "\"]\n";
      my_string_append(&game->othertags, line.c_str());
      break;
    }
    case NO_TAG: break;
  }
  return true;
}

// The length of the result token at the read position (0 when there is none).
// A result token wins over a move token of the same text but not over a longer one.
size_t ResultLength(pgn_scanner_t *s) {
  static constexpr const char *RESULTS[] = {"*", "1/2-1/2", "0-1", "1-0"};
  for (const char *r : RESULTS) {
    const size_t n = strlen(r);
    size_t i = 0;
    while (i < n && Peek(s, i) == static_cast<unsigned char>(r[i])) i++;
    if (i < n) continue;
    // "0-1" is also the start of a move token; a longer move token wins.
    if (r[0] == '0' && IsMoveChar(Peek(s, n))) return 0;
    return n;
  }
  return 0;
}

int ScanMove(read_state_t &rs, const std::string &token) {
  game_t *game = rs.game;
  if (token.size() > MOVE_TOKEN_MAX) {
    rs.move = token;
    Report(rs, "Error: move too long: %s\n", Printable(token).c_str());
    return PGN_SCAN_ERROR;
  }
  // Annotation marks ("!", "?", "!?") say nothing about the move itself.
  std::string text = token;
  while (!text.empty() && (text.back() == '!' || text.back() == '?')) text.pop_back();
  int move = 0;
  if (!MoveFromString(&rs.board, &move, text.c_str())) {
    rs.move = token;
    Report(rs, "Illegal move: %s\n", Printable(token).c_str());
    return PGN_SCAN_ERROR;
  }
  // The record is full: the game ends here rather than run past its last entry.
  if (GameLength(game) >= GAME_MAX_PLY) {
    rs.move = token;
    Report(rs, "Error: game longer than %d plies: %s\n", GAME_MAX_PLY, Printable(token).c_str());
    return PGN_SCAN_ERROR;
  }
  FlushComment(rs);
  MoveMake(&rs.board, move);
  GameAddMove(game, move);
  rs.seen_moves = true;
  return -1;
}

// One step in the normal state: -1 to go on, else the result of the call.
int StepNormal(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (IsSpace(c)) {
    TakeWhile(s, IsSpace);
    return -1;
  }
  switch (c) {
    case '%':
      TakeWhile(s, [](int ch) { return !IsLineBreak(ch); });
      return -1;
    case '[':
      // The next game's tags end a game that has content.
      if (rs.seen_moves) return PGN_SCAN_GAME;
      Get(s);
      TakeWhile(s, IsBlank);
      rs.seen_tags = true;
      rs.tag = NO_TAG;
      s->state = TAGNAME;
      return -1;
    case '{':
      Get(s);
      rs.comment += '{';
      rs.seen_moves = true;
      s->state = COMMENT;
      return -1;
    case ';': {
      std::string text;
      TakeWhile(s, [](int ch) { return !IsLineBreak(ch); }, &text);
      rs.comment += text;
      rs.comment += '\n';
      rs.seen_moves = true;
      return -1;
    }
    case '(':
      Get(s);
      rs.comment += '(';
      rs.rav_count = 1;
      s->state = VARIATION;
      return -1;
    default: break;
  }
  if (c == '$') {
    const int next = Peek(s, 1);
    if (next >= 0 && !IsSpace(next)) {
      std::string text;
      TakeWhile(s, [](int ch) { return !IsSpace(ch); }, &text);
      rs.comment += text;
      rs.seen_moves = true;
      return -1;
    }
  }
  if (const size_t n = ResultLength(s)) {
    // Without a decisive Result tag the token is the game's result.
    if (rs.game->result == GAME_UNFINISHED) {
      if (n == 3) rs.game->result = Peek(s, 0) == '1' ? GAME_WHITE_WINS : GAME_BLACK_WINS;
      if (n == 7) rs.game->result = GAME_DRAW;
    }
    for (size_t i = 0; i < n; i++) Get(s);
    TakeWhile(s, IsSpace);
    return PGN_SCAN_GAME;
  }
  if (c >= '1' && c <= '9') {
    // A move number with at most one dot; the rest of Black's "12..." follows as dots.
    TakeWhile(s, IsDigit);
    if (Peek(s, 0) == '.') Get(s);
    rs.seen_moves = true;
    return -1;
  }
  if (c == '.' && Peek(s, 1) == '.') {
    TakeWhile(s, [](int ch) { return ch == '.'; });
    rs.seen_moves = true;
    return -1;
  }
  if (IsLetter(c) || c == '0') {
    std::string token;
    TakeWhile(s, IsMoveChar, &token);
    return ScanMove(rs, token);
  }
  Get(s);
  const char text[2] = {static_cast<char>(c), '\0'};
  Report(rs, "Illegal character %s in input stream.\n", Printable(text).c_str());
  return PGN_SCAN_ERROR;
}

int StepTagName(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (IsNameChar(c)) {
    std::string name;
    TakeWhile(s, IsNameChar, &name);
    for (const known_tag_t &t : KNOWN_TAGS) {
      if (strcasecmp(name.c_str(), t.name) == 0) {
        rs.tag = t.kind;
        s->state = TAGSEP;
        return -1;
      }
    }
    rs.tag = OTHER_TAG;
    if (name.size() > static_cast<size_t>(PGN_TAGNAME_MAX)) {
      Report(rs, "Error, tagname too long: %s", Printable(name).c_str());
      return PGN_SCAN_ERROR;
    }
    rs.tagname = name;
    s->state = TAGSEP;
    return -1;
  }
  if (c == ']' || IsBlank(c)) {
    size_t k = 0;
    while (IsBlank(Peek(s, k))) k++;
    if (Peek(s, k) == ']') {
      // An empty tag.
      for (size_t i = 0; i <= k; i++) Get(s);
      s->state = NORMAL;
      return -1;
    }
  }
  if (IsLineBreak(c)) {
    Get(s);
    s->state = NORMAL;
    return -1;
  }
  Get(s);
  const char text[2] = {static_cast<char>(c), '\0'};
  Report(rs, "Bad character as tag name: %s\n", Printable(text).c_str());
  return PGN_SCAN_ERROR;
}

int StepTagSeparator(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (IsBlank(c)) {
    TakeWhile(s, IsBlank);
    if (Peek(s, 0) == '"') Get(s);
    s->state = TAGVALUE;
    return -1;
  }
  if (c == '\n') {
    Get(s);
    return -1;
  }
  Get(s);
  const char text[2] = {static_cast<char>(c), '\0'};
  Report(rs, "Bad character as tag separator: %s\n", Printable(text).c_str());
  return PGN_SCAN_ERROR;
}

int StepTagValue(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (c == '"') {
    // An empty value, or nothing usable before the end of the line: nothing is stored.
    TakeWhile(s, [](int ch) { return !IsLineBreak(ch); });
    s->state = NORMAL;
    return -1;
  }
  if (IsLineBreak(c)) {
    Get(s);
    s->state = NORMAL;
    return -1;
  }
  std::string value;
  bool took = false;
  for (int ch = Peek(s, 0); ch >= 0 && ch != '"' && !IsLineBreak(ch); ch = Peek(s, 0)) {
    if (ch == '\\') {
      const int next = Peek(s, 1);
      if (next < 0 || IsLineBreak(next)) {
        if (took) break;
        // A lone backslash before the line end is no value: nothing is stored.
        Get(s);
        s->state = AFTERVALUE;
        return -1;
      }
      // The escaped character belongs to the value; so does the backslash.
      Get(s);
      Get(s);
      took = true;
      // A NUL byte would cut the stored text short, here after a dangling backslash.
      if (next == '\0') continue;
      value.push_back('\\');
      value.push_back(static_cast<char>(next));
      continue;
    }
    Get(s);
    took = true;
    if (ch != '\0') value.push_back(static_cast<char>(ch));
  }
  s->state = AFTERVALUE;
  return StoreTag(rs, value) ? -1 : PGN_SCAN_ERROR;
}

void StepAfterValue(pgn_scanner_t *s) {
  if (IsLineBreak(Peek(s, 0))) {
    Get(s);
    return;
  }
  TakeWhile(s, [](int ch) { return !IsLineBreak(ch); });
  s->state = NORMAL;
}

void StepComment(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (c == '}') {
    Get(s);
    rs.comment += '}';
    s->state = NORMAL;
    return;
  }
  if (IsLineBreak(c)) {
    // CR LF, LF CR, CR and LF are one line break each.
    Get(s);
    const int next = Peek(s, 0);
    if (IsLineBreak(next) && next != c) Get(s);
    rs.comment += '\n';
    return;
  }
  TakeWhile(s, [](int ch) { return ch != '}' && ch != '\r'; }, &rs.comment);
}

// One step in the variation state: -1 to go on, else the result of the call.
int StepVariation(pgn_scanner_t *s, read_state_t &rs) {
  const int c = Peek(s, 0);
  if (c == '(') {
    Get(s);
    rs.rav_count++;
    rs.comment += '(';
    return -1;
  }
  if (c == ')') {
    Get(s);
    rs.rav_count--;
    rs.comment += ')';
    if (rs.rav_count < 1) s->state = NORMAL;
    return -1;
  }
  if (c == '[') {
    // An unclosed variation must not swallow the next game.
    if (IsLineBreak(s->prev)) {
      static constexpr char WHITE[] = "[white";
      size_t i = 0;
      while (WHITE[i] && LowerCase(Peek(s, i)) == WHITE[i]) i++;
      if (WHITE[i] == '\0') {
        s->state = NORMAL;
        return PGN_SCAN_GAME;
      }
    }
    Get(s);
    rs.comment += '[';
    return -1;
  }
  TakeWhile(s, [](int ch) { return ch != '(' && ch != ')' && ch != '['; }, &rs.comment);
  return -1;
}

int Scan(pgn_scanner_t *s, read_state_t &rs) {
  for (;;) {
    if (Peek(s, 0) < 0) {
      if (!rs.seen_tags && !rs.seen_moves) return PGN_SCAN_END;
      rs.cut_off = true;
      return PGN_SCAN_ERROR;
    }
    int result = -1;
    switch (s->state) {
      case NORMAL: result = StepNormal(s, rs); break;
      case TAGNAME: result = StepTagName(s, rs); break;
      case TAGSEP: result = StepTagSeparator(s, rs); break;
      case TAGVALUE: result = StepTagValue(s, rs); break;
      case AFTERVALUE: StepAfterValue(s); break;
      case COMMENT: StepComment(s, rs); break;
      case VARIATION: result = StepVariation(s, rs); break;
    }
    if (result >= 0) return result;
  }
}

}  // namespace

pgn_scanner_t *PGNScannerCreate() { return new pgn_scanner_t; }

void PGNScannerDestroy(pgn_scanner_t *scanner) { delete scanner; }

void PGNScannerSetQuiet(pgn_scanner_t *scanner, bool quiet) { scanner->quiet = quiet; }

void PGNScannerSetInput(pgn_scanner_t *scanner, FILE *fp, const char *name) {
  scanner->fp = fp;
  scanner->eof = false;
  scanner->name = name ? name : "";
  scanner->offset = 0;
  scanner->refused = false;
}

bool PGNScannerRefused(const pgn_scanner_t *scanner) { return scanner != nullptr && scanner->refused; }

int PGNScanGame(pgn_scanner_t *scanner, game_t *game, pgn_scan_info_t *info) {
  read_state_t rs;
  rs.scanner = scanner;
  rs.game = game;
  BoardFromGame(&rs.board, game, -2);
  const int result = Scan(scanner, rs);
  FlushComment(rs);
  if (info) {
    // Binary data is no game cut short: the game is broken.
    info->cut_off = result == PGN_SCAN_ERROR && rs.cut_off && !scanner->refused;
    info->tags = rs.seen_tags;
    info->bad_fen = rs.bad_fen;
    info->error = rs.error;
    info->move = rs.move;
  }
  return result;
}
