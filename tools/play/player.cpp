/*
 * Plays chess through an engine process that speaks UCI or xboard, using the line functions of
 * engine_proc. Start launches the engine and runs the handshake, NewGame prepares a game, and Go
 * asks for one move and reads output until a move, a claim, a failure or the deadline. A UCI
 * engine is told the whole game at every search, while an xboard engine keeps its own board, so
 * known_moves_ and playing_ record what it has been told. NewGame has to come before the first Go
 * of a game, because it sets the start position and resets that record.
 */
#include "player.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Scores are clamped to this bound, and a mate gets the bound itself with its distance in
// reply->mate. A centipawn score of 31000 thus becomes 30000 with mate 0.
constexpr int MATE_SCORE = 30000;
// The xboard convention for mate scores: 100000 plus the moves to mate.
constexpr int XBOARD_MATE = 100000;

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The whole text has to be a number: "12x" and an empty text are refused, and *out is then left
// alone.
bool ToInt64(const std::string &text, int64_t *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return false;
  *out = v;
  return true;
}

// The value of feature NAME in an xboard "feature" line: NAME=VALUE or NAME="VALUE".
bool FeatureValue(const std::string &line, const std::string &name, std::string *value) {
  size_t at = 0;
  while ((at = line.find(name + "=", at)) != std::string::npos) {
    // The name must start a word. In "feature xping=0 ping=1" a search for "ping" first hits
    // inside "xping", where the character before is not a space, and moves on to the second.
    if (at == 0 || line[at - 1] == ' ') break;
    at += name.size();
  }
  if (at == std::string::npos) return false;
  // For "feature myname=" this equals line.size(), which substr still accepts, so the value is
  // empty.
  size_t p = at + name.size() + 1;
  if (p < line.size() && line[p] == '"') {
    // Without a closing quote the value runs to the end of the line.
    const size_t end = line.find('"', p + 1);
    *value = line.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
  } else {
    const size_t end = line.find(' ', p);
    *value = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
  }
  return true;
}

}  // namespace

// Only the fields named in the line are overwritten. Over the many info lines of a search the
// reply therefore gathers the latest depth, nodes and score, even when they come on different
// lines.
void ParseUciInfo(const std::string &line, reply_t *reply) {
  const std::vector<std::string> w = Words(line);
  if (w.empty() || w[0] != "info") return;
  // A bound from an aspiration window is still the engine's latest opinion.
  for (size_t i = 1; i + 1 < w.size(); i++) {
    int64_t v = 0;
    if (w[i] == "depth" && ToInt64(w[i + 1], &v)) {
      reply->depth = static_cast<int>(v);
    } else if (w[i] == "nodes" && ToInt64(w[i + 1], &v)) {
      reply->nodes = v;
    } else if (w[i] == "score" && i + 2 < w.size() && ToInt64(w[i + 2], &v)) {
      if (w[i + 1] == "cp") {
        reply->has_score = true;
        // The clamp works on the 64-bit value before it is narrowed, so a huge number cannot wrap
        // to the other sign.
        reply->score = static_cast<int>(v < -MATE_SCORE ? -MATE_SCORE : v > MATE_SCORE ? MATE_SCORE : v);
        reply->mate = 0;
      } else if (w[i + 1] == "mate") {
        reply->has_score = true;
        // "score mate -3" gives -30000 with mate -3. A mate of 0, where the side to move is
        // already mated, counts as lost.
        reply->score = v > 0 ? MATE_SCORE : -MATE_SCORE;
        reply->mate = static_cast<int>(v > 1000 ? 1000 : v < -1000 ? -1000 : v);
      }
    } else if (w[i] == "pv" || w[i] == "string") {
      // Moves or free text follow, and a word such as "depth" in there must not be taken for a
      // field.
      break;
    }
  }
}

