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
bool MoveCancelled(const session_t &session) {
  if (ProtocolFlag(session.protocol, QUIT)) return true;
  return SearchInputCancelsMove(1, InputLook());
}

void ShowTableStats() {
  TTableStatsShow(&TTable);
  PTableStatsShow(&PTable);
  ETableStatsShow(&ETable);
}

// Ponders (the opponent to move) or analyses the current position until a
// line arrives that ends the search; the line stays for the command loop.
void PonderOrAnalyse(session_t &session, bool analyse) {
  board_t board;
  BoardFromGame(&board, &session.protocol->game, -2);
  searchparams_t searchparams;
  SearchParamsCreate(&searchparams, session.protocol);
  searchparams.infinite = 1;
  if (!analyse) searchparams.ponder = 1;
  // Analysis leaves out the moves the GUI excluded; with every move
  // excluded there is nothing to analyse until the next command.
  if (analyse && ExcludeRootMoves(&session.exclude, &board, &searchparams.movelist) == 0)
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

// The move that needs no search under a timed search: the only legal move, a
// book move or a tablebase move; 0 when the search must choose.
int MoveWithoutSearch(const session_t &session, const board_t *board, const movelist_t &movelist,
                      const searchparams_t &searchparams) {
  int move = 0;
  // A GUI that analyses under a limit wants the search's lines too, not a
  // book, tablebase or lone legal move played at once. A GUI that names the
  // root moves to consider wants one of them: the book and the tablebases
  // know nothing of that restriction, so only a search answers it. A GUI that
  // asks for several lines analyses as well.
  const bool analysing = SearchOptions.AnalyseMode || SearchOptions.MultiPV > 1;
  const bool restricted = searchparams.movelist.gencnt > 0;
  if (movelist.gencnt == 1 && !analysing) {
    OutputConsole("Single move!\n");
    move = movelist.moves[0].move;
  }
  // A book move, only ever one of the legal moves (BookQuery checks them).
  if (move == 0 && movelist.gencnt > 0 && !analysing && !restricted && BookOptions.own) {
    movelist_t bookmoves;
    BookQuery(&Book, board, &bookmoves);
    const leaf *pick = BookPickMove(&bookmoves, BookOptions.random);
    if (pick) {
      OutputConsole("BookMove!\n");
      if (session.protocol->console) MoveListShow(board, &bookmoves);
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
    syzygy_root = SyzygyRankRoot(&Syzygy, board, &kept) > 0;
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
    GTBQuery(&GTB, board, &tbmoves);
    const leaf *best = tbmoves.gencnt == movelist.gencnt ? MoveListPickBest(&tbmoves) : nullptr;
    if (best) {
      OutputConsole("TableBaseMove!\n");
      if (session.protocol->console) MoveListShow(board, &tbmoves);
      move = best->move;
    }
  }
#endif
  return move;
}

// A move chosen without a search stands as the search's answer: its one-move
// line, no time spent.
void AnswerWithoutSearch(searchstats_t *searchstats, int move) {
  searchstats->RootPV = move;
  MoveSeqInit(&searchstats->RootPVSeq);
  searchstats->RootPVSeq.moves[0] = move;
  searchstats->RootPVSeq.gencnt = 1;
  searchstats->ElapsedTime = 0;
}

// Plays the engine's answer in the session's game: appends it with the time
// it took, charges the engine's clock, prints "move ..." and, on a console,
// the statistics of a search and the board; reports a finished game. THINK is
// cleared in every case.
void PlayComputerMove(session_t &session, board_t *board, const searchstats_t &searchstats, bool searched) {
  protocol_t *protocol = session.protocol;
  game_t *game = &protocol->game;
  int move = searchstats.RootPV;
  if (move == 0) {
    // Mated or stalemated: there is nothing to play, only the result to tell.
    ReportGameEnd(session, board);
    ProtocolClearFlag(protocol, THINK);
    return;
  }
  if (MoveCancelled(session)) {
    Log("Move %s not played: the search was called off\n", AlgbrMove(board, move));
    ProtocolClearFlag(protocol, THINK);
    return;
  }

  char san[SAN_SIZE];
  char lan[LAN_SIZE];
  MoveToSAN(board, move, san);
  MoveToLAN(board, move, lan);
  if (!GameAddMove(game, move, searchstats.ElapsedTime)) {
    Output("tellusererror Game record full\n");
    ProtocolClearFlag(protocol, THINK);
    return;
  }
  const int mover = board->side;
  MoveMake(board, move);

  ProtocolPeriodAfterMove(protocol);
  protocol->TimeLimit[mover] -= searchstats.ElapsedTime;
  if (protocol->TCinc != 0) protocol->TimeLimit[mover] += static_cast<float>(protocol->TCinc);

  if ((move & CASTLING) && (board->flag & FISCHERANDOM))
    Output((move & 4) ? "move O-O\n" : "move O-O-O\n");
  else
    Output("move %s\n", lan);

  if (protocol->console) {
    if (searched) {
      SearchStatsShow(&searchstats);
      ShowTableStats();
    }
    BoardShow(board);
  }
  OutputConsole("\nMy move is : %s\n", san);
  ReportGameEnd(session, board);
  ProtocolClearFlag(protocol, THINK);
}

}  // namespace

void MainLoop(session_t &session) {
  protocol_t *protocol = session.protocol;
  while (!ProtocolFlag(protocol, QUIT)) {
    Log("Waiting for input...\n");
    InputWait();
    Log("Parsing input...\n");
    parse_input(session);
    // A search run by the command ("solve") may have kept lines for later.
    RunKeptLines(session);

    if (ProtocolFlag(protocol, THINK) && !ProtocolFlag(protocol, MANUAL) && protocol->game.result == GAME_UNFINISHED &&
        !ProtocolFlag(protocol, QUIT)) {
      DoComputerMove(session, nullptr);
      // Lines kept during the search ("ping") are answered now that the move is out.
      RunKeptLines(session);
    }

    // A waiting line is executed before anything else.
    if (InputLook() != nullptr || ProtocolFlag(protocol, QUIT)) continue;

    bool analyse = ProtocolFlag(protocol, ANALYZE);
    if (!analyse) {
      const game_t *game = &protocol->game;
      bool ponder = game->RealGameCnt != game->InitialGameCnt && !ProtocolFlag(protocol, MANUAL) &&
                    game->result == GAME_UNFINISHED && ProtocolFlag(protocol, HARD);
      if (!ponder) continue;
    }
    PonderOrAnalyse(session, analyse);
  }
  InputCleanup();
}

void DoComputerMove(session_t &session, uci_t *uci) {
  searchstats_t searchstats;
  SearchStatsInit(&searchstats);
  searchparams_t searchparams;
  board_t board;
#ifdef QEL_HAVE_UCI
  if (uci) {
    SearchParamsCreateUci(&searchparams, uci);
    BoardCopy(&board, &uci->board);
  } else
#endif
  {
    BoardFromGame(&board, &session.protocol->game, -2);
    SearchParamsCreate(&searchparams, session.protocol);
  }

  movelist_t movelist;
  GenMoves(&board, &movelist);
  // An endless search is the GUI's to end; no shortcut answers it.
  const int move = searchparams.infinite ? 0 : MoveWithoutSearch(session, &board, movelist, searchparams);
  const bool searched = move == 0;
  if (searched) {
    OutputConsole("Thinking...\n");
    Iterate(&board, &searchparams, &searchstats);
  } else {
    AnswerWithoutSearch(&searchstats, move);
  }

  if (uci) {
    ShowBestMove(&board, &searchstats);
    return;
  }
  PlayComputerMove(session, &board, searchstats, searched);
}
