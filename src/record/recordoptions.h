#pragma once
// What the options hand to the game and player records, written by their hooks (empty
// before the options are declared).
#include <string>

struct record_options_t {
  int save_games;           // "SaveGames": a finished game is appended to game_file
  std::string game_file;    // "GameFile"
  int player_log;           // "PlayerLog": a finished game updates the player database
  std::string player_file;  // "PlayerLogFile": the player database
};

inline record_options_t RecordOptions;
