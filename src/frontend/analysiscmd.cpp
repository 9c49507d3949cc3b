// Analysis and hints: analysis mode and its way out ("analyze", "exit"), the moves left
// out of the analysis ("exclude", "include"), showing the thinking ("post", "nopost") and
// what the engine knows of the position without a search ("hint", "bk").

#include "frontend/cmd.h"

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "book/book.h"
#include "frontend/exclude.h"
#include "record/game.h"
#include "record/protocol.h"
#include "search/ttable.h"
#include "base/log.h"
#include "base/util.h"
#include "tablebase/gtb.h"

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
  if (!ExcludeChange(&session.exclude, &board, include, args.word[1])) Output("Error (illegal move): %s\n", Printable(args.word[1]).c_str());
}


}  // namespace

void cmd_analyze(session_t &session, const command_args_t &args) {
  if (ProtocolFlag(session.protocol, ANALYZE)) return;
  session.protocol->preanalyze_flags = session.protocol->state_flags.load();
  ProtocolSetFlag(session.protocol, ANALYZE);
  cmd_post(session, args);
  cmd_force(session, args);
  cmd_hard(session, args);
}

void cmd_exit(session_t &session, const command_args_t &args) {
  if (ProtocolFlag(session.protocol, ANALYZE)) {
    // The flags from before "analyze" come back as a whole; no single flag changes here.
    session.protocol->state_flags.store(session.protocol->preanalyze_flags);
  } else {
    cmd_quit(session, args);
  }
}

void cmd_exclude(session_t &session, const command_args_t &args) { ChangeExclusions(session, args, 0); }

void cmd_include(session_t &session, const command_args_t &args) { ChangeExclusions(session, args, 1); }

void cmd_post(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, POST); }

void cmd_nopost(session_t &session, const command_args_t &) { ProtocolClearFlag(session.protocol, POST); }

void cmd_hint(session_t &session, const command_args_t &) {
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  movelist_t movelist;
  GenMoves(&board, &movelist);
  int move = 0;
  if (movelist.gencnt == 1) move = movelist.moves[0].move;
  if (move == 0 && movelist.gencnt > 0 && BookOptions.own) {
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

void cmd_bk(session_t &session, const command_args_t &) {
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  // Each list is printed after " ".
  if (BookOptions.own) {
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
