#pragma once
// The game record: initial position, moves with thinking times, PGN tags and
// result, and the PGN text written for it.

struct board_t;

constexpr int GAME_MAX_PLY = 1200;

// How a game ended, as its PGN result token says.
enum game_result_t : int {
  GAME_WHITE_WINS = 1,  // "1-0"
  GAME_BLACK_WINS = 2,  // "0-1"
  GAME_DRAW = 3,        // "1/2-1/2"
  GAME_UNFINISHED = 4,  // "*": in progress or no result known
};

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
  game_result_t result;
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

// The standard start position as the record stores it.
inline constexpr const char *GAME_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Results of GameSetBoard and GameCheckFen.
enum {
  GAME_SETUP_OK = 0,
  GAME_SETUP_BAD_FEN = 1,    // the text is no FEN
  GAME_SETUP_UNPLAYABLE = 2  // a position no game can be played from (see BoardCheckPlayable)
};

// First initialisation of a record whose texts hold nothing yet.
void GameInit(game_t *game);
// Frees every text the record owns (tags, result text, comments) and leaves it
// as GameInit does: what every owner of a record calls before letting it go.
void GameFree(game_t *game);
// A new game from the standard position with default tags; per-move comments
// and the players' names and titles are cleared.
void GameNew(game_t *game);
// Whether fen would be accepted by GameSetBoard (GAME_SETUP_...); prints nothing.
int GameCheckFen(const game_t *game, const char *fen);
// Restarts the game from a FEN position with no moves; tags and result stay.
// A rejected text prints "Internal error: %d\n", an unplayable position
// "Illegal position: %s\n"; the record is then unchanged. Returns GAME_SETUP_...
int GameSetBoard(game_t *game, const char *fen);
// Rebuilds the position of a game record at ply gamecnt (-2: after the last
// move, -1: the initial position).
void BoardFromGame(board_t *board, const game_t *game, int gamecnt);
// Number of plies the record holds.
inline int GameLength(const game_t *game) { return game->RealGameCnt - game->InitialGameCnt; }
// Appends a move played in the record's last position, the opponent's (no
// thinking time) as well as the engine's: 1, or 0 when the record is full
// (nothing is written then).
int GameAddMove(game_t *game, int move, float et = 0.0f);
// Takes back the record's last move and stores the thinking time it had cost
// in *et, so that the mover's clock can get it back: true, or false when no
// move was played since the set-up (nothing changes then).
bool GameTakeBack(game_t *game, float *et);
// Sets the result and its text (the PGN comment written before the result;
// null or "" for none).
void GameSetResult(game_t *game, game_result_t result, const char *text);

// The PGN token of a result ("1-0", "0-1", "1/2-1/2", "*"); null for a value
// that is no result.
const char *GameResultToken(int result);

// The name written for a player the record names no one for, by colour (0
// White, 1 Black). The program binds one that knows which side the engine
// plays; unbound, such a player has an empty name.
using game_player_name_t = const char *(*)(int colour);
void GameBindPlayerNames(game_player_name_t names);
// Most moves of a variation an annotation carries.
inline constexpr int GAME_NOTE_LINE_MAX = 16;
// Longest evaluation comment of an annotation, terminator included.
inline constexpr int GAME_NOTE_TEXT_SIZE = 32;

// A line of moves starting in the position before the annotated move.
struct game_note_line_t {
  int count;
  int moves[GAME_NOTE_LINE_MAX];
};

// What an annotator adds to one move of a game.
struct game_note_t {
  int nag;                         // numeric annotation glyph after the move ($2, $4, $6); 0 none
  char text[GAME_NOTE_TEXT_SIZE];  // comment written after the input's own ("+0.35/14"); empty none
  game_note_line_t lines[2];       // variations written after the comments; count 0 none
};

// The game as PGN text (malloc'ed; the caller frees it with free()). With
// notes (one per move of the game), the comments read with the game are
// written after their moves, each followed by its note; variations read with
// the game are left out.
char *GameToString(const game_t *game, const game_note_t *notes = nullptr);
// Appends the game as PGN to a file; "Cannot write to file %s\n" when it cannot be opened.
void GameSave(const game_t *game, const char *file);
// Prints the game as PGN.
void GameShow(const game_t *game);
