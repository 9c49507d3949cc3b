/*
 * Pairs a file handle with a scanner whose position survives between calls, so repeated
 * PGNIterNext calls walk through the file game by game. The iterator owns both: PGNIterStart
 * replaces them, and PGNIterClose releases them. An iterator without static storage needs
 * PGNIterInit first, since PGNIterStart reads both pointers before setting them.
 */
#include "record/pgn.h"

#include <cstdio>

#include "record/game.h"
#include "base/fileio.h"
#include "base/log.h"
#include "record/protocol.h"

pgn_iter_t PGNIter;

void PGNIterInit(pgn_iter_t *iter) {
  iter->fp = nullptr;
  iter->scanner = nullptr;
}

int PGNIterStart(pgn_iter_t *iter, const char *file) {
  PGNIterClose(iter);
  if (iter->scanner) {
    PGNScannerDestroy(iter->scanner);
    iter->scanner = nullptr;
  }
  pgn_scanner_t *scanner = PGNScannerCreate();
  FILE *fp = file ? FileOpenRead(file) : nullptr;
  // Both fields are already null here, so after a failed open PGNIterNext returns 0.
  if (fp == nullptr) {
    PGNScannerDestroy(scanner);
    return 0;
  }
  PGNScannerSetInput(scanner, fp, file);
  iter->fp = fp;
  iter->scanner = scanner;
  return 1;
}

void PGNIterSetQuiet(pgn_iter_t *iter, bool quiet) {
  if (iter->scanner) PGNScannerSetQuiet(iter->scanner, quiet);
}

int PGNIterNext(pgn_iter_t *iter, game_t *game, pgn_game_info_t *info) {
  if (info) *info = {PGN_GAME_OK, false, false, {}, {}};
  if (iter->fp == nullptr || iter->scanner == nullptr) return 0;
  GameNew(game);
  // A loaded game is looked at, not played on at once.
  ProtocolClearFlag(&Protocol, MANUAL);
  ProtocolClearFlag(&Protocol, THINK);
  pgn_scan_info_t scan{};
  const int result = PGNScanGame(iter->scanner, game, &scan);
  if (info) {
    info->tags = scan.tags;
    info->bad_fen = scan.bad_fen;
    info->error = scan.error;
    info->move = scan.move;
  }
  // A game with errors returns 1 like a complete one, so a loop running until 0 continues past it;
  // info->status tells them apart.
  switch (result) {
    case PGN_SCAN_END: return 0;
    case PGN_SCAN_ERROR:
      Log("Game has errors.\n");
      if (info) info->status = scan.cut_off ? PGN_GAME_UNFINISHED : PGN_GAME_BROKEN;
      return 1;
    default: return 1;
  }
}

bool PGNIterRefused(const pgn_iter_t *iter) { return PGNScannerRefused(iter->scanner); }

void PGNIterClose(pgn_iter_t *iter) {
  if (iter->fp == nullptr) return;
  fclose(iter->fp);
  iter->fp = nullptr;
  if (iter->scanner) {
    PGNScannerDestroy(iter->scanner);
    iter->scanner = nullptr;
  }
}
