#include "record/game.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "base/fileio.h"
#include "base/log.h"
#include "base/util.h"

namespace {

constexpr const char *INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

game_player_name_t player_names = nullptr;

const char *DefaultName(int colour) {
  const char *name = player_names ? player_names(colour) : nullptr;
  return name ? name : "";
}

// Move text lines are broken before they pass this many characters.
constexpr size_t LINE_LIMIT = 80;
// The longest line written: PGN readers expect at most 79 characters.
constexpr size_t LINE_WIDTH_MAX = 79;

void AppendTag(std::string &out, const char *name, const char *value) {
  out += '[';
  out += name;
  out += " \"";
  out += value ? value : "";
  out += "\"]\n";
}

// Whether one of the tag lines in text is a SetUp tag.
bool HasSetUpTag(const char *text) {
  if (text == nullptr) return false;
  for (const char *line = text; *line;) {
    if (strncasecmp(line, "[SetUp", 6) == 0) {
      const char c = line[6];
      if (c == ' ' || c == '\t' || c == '"' || c == ']') return true;
    }
    const char *end = strchr(line, '\n');
    if (end == nullptr) break;
    line = end + 1;
  }
  return false;
}

// Splits the text of the "result" command into its result token and the
// comment around it. The comment comes back without braces so that it can be
// written as one brace comment that reads back.
void SplitResultText(const char *text, const char **token, std::string *comment) {
  static constexpr const char *TOKENS[] = {"1-0", "0-1", "1/2-1/2", "*"};
  while (*text == ' ' || *text == '\t') text++;
  *token = nullptr;
  for (const char *t : TOKENS) {
    const size_t n = strlen(t);
    if (strncmp(text, t, n) == 0) {
      const char c = text[n];
      if (c == '\0' || c == ' ' || c == '\t' || c == '{' || c == '\r' || c == '\n') {
        *token = t;
        text += n;
        break;
      }
    }
  }
  comment->clear();
  for (const char *p = text; *p; p++) {
    const char c = *p;
    if (c == '{' || c == '}') continue;
    // A line break inside a comment is harmless, but a CR would make the output mixed.
    comment->push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  const size_t first = comment->find_first_not_of(" \t");
  if (first == std::string::npos) {
    comment->clear();
    return;
  }
  const size_t last = comment->find_last_not_of(" \t");
  *comment = comment->substr(first, last - first + 1);
}

// Breaks a move-text line that has grown past the limit at its last blank
// within the first 80 characters; the text after the blank starts the next line.
void WrapLine(std::string &out, std::string &line, size_t limit = LINE_LIMIT) {
  while (line.size() > limit) {
    size_t cut = line.rfind(' ', LINE_LIMIT - 1);
    if (cut == std::string::npos || cut == 0) return;  // one unbreakable word: leave it long
    out.append(line, 0, cut);
    out += '\n';
    line.erase(0, cut + 1);
  }
}

// One piece of the comment text the reader keeps with a move: a comment
// (brace or rest-of-line) or a numeric annotation glyph. Variations are left out.
struct comment_piece_t {
  bool nag;
  std::string text;
};

// Splits the comment text read with a move into its comments and glyphs, in
// order; line breaks inside a comment become blanks, so that the comment can
// be wrapped with the move text.
std::vector<comment_piece_t> SplitComments(const char *text) {
  std::vector<comment_piece_t> pieces;
  if (text == nullptr) return pieces;
  auto add_comment = [&](std::string body) {
    for (char &c : body)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // A rest-of-line comment may hold a closing brace, which would end the brace comment early.
    std::erase(body, '}');
    const size_t first = body.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const size_t last = body.find_last_not_of(' ');
    pieces.push_back({false, body.substr(first, last - first + 1)});
  };
  for (const char *p = text; *p;) {
    if (*p == '{') {
      const char *end = strchr(p + 1, '}');
      const size_t n = end ? static_cast<size_t>(end - p - 1) : strlen(p + 1);
      add_comment(std::string(p + 1, n));
      p += n + 1 + (end ? 1 : 0);
    } else if (*p == ';') {
      const char *end = strchr(p + 1, '\n');
      const size_t n = end ? static_cast<size_t>(end - p - 1) : strlen(p + 1);
      add_comment(std::string(p + 1, n));
      p += n + 1;
    } else if (*p == '$') {
      size_t n = 1;
      while (p[n] >= '0' && p[n] <= '9') n++;
      if (n > 1) pieces.push_back({true, std::string(p, n)});
      p += n;
    } else if (*p == '(') {
      // The reader counts only parentheses inside a variation; so does this.
      int depth = 0;
      do {
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        p++;
      } while (*p && depth > 0);
    } else {
      p++;
    }
  }
  return pieces;
}

// Builds the move text, breaking lines at blanks as it grows.
struct move_text_t {
  std::string &out;
  std::string line;
  void Add(const std::string &word) {
    line += word;
    line += ' ';
    WrapLine(out, line);
  }
};

// The legal move of the position equal to move, or 0.
int LegalMove(const board_t *board, int move) {
  if (move == 0 || !MoveIsPseudoLegal(board, move)) return 0;
  movelist_t legal;
  GenMoves(board, &legal);
  for (int i = 0; i < legal.gencnt; i++)
    if ((legal.moves[i].move & MOVEMASK) == (move & MOVEMASK)) return legal.moves[i].move;
  return 0;
}

// Writes a variation from board (ply of its side to move) as "(12... Nf6 13. Qe2)",
// up to the first move that cannot be played; false when not even the first can.
bool AddVariation(move_text_t &text, board_t board, int ply, const game_note_line_t &variation) {
  std::string words;
  int written = 0;
  for (int k = 0; k < variation.count && k < GAME_NOTE_LINE_MAX; k++, ply++) {
    const int move = LegalMove(&board, variation.moves[k]);
    if (move == 0) break;
    char san[SAN_SIZE];
    MoveToSAN(&board, move, san);
    char number[32];
    if (ply % 2 == 0)
      snprintf(number, sizeof number, "%d. ", ply / 2 + 1);
    else if (written == 0)
      snprintf(number, sizeof number, "%d... ", ply / 2 + 1);
    else
      number[0] = '\0';
    if (written > 0) words += ' ';
    words += number;
    words += san;
    MoveMake(&board, move);
    written++;
  }
  if (written == 0) return false;
  text.Add("(" + words + ")");
  return true;
}

}  // namespace

void BoardFromGame(board_t *board, const game_t *game, int gamecnt) {
  if (gamecnt == -2) gamecnt = game->RealGameCnt;
  if (gamecnt == -1) gamecnt = game->InitialGameCnt;
  // Never replay beyond the moves the record holds.
  int last = game->RealGameCnt;
  if (last > game->InitialGameCnt + GAME_MAX_PLY) last = game->InitialGameCnt + GAME_MAX_PLY;
  if (gamecnt > last) gamecnt = last;
  if (gamecnt < game->InitialGameCnt) gamecnt = game->InitialGameCnt;
  const char *fen = game->InitialFen ? game->InitialFen : INITIAL_FEN;
  if (BoardFromFen(board, fen, game->variant == 1) != FEN_SUCCESS) {
    // A record with a broken start position has no moves that could be replayed on it.
    BoardFromFen(board, INITIAL_FEN, game->variant == 1);
    return;
  }
  for (int i = game->InitialGameCnt; i < gamecnt; i++) MoveMake(board, game->boards[i - game->InitialGameCnt].move);
}

void GameInit(game_t *game) {
  // The texts hold nothing yet: set them null without freeing.
  memset(game, 0, sizeof *game);
  game->result = GAME_UNFINISHED;
}

void GameFree(game_t *game) {
  GameNew(game);
  // GameNew leaves the start position and the default tags; they go too.
  my_string_clear(&game->InitialFen);
  my_string_clear(&game->event);
  my_string_clear(&game->site);
  my_string_clear(&game->round);
  GameInit(game);
}

void GameNew(game_t *game) {
  my_string_set(&game->InitialFen, GAME_START_FEN);
  game->InitialGameCnt = game->RealGameCnt = 0;
  game->white_rating = game->black_rating = 0;
  game->result = GAME_UNFINISHED;
  my_string_clear(&game->result_str);
  my_string_clear(&game->event);
  my_string_clear(&game->site);
  my_string_clear(&game->date);
  my_string_clear(&game->round);
  my_string_clear(&game->white_name);
  my_string_clear(&game->black_name);
  my_string_clear(&game->white_title);
  my_string_clear(&game->black_title);
  my_string_clear(&game->initial_comments);
  my_string_clear(&game->othertags);
  // Comments belong to the game they were read with; a record that reads
  // thousands of games must not collect them.
  for (GameRec &rec : game->boards)
    if (rec.comments != nullptr) my_string_clear(&rec.comments);
  char host[256];
  my_machine(host, sizeof host);
  my_string_set(&game->event, "Computer Chess Game");
  my_string_set(&game->site, host);
  my_string_set(&game->round, "*");
}

int GameCheckFen(const game_t *game, const char *fen) {
  board_t board;
  if (fen == nullptr || BoardFromFen(&board, fen, game->variant == 1) != FEN_SUCCESS) return GAME_SETUP_BAD_FEN;
  if (BoardCheckPlayable(&board) != PLAYABLE_OK) return GAME_SETUP_UNPLAYABLE;
  return GAME_SETUP_OK;
}

int GameSetBoard(game_t *game, const char *fen) {
  board_t board;
  const int code = fen ? BoardFromFen(&board, fen, game->variant == 1) : FEN_ERROR;
  if (code != FEN_SUCCESS) {
    Output("Internal error: %d\n", code);
    return GAME_SETUP_BAD_FEN;
  }
  // The search and move generator assume one king each and a legal side to move.
  const int reason = BoardCheckPlayable(&board);
  if (reason != PLAYABLE_OK) {
    Output("Illegal position: %s\n", BoardPlayableText(reason));
    return GAME_SETUP_UNPLAYABLE;
  }
  char text[FEN_SIZE];
  BoardToFen(&board, text, sizeof text);
  my_string_set(&game->InitialFen, text);
  game->InitialGameCnt = game->RealGameCnt = board.GameCnt;
  return GAME_SETUP_OK;
}

int GameAddMove(game_t *game, int move, float et) {
  const int n = GameLength(game);
  if (n < 0 || n >= GAME_MAX_PLY) return 0;
  game->boards[n].move = move;
  game->boards[n].et = et;
  game->RealGameCnt++;
  return 1;
}

bool GameTakeBack(game_t *game, float *et) {
  if (GameLength(game) < 1) return false;
  game->RealGameCnt--;
  *et = game->boards[GameLength(game)].et;
  return true;
}

void GameSetResult(game_t *game, game_result_t result, const char *text) {
  game->result = result;
  if (text != nullptr && text[0] != '\0')
    my_string_set(&game->result_str, text);
  else
    my_string_clear(&game->result_str);
}

const char *GameResultToken(int result) {
  switch (result) {
    case GAME_WHITE_WINS: return "1-0";
    case GAME_BLACK_WINS: return "0-1";
    case GAME_DRAW: return "1/2-1/2";
    case GAME_UNFINISHED: return "*";
    default: return nullptr;
  }
}

void GameBindPlayerNames(game_player_name_t names) { player_names = names; }

namespace {

// The tag section: the seven required tags, ratings, titles, result, variant, the
// start position of a set-up game, the other tags read with the game, and a blank line.
void AppendTags(std::string &out, const game_t *game, const char *fen) {
  AppendTag(out, "Event", game->event);
  AppendTag(out, "Site", game->site);
  if (game->date) {
    AppendTag(out, "Date", game->date);
  } else {
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[64];
    snprintf(date, sizeof date, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    AppendTag(out, "Date", date);
  }
  AppendTag(out, "Round", game->round);
  AppendTag(out, "White", game->white_name ? game->white_name : DefaultName(0));
  AppendTag(out, "Black", game->black_name ? game->black_name : DefaultName(1));
  char number[32];
  if (game->white_rating != 0) {
    snprintf(number, sizeof number, "%d", game->white_rating);
    AppendTag(out, "WhiteElo", number);
  }
  if (game->black_rating != 0) {
    snprintf(number, sizeof number, "%d", game->black_rating);
    AppendTag(out, "BlackElo", number);
  }
  if (game->white_title) AppendTag(out, "WhiteTitle", game->white_title);
  if (game->black_title) AppendTag(out, "BlackTitle", game->black_title);
  if (const char *token = GameResultToken(game->result)) AppendTag(out, "Result", token);
  if (game->variant == 1) AppendTag(out, "Variant", "fischerandom");

  // A game from a set-up position can only be read back with its start position.
  if (strcmp(fen, GAME_START_FEN) != 0) {
    if (!HasSetUpTag(game->othertags)) AppendTag(out, "SetUp", "1");
    AppendTag(out, "FEN", fen);
  }
  if (game->othertags) out += game->othertags;
  out += '\n';
}

// The comment read before the first move, on lines of its own.
void AppendInitialComments(std::string &out, const game_t *game) {
  if (game->initial_comments) {
    const char *c = game->initial_comments;
    out += '\n';
    out += c;
    out += '\n';
    const size_t n = strlen(c);
    if (n > 0 && c[n - 1] != '\n') out += '\n';
  }
}

// The moves from the start position fen with their numbers, each followed by the
// annotator's notes when there are any: the marks, the comments read with the game,
// the note's text and its variations.
void AppendMoves(move_text_t &movetext, const game_t *game, const game_note_t *notes, const char *fen) {
  board_t board;
  char number[32];
  if (BoardFromFen(&board, fen, game->variant == 1) == FEN_SUCCESS) {
    int last = game->RealGameCnt;
    if (last - game->InitialGameCnt > GAME_MAX_PLY) last = game->InitialGameCnt + GAME_MAX_PLY;
    // After a comment or variation, Black's move carries its number again.
    bool interrupted = false;
    for (int i = game->InitialGameCnt; i < last; i++) {
      const int n = i - game->InitialGameCnt;
      const int move = game->boards[n].move;
      // A word that is no move here would corrupt the scratch position.
      if (!MoveIsPseudoLegal(&board, move)) break;
      char san[SAN_SIZE];
      MoveToSAN(&board, move, san);
      if (i % 2 == 0 || interrupted) {
        snprintf(number, sizeof number, i % 2 == 0 ? "%d." : "%d...", i / 2 + 1);
        movetext.Add(number);
      }
      movetext.Add(san);
      interrupted = false;
      if (notes == nullptr) {
        MoveMake(&board, move);
        continue;
      }
      const board_t before = board;
      MoveMake(&board, move);
      const game_note_t &note = notes[n];
      // The comments read with the game that follow this move belong to the next entry.
      const std::vector<comment_piece_t> pieces =
          SplitComments(n + 1 < GAME_MAX_PLY ? game->boards[n + 1].comments : nullptr);
      // A mark of the annotator replaces the reader's own judgement of the move ($1-$6).
      for (const comment_piece_t &piece : pieces) {
        if (!piece.nag) continue;
        const int glyph = atoi(piece.text.c_str() + 1);
        if (note.nag > 0 && glyph >= 1 && glyph <= 6) continue;
        movetext.Add(piece.text);
      }
      if (note.nag > 0) movetext.Add("$" + std::to_string(note.nag));
      for (const comment_piece_t &piece : pieces) {
        if (piece.nag) continue;
        movetext.Add("{" + piece.text + "}");
        interrupted = true;
      }
      if (note.text[0]) {
        movetext.Add("{" + std::string(note.text, strnlen(note.text, sizeof note.text)) + "}");
        interrupted = true;
      }
      for (const game_note_line_t &variation : note.lines) {
        if (variation.count > 0 && AddVariation(movetext, before, i, variation)) interrupted = true;
      }
    }
  }
}

// The result comment and token after the last move, and the last line of moves.
void AppendEnding(std::string &out, std::string &line, const game_t *game) {
  const char *token = GameResultToken(game->result);
  std::string comment;
  if (game->result_str) {
    const char *own = nullptr;
    SplitResultText(game->result_str, &own, &comment);
    if (own) token = own;
  }
  // The result token must stay the last word of the game.
  std::string ending;
  if (!comment.empty()) {
    ending = '{' + comment + '}';
    if (token) ending += ' ';
  }
  if (token) ending += token;
  // The ending stays on the last line of moves when it fits there, else it
  // starts a line of its own (a long comment goes on over more lines).
  if (line.size() + ending.size() > LINE_WIDTH_MAX) {
    if (!line.empty() && line.back() == ' ') line.pop_back();
    if (!ending.empty() && !line.empty()) {
      out += line;
      out += '\n';
      line.clear();
    }
  }
  line += ending;
  WrapLine(out, line, LINE_WIDTH_MAX);
  out += line;
  out += "\n\n";
}

}  // namespace

char *GameToString(const game_t *game, const game_note_t *notes) {
  std::string out;
  // A game from a set-up position can only be read back with its start position.
  const char *fen = game->InitialFen ? game->InitialFen : GAME_START_FEN;
  AppendTags(out, game, fen);
  AppendInitialComments(out, game);
  move_text_t movetext{out, {}};
  AppendMoves(movetext, game, notes, fen);
  AppendEnding(out, movetext.line, game);

  char *text = static_cast<char *>(malloc(out.size() + 1));
  if (text == nullptr) abort();
  memcpy(text, out.c_str(), out.size() + 1);
  return text;
}

void GameSave(const game_t *game, const char *file) {
  char *text = GameToString(game);
  file_failure_t failure;
  const bool ok = FileAppend(file, [text](FILE *fp) { return fputs(text, fp) >= 0; }, &failure);
  free(text);
  if (ok) return;
  if (failure.stage == file_failure_t::CREATE)
    Output("Cannot write to file %s\n", file ? file : "");
  else
    FileReportWriteError(file, failure);
}

void GameShow(const game_t *game) {
  char *text = GameToString(game);
  // Output formats at most OUTPUT_MAX characters at a time: send the text in pieces.
  const size_t n = strlen(text);
  constexpr size_t PIECE = 2048;
  for (size_t i = 0; i < n; i += PIECE) {
    char piece[PIECE + 1];
    const size_t len = n - i < PIECE ? n - i : PIECE;
    memcpy(piece, text + i, len);
    piece[len] = '\0';
    Output("%s", piece);
  }
  free(text);
}
