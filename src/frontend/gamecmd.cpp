// The game and its moves: a new game, the user's move, taking moves back, setting up a
// position, who plays which side, and the end of the game (its report, the GUI's result
// and the record of a finished game).

#include "frontend/cmd.h"

#include <cstring>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/ptable.h"
#include "frontend/cmdutil.h"
#include "record/game.h"
#include "record/players.h"
#include "record/protocol.h"
#include "record/recordoptions.h"
#include "search/ttable.h"
#include "base/log.h"
#include "base/option.h"
#include "base/signals.h"
#include "base/util.h"

int ReportGameEnd(session_t &session, const board_t *board) {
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
  session.protocol->game.result = result;
  // Recorded now, not when the GUI's "result" comes: a GUI that ends the
  // process right after the game may never let that line be read. Moves
  // entered in force mode or analysis are no game the engine played; their
  // end is recorded when a "result" says so.
  if (!ProtocolFlag(session.protocol, MANUAL | ANALYZE)) RecordGameEnd(session, text);
  return 1;
}

void RecordGameEnd(session_t &session, const char *text) {
  if (session.game_recorded) return;
  session.game_recorded = true;
  // Both files or neither: a stop signal waits until the two are written.
  signal_hold_t hold;
  if (RecordOptions.save_games) {
    const char *file = RecordOptions.game_file.c_str();
    OutputConsole("Save to %s\n", Printable(file).c_str());
    GameSave(&session.protocol->game, file);
  }
  if (RecordOptions.player_log) DBUpdatePlayer(session.protocol->name, text);
}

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
  ReportGameEnd(session, &board);
  ProtocolSetFlag(session.protocol, THINK);
}

// A running search stops before this line is parsed; nothing is left to do.
void cmd_movenow(session_t &, const command_args_t &) {}

void cmd_force(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, MANUAL); }

void cmd_go(session_t &session, const command_args_t &) {
  ProtocolSetFlag(session.protocol, THINK);
  ProtocolClearFlag(session.protocol, MANUAL);
  session.protocol->computer = session.protocol->game.RealGameCnt % 2;
  ClocksFollowTheEngine(session);
}

void cmd_manual(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, MANUAL); }

void cmd_name(session_t &session, const command_args_t &args) { my_string_set(&session.protocol->name, args.word[1]); }

void cmd_new(session_t &session, const command_args_t &) {
  qelchess_set_option("RandomizeEval", "false");
  GameNew(&session.protocol->game);
  session.game_recorded = false;
  TTableZero(&TTable);
  PTableZero(&PTable);
  if (!ProtocolFlag(session.protocol, ANALYZE)) ProtocolClearFlag(session.protocol, MANUAL);
  ProtocolClearFlag(session.protocol, THINK);
  // After "new" the engine plays Black until told otherwise.
  session.protocol->computer = 1;
  ShowCurrentBoard(session);
}

void cmd_playother(session_t &session, const command_args_t &) {
  session.protocol->computer = (session.protocol->game.RealGameCnt % 2 == 0) ? 1 : 0;
  ProtocolClearFlag(session.protocol, MANUAL);
  ProtocolClearFlag(session.protocol, THINK);
  ClocksFollowTheEngine(session);
}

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
  ClearResult(session);
  float last_et = 0.0f, before_et = 0.0f;
  GameTakeBack(game, &last_et);
  GameTakeBack(game, &before_et);
  const int side = game->RealGameCnt % 2;
  session.protocol->TimeLimit[side] += before_et;
  session.protocol->TimeLimit[side ^ 1] += last_et;
  ProtocolPeriodAfterTakeBack(session.protocol);
  ShowCurrentBoard(session);
}

void cmd_result(session_t &session, const command_args_t &args) {
  Log("result: %s\n", args.word[1]);
  // The end the engine saw itself was recorded then; the GUI's word on it
  // changes neither file.
  if (session.game_recorded) return;
  game_result_t result = session.protocol->game.result;
  if (strstr(args.word[1], "1-0"))
    result = GAME_WHITE_WINS;
  else if (strstr(args.word[1], "0-1"))
    result = GAME_BLACK_WINS;
  else if (strstr(args.word[1], "1/2-1/2"))
    result = GAME_DRAW;
  GameSetResult(&session.protocol->game, result, args.word[1]);
  RecordGameEnd(session, args.word[1]);
}

void cmd_setboard(session_t &session, const command_args_t &args) {
  board_t board;
  if (!PlayableFen(session, args.word[1], &board)) {
    Output("tellusererror Illegal FEN\n");
    return;
  }
  SetBoardFromPosition(session, &board);
  ShowCurrentBoard(session);
  SetNextPeriod(session, 1);
}

void cmd_undo(session_t &session, const command_args_t &) {
  game_t *game = &session.protocol->game;
  if (game->RealGameCnt - game->InitialGameCnt < 1) {
    OutputConsole("No moves to undo! \n");
    return;
  }
  ClearResult(session);
  float et = 0.0f;
  GameTakeBack(game, &et);
  session.protocol->TimeLimit[game->RealGameCnt % 2] += et;
  session.protocol->computer = (game->RealGameCnt % 2 == 0) ? 1 : 0;
  ProtocolPeriodAfterTakeBack(session.protocol);
  ShowCurrentBoard(session);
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
