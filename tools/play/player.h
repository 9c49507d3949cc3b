#pragma once
// One engine as a player in games the referee runs: either protocol (UCI or
// xboard), its options, the position sent before each move and the answer
// read back with the score it reported, under a deadline.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine_proc.h"

enum player_protocol_t { PROTO_UCI = 0, PROTO_XBOARD = 1 };

struct player_config_t {
  std::string name;      // for reports and PGN; empty: the name the engine gives
  std::string command;   // shell command line
  std::string dir;       // working directory, empty: the current one
  player_protocol_t protocol = PROTO_UCI;
  std::vector<std::pair<std::string, std::string>> options;  // name, value
  int cpu = -1;          // core to pin the engine to, -1: none
  bool keep_stderr = false;
};

// How long each side may think, as the referee keeps the clocks.
struct search_limit_t {
  int64_t nodes = 0;        // fixed nodes per move (UCI "go nodes"), 0: none
  int depth = 0;            // fixed depth per move, 0: none
  int64_t wtime = 0, btime = 0, winc = 0, binc = 0;  // milliseconds on the clocks
  int movestogo = 0;        // moves to the next time control, 0: sudden death
};

// What an engine answered for one move.
struct reply_t {
  std::string move;      // the move text as sent
  bool has_score = false;
  int score = 0;         // centipawns from the mover's view; a mate found as +30000 or -30000
  int mate = 0;          // moves to the mate reported (negative: being mated), 0: none
  int depth = 0;
  int64_t nodes = 0;
  int64_t elapsed_ms = 0;
  std::string claim;     // xboard: a result the engine claimed ("1-0", "resign", ...), else empty
};

// Why a request failed.
enum player_failure_t { PLAYER_OK = 0, PLAYER_TIMEOUT, PLAYER_CRASH, PLAYER_PROTOCOL };

class player_t {
 public:
  ~player_t();
  // Starts the engine and completes the handshake within timeout_ms.
  bool Start(const player_config_t &config, int64_t timeout_ms, std::string *error);
  // Ends the engine ("quit", then a kill after a grace period).
  void Stop();
  bool Running() const { return started_; }
  // A new game from fen (empty: the standard start position).
  bool NewGame(const std::string &fen, bool frc, int64_t timeout_ms, std::string *error);
  // Asks for a move in the game that started from the last NewGame's position and
  // went on with moves (coordinates). The engine must answer before deadline_ms.
  player_failure_t Go(const std::vector<std::string> &moves, const search_limit_t &limit, int64_t deadline_ms,
                      reply_t *reply, std::string *error);
  // The clock of an xboard engine for the game begun (after NewGame); UCI engines
  // learn the clocks with every move.
  void SetLevel(int moves, int64_t base_ms, int64_t inc_ms);
  // Tells an xboard engine the game is over (UCI engines need nothing).
  void GameOver(const std::string &result, const std::string &reason);
  const std::string &Name() const { return name_; }
  const engine_proc_t &Process() const { return proc_; }

 private:
  bool Handshake(int64_t timeout_ms, std::string *error);
  bool Sync(int64_t timeout_ms, std::string *error);
  player_failure_t Failed(player_failure_t why, const std::string &what, std::string *error);
  player_failure_t GoUci(const std::vector<std::string> &moves, const search_limit_t &limit, int64_t deadline_ms,
                         reply_t *reply, std::string *error);
  player_failure_t GoXboard(const std::vector<std::string> &moves, const search_limit_t &limit,
                            int64_t deadline_ms, reply_t *reply, std::string *error);

  player_config_t config_;
  engine_proc_t proc_;
  bool started_ = false;
  std::string name_;
  std::string fen_;
  bool frc_ = false;
  // xboard state: features, moves the engine already knows, whether it plays.
  bool usermove_ = false, setboard_ = false, ping_ = false;
  size_t known_moves_ = 0;
  bool playing_ = false;
  int ping_count_ = 0;
};

// Reads the score, depth and nodes of a UCI "info" line into reply (fields absent stay).
void ParseUciInfo(const std::string &line, reply_t *reply);
// Reads an xboard thinking line ("ply score time nodes pv"); false when it is none.
bool ParseXboardThinking(const std::string &line, reply_t *reply);
