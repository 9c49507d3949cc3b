#pragma once
// The game record: initial position, moves with thinking times, PGN tags and result.

constexpr int GAME_MAX_PLY = 1200;

// One move of the game.
struct GameRec {
  int move;        // the move word
  float et;        // thinking time of a computer move, seconds
  char *comments;  // comment text read from PGN
};

struct game_t {
  int InitialGameCnt;  // ply count of the initial position
  char *InitialFen;
  int RealGameCnt;  // ply count after the last move played
  int white_rating;
  int black_rating;
  int result;   // 1 White won, 2 Black won, 3 draw, 4 in progress
  int variant;  // 1 = Fischer Random Chess
  char *result_str;
  char *event;
  char *site;
  char *date;
  char *round;
  char *white_name;
  char *black_name;
  char *white_title;
  char *black_title;
  char *othertags;
  char *initial_comments;
  GameRec boards[GAME_MAX_PLY];
};

// First initialisation of a record whose texts hold nothing yet.
void GameInit(game_t *game);
// A new game from the standard position with default tags.
void GameNew(game_t *game);