// Reads a line of ply, score, time and nodes: "12. 35 104 50000 e4" gives depth 12, score 35 and
// 50000 nodes. All four numbers are parsed before anything is stored, so a line that is no
// thinking output returns false and leaves the reply as it was. The time is checked but not kept.
bool ParseXboardThinking(const std::string &line, reply_t *reply) {
  const std::vector<std::string> w = Words(line);
  if (w.size() < 4) return false;
  int64_t ply = 0, score = 0, time = 0, nodes = 0;
  std::string first = w[0];
  // Some engines mark the line of a finished or a failed iteration.
  while (!first.empty() && (first.back() == '.' || first.back() == '&' || first.back() == '+' || first.back() == '-'))
    first.pop_back();
  if (!ToInt64(first, &ply) || !ToInt64(w[1], &score) || !ToInt64(w[2], &time) || !ToInt64(w[3], &nodes))
    return false;
  reply->depth = static_cast<int>(ply);
  reply->nodes = nodes;
  reply->has_score = true;
  if (score >= XBOARD_MATE || score <= -XBOARD_MATE) {
    // 100003 gives mate 3 and -100003 gives mate -3.
    const int64_t moves = score > 0 ? score - XBOARD_MATE : -(-score - XBOARD_MATE);
    reply->score = score > 0 ? MATE_SCORE : -MATE_SCORE;
    reply->mate = static_cast<int>(moves > 1000 ? 1000 : moves < -1000 ? -1000 : moves);
  } else {
    reply->score = static_cast<int>(score < -MATE_SCORE ? -MATE_SCORE : score > MATE_SCORE ? MATE_SCORE : score);
    reply->mate = 0;
  }
  return true;
}

// Keeps the engine process from outliving the object that owns it.
player_t::~player_t() { Stop(); }

bool player_t::Start(const player_config_t &config, int64_t timeout_ms, std::string *error) {
  Stop();
  config_ = config;
  if (!EngineStart(&proc_, config.command, config.dir, config.cpu, config.keep_stderr, error)) return false;
  // Set before the handshake, since Stop does nothing while started_ is false and a failed
  // handshake must still end the process.
  started_ = true;
  if (!Handshake(timeout_ms, error)) {
    Stop();
    return false;
  }
  // Comes after the handshake, which would otherwise replace the configured name with the engine's
  // own.
  if (!config.name.empty()) name_ = config.name;
  return true;
}

// Asks the engine to quit and gives it one second before it is killed. Clearing started_ makes
// further calls do nothing, for instance the destructor's call after a failed Start.
void player_t::Stop() {
  if (!started_) return;
  EngineSend(&proc_, "quit");
  EngineStop(&proc_, 1000);
  started_ = false;
}

bool player_t::Handshake(int64_t timeout_ms, std::string *error) {
  // One deadline covers the whole handshake: what the greeting uses up is missing from the time
  // left for Sync.
  const int64_t deadline = NowMs() + timeout_ms;
  std::string line;
  if (config_.protocol == PROTO_UCI) {
    if (!EngineSend(&proc_, "uci")) {
      *error = "cannot write to the engine";
      return false;
    }
    for (;;) {
      const int r = EngineReadLine(&proc_, &line, deadline);
      if (r != ENGINE_LINE) {
        *error = r == ENGINE_TIMEOUT ? "no uciok within the start-up time" : "the engine ended before uciok";
        return false;
      }
      if (line.rfind("id name ", 0) == 0) name_ = line.substr(8);
      if (line == "uciok" || line.rfind("uciok ", 0) == 0) break;
    }
    // Options go out after uciok and before Sync, so the awaited readyok also shows that the
    // engine has got through them.
    for (const auto &[name, value] : config_.options) EngineSend(&proc_, "setoption name " + name + " value " + value);
    return Sync(deadline - NowMs(), error);
  }
  EngineSend(&proc_, "xboard");
  if (!EngineSend(&proc_, "protover 2")) {
    *error = "cannot write to the engine";
    return false;
  }
  // Engines that do not answer protover 2 get two seconds, as xboard gives them.
  int64_t feature_deadline = NowMs() + 2000;
  if (feature_deadline > deadline) feature_deadline = deadline;
  for (;;) {
    const int r = EngineReadLine(&proc_, &line, feature_deadline);
    if (r == ENGINE_EOF) {
      *error = "the engine ended during the handshake";
      return false;
    }
    // Silence is no failure here: the engine simply named no further features, and the flags keep
    // their values.
    if (r == ENGINE_TIMEOUT) break;
    if (line.rfind("feature ", 0) != 0) continue;
    std::string value;
    if (FeatureValue(line, "myname", &value)) name_ = value;
    if (FeatureValue(line, "usermove", &value)) usermove_ = value == "1";
    if (FeatureValue(line, "setboard", &value)) setboard_ = value == "1";
    if (FeatureValue(line, "ping", &value)) ping_ = value == "1";
    // Accept every feature the engine names.
    for (const std::string &w : Words(line.substr(8))) {
      const size_t eq = w.find('=');
      if (eq != std::string::npos && eq > 0 && w.find('"') != 0) EngineSend(&proc_, "accepted " + w.substr(0, eq));
    }
    // Looked at last, so the other features on the same line are stored and accepted before the
    // loop ends.
    if (FeatureValue(line, "done", &value)) {
      if (value == "1") break;
      feature_deadline = deadline;  // done=0: the engine asks for as long as it needs
    }
  }
  for (const auto &[name, value] : config_.options) EngineSend(&proc_, "option " + name + "=" + value);
  return Sync(deadline - NowMs(), error);
}

