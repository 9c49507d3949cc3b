#pragma once
// Set-up shared by the fuzz targets that read games: the engine tables, a
// quiet standard output, and game records made and freed whole.
#include <cstdio>
#include <cstdlib>

#include "../support/engine_tables.h"
#include "record/game.h"

inline void PgnFuzzSetup() {
  static bool done = false;
  if (done) return;
  EngineTablesInit();
  // The reader reports every error it finds; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  done = true;
}

inline game_t *PgnFuzzNewGame() {
  game_t *game = new game_t;
  GameInit(game);
  return game;
}

inline void PgnFuzzFreeGame(game_t *game) {
  GameFree(game);
  delete game;
}
