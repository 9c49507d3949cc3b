#include "frontend/mainloop.h"

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "book/book.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/etable.h"
#include "eval/ptable.h"
#include "frontend/cmd.h"
#include "frontend/exclude.h"
#include "frontend/insearch.h"
#include "frontend/interp.h"
#include "frontend/session.h"
#include "record/game.h"
#include "search/iterate.h"
#include "search/searchinput.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/log.h"
#include "base/option.h"
#include "record/protocol.h"

#if __has_include("frontend/ucirecord.h")
#include "frontend/ucirecord.h"
#define QEL_HAVE_UCI 1
#endif
#if __has_include("tablebase/gtb.h")
#include "tablebase/gtb.h"
#define QEL_HAVE_GTB 1
#endif
#include "tablebase/syzygy.h"

namespace {

// True when the search was ended by a line after which the GUI no longer
// expects our move: playing it anyway would part our game from the GUI's.
bool MoveCancelled() {
  if (ProtocolFlag(&Protocol, QUIT)) return true;
  return SearchInputCancelsMove(1, InputLook());
}

void ShowTableStats() {
  TTableStatsShow(&TTable);
  PTableStatsShow(&PTable);
  ETableStatsShow(&ETable);
}

// Ponders (the opponent to move) or analyses the current position until a
// line arrives that ends the search; the line stays for the command loop.
void PonderOrAnalyse(bool analyse) {
  board_t board;
  BoardFromGame(&board, &Protocol.game, -2);
  searchparams_t searchparams;
  SearchParamsCreate(&searchparams, &Protocol);
  searchparams.infinite = 1;
  if (!analyse) searchparams.ponder = 1;
  // Analysis leaves out the moves the GUI excluded; with every move
  // excluded there is nothing to analyse until the next command.
  if (analyse && ExcludeRootMoves(&Exclude, &board, &searchparams.movelist) == 0)
    MoveListInit(&searchparams.movelist);
  else if (analyse && searchparams.movelist.gencnt == 0)
    return;
  searchstats_t searchstats;
  Log("Pondering, GameCnt = %d\n", board.GameCnt);
  Iterate(&board, &searchparams, &searchstats);
  Log("Pondering ended, GameCnt = %d\n", board.GameCnt);
  if (!analyse) return;
  SearchStatsShow(&searchstats);
  ShowTableStats();
#ifdef QEL_HAVE_GTB
  GTBStatsShow(&GTB);
#endif
}

}  // namespace

void MainLoop(void) {
  while (!ProtocolFlag(&Protocol, QUIT)) {
    Log("Waiting for input...\n");
    InputWait();
    Log("Parsing input...\n");
    parse_input();
    // A search run by the command ("solve") may have kept lines for later.
    RunKeptLines();

    if (ProtocolFlag(&Protocol, THINK) && !ProtocolFlag(&Protocol, MANUAL) && Protocol.game.result == GAME_UNFINISHED &&
        !ProtocolFlag(&Protocol, QUIT)) {
      DoComputerMove(nullptr);
      // Lines kept during the search ("ping") are answered now that the move is out.
      RunKeptLines();
    }

    // A waiting line is executed before anything else.
    if (InputLook() != nullptr || ProtocolFlag(&Protocol, QUIT)) continue;

    bool analyse = ProtocolFlag(&Protocol, ANALYZE);
    if (!analyse) {
      const game_t *game = &Protocol.game;
      bool ponder = game->RealGameCnt != game->InitialGameCnt && !ProtocolFlag(&Protocol, MANUAL) &&
                    game->result == GAME_UNFINISHED && ProtocolFlag(&Protocol, HARD);
      if (!ponder) continue;
    }
    PonderOrAnalyse(analyse);
  }
  InputCleanup();
}