// Waits until the engine has worked through everything sent so far, by asking for an echo. Other
// lines read on the way are thrown away, which also clears leftover output of an earlier search.
bool player_t::Sync(int64_t timeout_ms, std::string *error) {
  // A budget that is already used up still gets one millisecond, so the echo is asked for and
  // waited for in any case.
  const int64_t deadline = NowMs() + (timeout_ms > 0 ? timeout_ms : 1);
  std::string line;
  std::string want;
  if (config_.protocol == PROTO_UCI) {
    EngineSend(&proc_, "isready");
    want = "readyok";
  } else {
    // Without ping there is nothing to wait for, so true does not mean here that the engine has
    // caught up.
    if (!ping_) return true;
    // The number rises with each ping, so a late "pong 3" from a wait that timed out cannot pass
    // for the answer to ping 4.
    want = "pong " + std::to_string(++ping_count_);
    EngineSend(&proc_, "ping " + std::to_string(ping_count_));
  }
  for (;;) {
    const int r = EngineReadLine(&proc_, &line, deadline);
    if (r != ENGINE_LINE) {
      *error = r == ENGINE_TIMEOUT ? "no " + want + " in time" : "the engine ended before " + want;
      return false;
    }
    if (line == want) return true;
  }
}

// Resets the record of the game and tells the engine. For UCI the position itself is only kept in
// fen_ and goes out with every search; an xboard engine gets it here through setboard.
bool player_t::NewGame(const std::string &fen, bool frc, int64_t timeout_ms, std::string *error) {
  fen_ = fen;
  frc_ = frc;
  known_moves_ = 0;
  playing_ = false;
  if (config_.protocol == PROTO_UCI) {
    // Sent for every game, also with false, because the option would otherwise stay as the
    // previous game left it.
    EngineSend(&proc_, std::string("setoption name UCI_Chess960 value ") + (frc ? "true" : "false"));
    EngineSend(&proc_, "ucinewgame");
    return Sync(timeout_ms, error);
  }
  EngineSend(&proc_, "new");
  EngineSend(&proc_, "random");  // xboard's "random" toggles; most engines ignore it. Sent twice: no change.
  EngineSend(&proc_, "random");
  if (frc) EngineSend(&proc_, "variant fischerandom");
  // In force mode the engine takes moves without answering them, which GoXboard needs for feeding
  // the opening. "post" turns on the thinking lines that ParseXboardThinking reads, and "easy"
  // turns off thinking on the opponent's time.
  EngineSend(&proc_, "force");
  EngineSend(&proc_, "post");
  EngineSend(&proc_, "easy");
  if (!fen.empty()) {
    if (!setboard_) {
      *error = "the engine takes no setboard, so it cannot start from a position";
      return false;
    }
    EngineSend(&proc_, "setboard " + fen);
  }
  return Sync(timeout_ms, error);
}

