#include "record/game.h"

#include <cstring>

#include "shell/log.h"

namespace {
constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

void GameInit(game_t *game) {
  // The texts hold nothing yet: set them null without freeing.
  memset(game, 0, sizeof *game);
  game->result = 4;
}

void GameNew(game_t *game) {
  my_string_set(&game->InitialFen, START_FEN);
  game->InitialGameCnt = game->RealGameCnt = 0;
  game->white_rating = game->black_rating = 0;
  game->result = 4;
  my_string_clear(&game->result_str);
  my_string_clear(&game->event);
  my_string_clear(&game->site);
  my_string_clear(&game->date);
  my_string_clear(&game->round);
  my_string_clear(&game->white_name);
  my_string_clear(&game->black_name);
  my_string_clear(&game->initial_comments);
  my_string_clear(&game->othertags);
  char host[256];
  my_machine(host, sizeof host);
  my_string_set(&game->event, "Computer Chess Game");
  my_string_set(&game->site, host);
  my_string_set(&game->round, "*");
}
