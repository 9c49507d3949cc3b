#pragma once
// The rules as a referee applies them to a game between two engines: the
// legal move a coordinate text names, and whether the game has ended and how.
#include <string>

#include "board/board.h"
#include "board/position.h"

// How a game ended by the rules.
enum game_end_t {
  END_NONE = 0,
  END_WHITE_MATES,
  END_BLACK_MATES,
  END_STALEMATE,
  END_FIFTY_MOVES,
  END_REPETITION,
  END_MATERIAL  // neither side can mate: bare kings, or a single minor piece
};

// The game-end state of the position.
game_end_t RulesState(const board_t *board);
// The result text of an end from White's view: "1-0", "0-1", "1/2-1/2", or "*".
const char *RulesResultText(game_end_t end);
// A short reason for the PGN termination comment ("White mates", "fifty-move rule", ...).
const char *RulesEndText(game_end_t end);
// 1 when neither side has the material to mate (kings with at most one minor
// piece between them, or bishops all on squares of one colour), else 0.
int RulesInsufficientMaterial(const board_t *board);
// The legal move the coordinate text ("e2e4", "e7e8q", "e1g1", in Fischer
// Random also king takes own rook) denotes, or 0. Never prints.
int RulesMoveFromLAN(const board_t *board, const std::string &text);
// The legal move in coordinates or SAN ("Nf3", "exd5", "O-O", "e8=Q+"), or 0.
int RulesMoveFromText(const board_t *board, const std::string &text);
// The coordinate text of a move in the position.
std::string RulesMoveToLAN(const board_t *board, int move);
// The SAN of a move in the position.
std::string RulesMoveToSAN(const board_t *board, int move);