// Settles the failure to report. If the process turns out to have ended, a timeout or protocol
// failure becomes PLAYER_CRASH too, and the way it ended is added to the text, as in "no bestmove
// in time (signal 11)".
player_failure_t player_t::Failed(player_failure_t why, const std::string &what, std::string *error) {
  *error = what;
  // An engine that closed its output is usually on its way out: give it a moment to be reaped.
  const int64_t until = NowMs() + (why == PLAYER_CRASH ? 500 : 0);
  while (!EngineExited(&proc_) && NowMs() < until) usleep(2000);
  if (why == PLAYER_CRASH || EngineExited(&proc_)) {
    *error += " (" + EngineExitText(&proc_) + ")";
    return PLAYER_CRASH;
  }
  return why;
}

player_failure_t player_t::Go(const std::vector<std::string> &moves, const search_limit_t &limit,
                              int64_t deadline_ms, reply_t *reply, std::string *error) {
  *reply = reply_t{};
  if (!started_) return Failed(PLAYER_CRASH, "the engine is not running", error);
  return config_.protocol == PROTO_UCI ? GoUci(moves, limit, deadline_ms, reply, error)
                                       : GoXboard(moves, limit, deadline_ms, reply, error);
}

player_failure_t player_t::GoUci(const std::vector<std::string> &moves, const search_limit_t &limit,
                                 int64_t deadline_ms, reply_t *reply, std::string *error) {
  std::string position = fen_.empty() ? "position startpos" : "position fen " + fen_;
  if (!moves.empty()) {
    position += " moves";
    for (const std::string &m : moves) position += " " + m;
  }
  std::string go = "go";
  if (limit.nodes > 0) go += " nodes " + std::to_string(limit.nodes);
  if (limit.depth > 0) go += " depth " + std::to_string(limit.depth);
  // Clock times are sent only when neither nodes nor depth is fixed: a limit of 5000 nodes gives
  // just "go nodes 5000".
  if (limit.nodes == 0 && limit.depth == 0) {
    go += " wtime " + std::to_string(limit.wtime) + " btime " + std::to_string(limit.btime);
    if (limit.winc > 0 || limit.binc > 0)
      go += " winc " + std::to_string(limit.winc) + " binc " + std::to_string(limit.binc);
    if (limit.movestogo > 0) go += " movestogo " + std::to_string(limit.movestogo);
  }
  EngineSend(&proc_, position);
  // The time starts after the position line has been written, so building and sending the game is
  // not charged to the engine.
  const int64_t start = NowMs();
  if (!EngineSend(&proc_, go)) return Failed(PLAYER_CRASH, "cannot write to the engine", error);
  std::string line;
  for (;;) {
    const int r = EngineReadLine(&proc_, &line, deadline_ms);
    if (r == ENGINE_TIMEOUT) return Failed(PLAYER_TIMEOUT, "no bestmove in time", error);
    if (r == ENGINE_EOF) return Failed(PLAYER_CRASH, "the engine ended during its search", error);
    if (line.rfind("info ", 0) == 0) {
      ParseUciInfo(line, reply);
    } else if (line.rfind("bestmove", 0) == 0) {
      reply->elapsed_ms = NowMs() - start;
      const std::vector<std::string> w = Words(line);
      if (w.size() < 2) return Failed(PLAYER_PROTOCOL, "bestmove without a move", error);
      reply->move = w[1];
      return PLAYER_OK;
    }
  }
}

