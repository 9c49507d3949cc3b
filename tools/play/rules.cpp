/*
 * Judges whether a position ends the game and translates moves to and from text. Text is read by
 * generating the position's moves, writing each one out and comparing, so the readers accept what
 * the writers here produce. RulesMoveFromText tries coordinates before SAN, and both readers
 * return 0 when nothing matches.
 */
#include "rules.h"

#include <cctype>

#include "board/bitboard.h"
#include "board/genmove.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/piece.h"

game_end_t RulesState(const board_t *board) {
  switch (BoardState(board)) {
    case STATE_WHITE_MATES:
      return END_WHITE_MATES;
    case STATE_BLACK_MATES:
      return END_BLACK_MATES;
    case STATE_STALEMATE:
      return END_STALEMATE;
    case STATE_FIFTY_MOVES:
      return END_FIFTY_MOVES;
    case STATE_REPETITION:
      return END_REPETITION;
    default:
      break;
  }
  // Material is consulted only when BoardState reported none of the ends above, so a mate or
  // stalemate keeps its own verdict.
  return RulesInsufficientMaterial(board) ? END_MATERIAL : END_NONE;
}

const char *RulesResultText(game_end_t end) {
  switch (end) {
    case END_WHITE_MATES:
      return "1-0";
    case END_BLACK_MATES:
      return "0-1";
    case END_NONE:
      return "*";
    // Every kind of draw lands here, and so would a new game_end_t value without its own case.
    default:
      return "1/2-1/2";
  }
}

const char *RulesEndText(game_end_t end) {
  switch (end) {
    case END_WHITE_MATES:
      return "White mates";
    case END_BLACK_MATES:
      return "Black mates";
    case END_STALEMATE:
      return "stalemate";
    case END_FIFTY_MOVES:
      return "fifty-move rule";
    case END_REPETITION:
      return "threefold repetition";
    case END_MATERIAL:
      return "insufficient material";
    default:
      return "unfinished";
  }
}

int RulesInsufficientMaterial(const board_t *board) {
  for (int c = 0; c < 2; c++)
    if (board->b[c][pawn] | board->b[c][rook] | board->b[c][queen]) return 0;
  const BitBoard knights = board->b[white][knight] | board->b[black][knight];
  const BitBoard bishops = board->b[white][bishop] | board->b[black][bishop];
  const int minors = nbits(knights) + nbits(bishops);
  if (minors <= 1) return 1;
  // Only bishops, all on squares of one colour: no mate can be built.
  constexpr BitBoard LIGHT = 0x55AA55AA55AA55AAULL;
  // Two bishops on one colour return 1, one on each colour returns 0. A knight with any second
  // minor piece also returns 0, so two knights against a bare king play on.
  if (knights == 0 && ((bishops & LIGHT) == 0 || (bishops & ~LIGHT) == 0)) return 1;
  return 0;
}

std::string RulesMoveToLAN(const board_t *board, int move) {
  char text[LAN_SIZE];
  MoveToLAN(board, move, text);
  return text;
}

std::string RulesMoveToSAN(const board_t *board, int move) {
  char text[SAN_SIZE];
  MoveToSAN(board, move, text);
  return text;
}

int RulesMoveFromLAN(const board_t *board, const std::string &text) {
  std::string want;
  // The cast keeps tolower defined for negative char values; lower case lets "E7E8Q" match
  // "e7e8q".
  for (char ch : text) want += static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  if (want.size() < 4 || want.size() > 5) return 0;
  movelist_t moves;
  GenMoves(board, &moves);
  for (int i = 0; i < moves.gencnt; i++) {
    const int move = moves.moves[i].move;
    if (RulesMoveToLAN(board, move) == want) return move;
  }
  // The standard castling text also names castling in a Fischer Random position whose
  // king stands on e1/e8, and the king-takes-rook text in a standard one.
  if ((board->flag & FISCHERANDOM) == 0 && want.size() == 4) {
    static const char *const rook_form[4][2] = {
        {"e1h1", "e1g1"}, {"e1a1", "e1c1"}, {"e8h8", "e8g8"}, {"e8a8", "e8c8"}};
    // For example "e1h1" is looked up again as "e1g1". No replacement text is itself in the left
    // column, so the recursion stops after one step.
    for (const auto &pair : rook_form)
      if (want == pair[0]) return RulesMoveFromLAN(board, pair[1]);
  }
  return 0;
}

int RulesMoveFromText(const board_t *board, const std::string &text) {
  if (int move = RulesMoveFromLAN(board, text)) return move;
  // SAN: compare with the SAN of every legal move, check and capture signs ignored.
  auto plain = [](const std::string &s) {
    // Case is kept because it carries meaning: "bxc3" becomes "bc3" but "Bxc3" becomes "Bc3". Both
    // "e8=Q+" and "e8Q" become "e8Q", and "0-0" becomes "O-O".
    std::string out;
    for (char ch : s)
      if (ch != '+' && ch != '#' && ch != 'x' && ch != '=' && ch != '!' && ch != '?') out += ch == '0' ? 'O' : ch;
    return out;
  };
  const std::string want = plain(text);
  if (want.empty()) return 0;
  movelist_t moves;
  GenMoves(board, &moves);
  for (int i = 0; i < moves.gencnt; i++) {
    const int move = moves.moves[i].move;
    if (plain(RulesMoveToSAN(board, move)) == want) return move;
  }
  return 0;
}
