#include "book/eco.h"

#include <map>
#include <set>

#include "board/board.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "record/game.h"

namespace {

// Splits the text into words, keeping a quoted name whole and skipping
// comment lines; tracks the line number of the word last returned.
class eco_lexer_t {
 public:
  eco_lexer_t(const char *text, size_t size) : text_(text), end_(text + size) {}

  // The next word in *word; false at the end of the text. A quoted word comes
  // back with its quotes; an unterminated one runs to the end of its line.
  bool Next(std::string *word) {
    for (;;) {
      while (text_ < end_ && IsBlank(*text_)) Advance();
      if (text_ == end_) return false;
      if (*text_ != '#') break;
      while (text_ < end_ && *text_ != '\n') Advance();
    }
    line_ = current_line_;
    const char *start = text_;
    if (*text_ == '"') {
      Advance();
      while (text_ < end_ && *text_ != '"' && *text_ != '\n') Advance();
      if (text_ < end_ && *text_ == '"') Advance();
    } else {
      while (text_ < end_ && !IsBlank(*text_)) Advance();
    }
    word->assign(start, static_cast<size_t>(text_ - start));
    return true;
  }

  int Line() const { return line_; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
  void Advance() {
    if (*text_ == '\n') current_line_++;
    text_++;
  }

  const char *text_;
  const char *end_;
  int current_line_ = 1;
  int line_ = 1;
};

// The move of a word of movetext with its number taken off ("1.e4" -> "e4",
// "12..." -> ""), so that numbers written apart or joined both read.
std::string StripMoveNumber(const std::string &word) {
  size_t i = 0;
  while (i < word.size() && word[i] >= '0' && word[i] <= '9') i++;
  if (i == 0 || i == word.size() || word[i] != '.') return i == word.size() ? "" : word;
  while (i < word.size() && word[i] == '.') i++;
  return word.substr(i);
}

void StartPosition(board_t *board) { BoardFromFen(board, GAME_START_FEN, 0); }

// Line counts of the moves from one position, by move word (ordered, so the
// book comes out the same on every build).
using move_counts_t = std::map<uint32_t, int>;

}  // namespace

void EcoRead(const char *text, size_t size, eco_read_t *out) {
  out->lines.clear();
  out->errors.clear();
  if (text == nullptr) return;
  eco_lexer_t lexer(text, size);
  std::string word;
  while (lexer.Next(&word)) {
    eco_line_t entry;
    const int line = lexer.Line();
    auto fail = [&](const std::string &why) {
      out->errors.push_back("line " + std::to_string(line) + ": " + (entry.code.empty() ? "" : entry.code + ": ") + why);
    };
    if (word[0] == '"' || word == "*") {
      fail("expected a code, found " + word.substr(0, 40));
      // Resynchronise on the end of the entry.
      while (word != "*" && lexer.Next(&word)) {
      }
      continue;
    }
    entry.code = word.substr(0, 40);
    if (!lexer.Next(&word) || word[0] != '"' || word.size() < 2 || word.back() != '"') {
      fail("no quoted name");
      // Resynchronise on the end of the entry.
      while (word != "*" && lexer.Next(&word)) {
      }
      continue;
    }
    entry.name = word.substr(1, word.size() - 2);
    board_t board;
    StartPosition(&board);
    std::string bad;
    bool ended = false;
    while (lexer.Next(&word)) {
      if (word == "*") {
        ended = true;
        break;
      }
      if (!bad.empty()) continue;
      const std::string san = StripMoveNumber(word);
      if (san.empty()) continue;
      int move = 0;
      if (static_cast<int>(entry.moves.size()) >= ECO_MAX_PLIES) {
        bad = "more than " + std::to_string(ECO_MAX_PLIES) + " plies";
      } else if (san.size() > 10 || MoveFromString(&board, &move, san.c_str()) == 0) {
        bad = "no legal move " + san.substr(0, 20) + " after " + std::to_string(entry.moves.size()) + " plies";
      } else {
        entry.moves.push_back(static_cast<uint32_t>(move) & MOVEMASK);
        MoveMake(&board, move);
      }
    }
    if (!ended) {
      fail("no \"*\" before the end of the file");
    } else if (!bad.empty()) {
      fail(bad);
    } else {
      out->lines.push_back(std::move(entry));
    }
  }
}

int EcoBookBuild(book_t *book, const std::vector<eco_line_t> &lines, const eco_book_params_t &params,
                 eco_book_stats_t *stats) {
  *stats = {0, 0, 0};
  // Every line adds one to each (position, move) it passes.
  std::map<HashType, move_counts_t> counts;
  for (const eco_line_t &line : lines) {
    board_t board;
    StartPosition(&board);
    for (uint32_t move : line.moves) {
      counts[board.HashKey][move]++;
      MoveMake(&board, static_cast<int>(move));
    }
  }

  // Walk the kept moves depth first; a position reached twice is added once.
  std::set<HashType> done;
  std::vector<board_t> stack(1);
  StartPosition(&stack[0]);
  while (!stack.empty()) {
    const board_t board = stack.back();
    stack.pop_back();
    if (board.GameCnt > params.max_plies || !done.insert(board.HashKey).second) continue;
    const auto found = counts.find(board.HashKey);
    if (found == counts.end()) continue;
    int total = 0, most = 0;
    for (const auto &[move, n] : found->second) {
      total += n;
      most = std::max(most, n);
    }
    int kept = 0;
    for (const auto &[move, n] : found->second) {
      if (n < params.min_lines || 1000LL * n < static_cast<long long>(params.min_permille) * total) continue;
      // All wins for the mover make the weight 100 + wins / 2: choose the wins that give
      // top_weight * n / most exactly, so the constant part does not flatten the shares.
      const int weight = static_cast<int>((static_cast<long long>(params.top_weight) * n + most / 2) / most);
      const int wins = std::max(1, 2 * (weight - 100));
      for (int i = 0; i < wins; i++) {
        const int code = BookBuilder(book, &board, move, board.side == white ? 1 : 2);
        if (code != BOOK_OK) return code;
      }
      kept++;
      board_t next = board;
      MoveMake(&next, static_cast<int>(move));
      stack.push_back(next);
    }
    if (kept) {
      stats->positions++;
      stats->moves += kept;
      stats->deepest = std::max(stats->deepest, board.GameCnt);
    }
  }
  return BOOK_OK;
}
