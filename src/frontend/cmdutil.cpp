/*
 * Reads words and numbers from command text, and turns a FEN into a checked board and then into
 * the session's game. A set-up runs PlayableFen, SetBoardFromPosition and SetNextPeriod in that
 * order, since the last reads the game's ply count.
 */
#include "frontend/cmdutil.h"

#include <cctype>

#include "board/board.h"
#include "board/position.h"
#include "record/game.h"
#include "record/protocol.h"
#include "base/log.h"
#include "base/util.h"

int Number(const char *text) { return text ? StrToIntSat(text) : 0; }

void FirstWord(const char *text, char *word, size_t size) {
  size_t n = 0;
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  // The test n + 1 < size keeps a byte for the terminator, so size must be at least 1; size 4 cuts
  // "force" to "for".
  while (text[n] && !isspace(static_cast<unsigned char>(text[n])) && n + 1 < size) {
    word[n] = text[n];
    n++;
  }
  word[n] = '\0';
}

size_t FirstWordLength(const char *text) {
  while (*text && isspace(static_cast<unsigned char>(*text))) text++;
  size_t n = 0;
  while (text[n] && !isspace(static_cast<unsigned char>(text[n]))) n++;
  return n;
}

void ShowCurrentBoard(const session_t &session) {
  if (!session.protocol->console) return;
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  BoardShow(&board);
}

void ClearResult(session_t &session) {
  session.game_recorded = false;
  GameSetResult(&session.protocol->game, GAME_UNFINISHED, nullptr);
}

bool PlayableFen(const session_t &session, const char *fen, board_t *board) {
  if (BoardFromFen(board, fen, session.protocol->game.variant == 1) != FEN_SUCCESS) return false;
  int reason = BoardCheckPlayable(board);
  if (reason != PLAYABLE_OK) {
    Log("Position refused: %s\n", BoardPlayableText(reason));
    return false;
  }
  return true;
}

void SetBoardFromPosition(session_t &session, const board_t *board) {
  char fen[FEN_SIZE];
  BoardToFen(board, fen, sizeof fen);
  // A refused set-up leaves the old result standing.
  if (GameSetBoard(&session.protocol->game, fen) == GAME_SETUP_OK) ClearResult(session);
}

void SetNextPeriod(session_t &session, int periods_ahead) {
  protocol_t *protocol = session.protocol;
  // Zero would make the division below fail.
  if (protocol->TCMove == 0) return;
  int period = 2 * protocol->TCMove;
  // Counted in plies: TCMove 40 gives a period of 80, so at ply 100 one period ahead is (1 + 1) *
  // 80 = 160.
  protocol->NextPeriod = (protocol->game.RealGameCnt / period + periods_ahead) * period;
}