// Sends only the moves the engine has not seen. The first search of a game feeds them in force
// mode and then sends "go"; after that the opponent's move is itself the request to think. The
// caller has to add each returned move to the list before the next call, or the count of known
// moves no longer fits.
player_failure_t player_t::GoXboard(const std::vector<std::string> &moves, const search_limit_t &limit,
                                    int64_t deadline_ms, reply_t *reply, std::string *error) {
  if (limit.nodes > 0) return Failed(PLAYER_PROTOCOL, "xboard engines take no fixed node count", error);
  // Moves the engine has not seen yet: the opening, or the opponent's last move.
  std::vector<std::string> fresh(moves.begin() + static_cast<long>(known_moves_ < moves.size() ? known_moves_ : moves.size()),
                                 moves.end());
  // An even number of moves leaves the side to move of the start position. With Black to move in
  // the FEN and one move played, both sides of the comparison are false, so it is White's turn.
  const bool white_to_move = (moves.size() % 2 == 0) == (fen_.empty() || fen_.find(" w ") != std::string::npos);
  const int64_t own = white_to_move ? limit.wtime : limit.btime;
  const int64_t other = white_to_move ? limit.btime : limit.wtime;
  if (!playing_) {
    // In force mode: learn the moves, set the clock, then take the side to move.
    for (const std::string &m : fresh) EngineSend(&proc_, (usermove_ ? "usermove " : "") + m);
    if (limit.depth > 0) EngineSend(&proc_, "sd " + std::to_string(limit.depth));
  }
  // The protocol counts in hundredths of a second, so 60000 ms is sent as 6000. Both clocks go out
  // before the move or "go", since the engine starts thinking on those.
  EngineSend(&proc_, "time " + std::to_string(own / 10));
  EngineSend(&proc_, "otim " + std::to_string(other / 10));
  const int64_t start = NowMs();
  if (!playing_) {
    playing_ = true;
    if (!EngineSend(&proc_, "go")) return Failed(PLAYER_CRASH, "cannot write to the engine", error);
  } else {
    // Outside force mode the engine may answer as soon as a move arrives, so this list should hold
    // just the opponent's last move.
    for (const std::string &m : fresh)
      if (!EngineSend(&proc_, (usermove_ ? "usermove " : "") + m))
        return Failed(PLAYER_CRASH, "cannot write to the engine", error);
  }
  known_moves_ = moves.size();
  std::string line;
  for (;;) {
    const int r = EngineReadLine(&proc_, &line, deadline_ms);
    if (r == ENGINE_TIMEOUT) return Failed(PLAYER_TIMEOUT, "no move in time", error);
    if (r == ENGINE_EOF) return Failed(PLAYER_CRASH, "the engine ended during its search", error);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "move" && w.size() >= 2) {
      reply->elapsed_ms = NowMs() - start;
      reply->move = w[1];
      // Counts the engine's own move as known. After 4 moves and a reply this is 5, so the next
      // call with 6 moves sends only the one at index 5.
      known_moves_ = moves.size() + 1;
      return PLAYER_OK;
    }
    if (w[0] == "resign" || w[0] == "1-0" || w[0] == "0-1" || w[0] == "1/2-1/2") {
      reply->elapsed_ms = NowMs() - start;
      // The result is still PLAYER_OK, but reply->move stays empty, so callers have to look at the
      // claim as well.
      reply->claim = w[0];
      return PLAYER_OK;
    }
    if (w[0] == "Illegal" || w[0] == "Error") return Failed(PLAYER_PROTOCOL, "the engine answered: " + line, error);
    // The return value does not matter: a line that is not thinking output changes nothing and is
    // skipped.
    ParseXboardThinking(line, reply);
  }
}

// Gives an xboard engine its time control; UCI engines get their clocks with every "go" instead.
// With 40 moves, 90500 ms and an increment of 500 ms the line is "level 40 1:30 0.5", as the base
// is cut to whole seconds.
void player_t::SetLevel(int moves, int64_t base_ms, int64_t inc_ms) {
  if (!started_ || config_.protocol != PROTO_XBOARD) return;
  // level MPS BASE INC: BASE in minutes or minutes:seconds, INC in seconds.
  const int64_t base_s = base_ms / 1000;
  std::string inc = std::to_string(inc_ms / 1000);
  if (inc_ms % 1000 != 0) {
    char text[32];
    snprintf(text, sizeof text, "%.3g", static_cast<double>(inc_ms) / 1000.0);
    inc = text;
  }
  EngineSend(&proc_, "level " + std::to_string(moves) + " " + std::to_string(base_s / 60) + ":" +
                         (base_s % 60 < 10 ? "0" : "") + std::to_string(base_s % 60) + " " + inc);
}

// Tells an xboard engine how the game ended and puts it back in force mode. playing_ has to
// follow, so that a later search sends "go" again.
void player_t::GameOver(const std::string &result, const std::string &reason) {
  if (!started_ || config_.protocol != PROTO_XBOARD) return;
  EngineSend(&proc_, "result " + result + " {" + reason + "}");
  EngineSend(&proc_, "force");
  playing_ = false;
}