void DoComputerMove(uci_t *uci) {
  searchstats_t searchstats;
  SearchStatsInit(&searchstats);
  searchparams_t searchparams;
  board_t board;
#ifdef QEL_HAVE_UCI
  if (uci) {
    SearchParamsCreateUci(&searchparams, uci, &Option);
    BoardCopy(&board, &uci->board);
  } else
#endif
  {
    BoardFromGame(&board, &Protocol.game, -2);
    SearchParamsCreate(&searchparams, &Protocol);
  }

  movelist_t movelist;
  GenMoves(&board, &movelist);
  int move = 0;
  bool searched = false;
  // An endless search is the GUI's to end; no shortcut answers it. A GUI
  // that analyses under a limit wants the search's lines too, not a book,
  // tablebase or lone legal move played at once. A GUI that names the root
  // moves to consider wants one of them: the book and the tablebases know
  // nothing of that restriction, so only a search answers it. A GUI that asks
  // for several lines analyses as well.
  const bool analysing = OptionGetBool(&Option, "UCI_AnalyseMode") || OptionGetInt(&Option, "MultiPV") > 1;
  const bool restricted = searchparams.movelist.gencnt > 0;
  if (!searchparams.infinite) {
    if (movelist.gencnt == 1 && !analysing) {
      OutputConsole("Single move!\n");
      move = movelist.moves[0].move;
    }
    // A book move, only ever one of the legal moves (BookQuery checks them).
    if (move == 0 && movelist.gencnt > 0 && !analysing && !restricted && OptionGetBool(&Option, "OwnBook")) {
      movelist_t bookmoves;
      BookQuery(&Book, &board, &bookmoves);
      const leaf *pick = BookPickMove(&bookmoves, OptionGetBool(&Option, "BookRandom"));
      if (pick) {
        OutputConsole("BookMove!\n");
        if (Protocol.console) MoveListShow(&board, &bookmoves);
        move = pick->move;
      }
    }
    // The Syzygy tables keep the moves that hold the best result under the
    // fifty-move rule: a lone one is played at once, several are searched.
    // Where they answer, Gaviota's distances to mate (blind to the rule) do not.
    bool syzygy_root = false;
    if (move == 0 && movelist.gencnt > 0 && !analysing && !restricted) {
      SyzygyPrepare(&Syzygy);
      movelist_t kept;
      MoveListCopy(&kept, &movelist);
      syzygy_root = SyzygyRankRoot(&Syzygy, &board, &kept) > 0;
      if (syzygy_root && kept.gencnt == 1) {
        OutputConsole("TableBaseMove!\n");
        move = kept.moves[0].move;
      }
    }
#ifdef QEL_HAVE_GTB
    // A tablebase move only when every legal move was scored: a partial list
    // could miss the only winning move.
    if (move == 0 && movelist.gencnt > 0 && !analysing && !restricted && !syzygy_root && GTBInUse(&GTB)) {
      movelist_t tbmoves;
      GTBQuery(&GTB, &board, &tbmoves);
      const leaf *best = tbmoves.gencnt == movelist.gencnt ? MoveListPickBest(&tbmoves) : nullptr;
      if (best) {
        OutputConsole("TableBaseMove!\n");
        if (Protocol.console) MoveListShow(&board, &tbmoves);
        move = best->move;
      }
    }
#endif
  }
  if (move == 0) {
    OutputConsole("Thinking...\n");
    Iterate(&board, &searchparams, &searchstats);
    searched = true;
  } else {
    searchstats.RootPV = move;
    MoveSeqInit(&searchstats.RootPVSeq);
    searchstats.RootPVSeq.moves[0] = move;
    searchstats.RootPVSeq.gencnt = 1;
    searchstats.ElapsedTime = 0;
  }

  if (uci) {
    ShowBestMove(&board, &searchstats);
    return;
  }

  game_t *game = &Protocol.game;
  move = searchstats.RootPV;
  if (move == 0) {
    // Mated or stalemated: there is nothing to play, only the result to tell.
    ReportGameEnd(Session, &board);
    ProtocolClearFlag(&Protocol, THINK);
    return;
  }
  if (MoveCancelled()) {
    Log("Move %s not played: the search was called off\n", AlgbrMove(&board, move));
    ProtocolClearFlag(&Protocol, THINK);
    return;
  }

  char san[SAN_SIZE];
  char lan[LAN_SIZE];
  MoveToSAN(&board, move, san);
  MoveToLAN(&board, move, lan);
  if (!GameAddMove(game, move, searchstats.ElapsedTime)) {
    Output("tellusererror Game record full\n");
    ProtocolClearFlag(&Protocol, THINK);
    return;
  }
  const int mover = board.side;
  MoveMake(&board, move);

  ProtocolPeriodAfterMove(&Protocol);
  Protocol.TimeLimit[mover] -= searchstats.ElapsedTime;
  if (Protocol.TCinc != 0) Protocol.TimeLimit[mover] += static_cast<float>(Protocol.TCinc);

  if ((move & CASTLING) && (board.flag & FISCHERANDOM))
    Output((move & 4) ? "move O-O\n" : "move O-O-O\n");
  else
    Output("move %s\n", lan);

  if (Protocol.console) {
    if (searched) {
      SearchStatsShow(&searchstats);
      ShowTableStats();
    }
    BoardShow(&board);
  }
  OutputConsole("\nMy move is : %s\n", san);
  ReportGameEnd(Session, &board);
  ProtocolClearFlag(&Protocol, THINK);
}
