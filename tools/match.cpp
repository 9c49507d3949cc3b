// The match runner: games between two engines (UCI or xboard), several at a
// time, from the openings of an EPD or PGN file each played with both colours,
// at a time control or a fixed node count or depth per move. The engine
// library's board referees every move and ends every game by the rules;
// nothing is adjudicated unless asked (tablebase, resign, draw, length). The
// games are written as PGN; the match stops after a number of games or when a
// sequential probability ratio test decides. Time losses, illegal moves,
// crashes, hangs and false claims are counted and named per engine.
//
// Usage: match --engine cmd=CMD [name=N] [proto=uci|xboard] [dir=D] [option.NAME=VALUE]...
//              --engine ... [--each KEY=VALUE...] --openings FILE (--tc TC | --nodes N | --depth N)
//              [--games N] [--sprt elo0=E0 elo1=E1 alpha=A beta=B] [--concurrency N] [--cpus LIST]
//              [--pgn FILE] ...   (--help lists everything)
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/position.h"
#include "board/hash.h"
#include "board/magic.h"
#include "board/move.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/pst.h"
#include "play/openings.h"
#include "record/game.h"
#include "play/player.h"
#include "play/rules.h"
#include "play/sprt.h"
#include "tablebase/gtb.h"

namespace {

// Ways an engine can lose a game other than on the board.
enum fault_t { FAULT_NONE = 0, FAULT_TIME, FAULT_ILLEGAL, FAULT_CRASH, FAULT_HANG, FAULT_PROTOCOL, FAULT_CLAIM, FAULTS };
// Indexed by fault_t, so the strings must stay in the order of the enum. The FAULT_NONE entry is
// never printed: the final report starts at 1 and WritePgn tests for FAULT_NONE first.
const char *const FaultName[FAULTS] = {"", "time losses", "illegal moves", "crashes", "hangs", "protocol errors",
                                       "false claims"};

// The limit on one move or game. ParseArgs lets a match start only when exactly one of timed,
// nodes and depth is set, so base_ms and inc_ms stay 0 in a nodes or depth match.
struct time_control_t {
  bool timed = false;
  int moves = 0;        // moves per period, 0: the whole game
  int64_t base_ms = 0;  // time per period
  int64_t inc_ms = 0;
  int64_t nodes = 0;
  int depth = 0;
  std::string text;     // as given, for the PGN
};

// Filled by ParseArgs, then completed by main (games) and LearnNames (engine names) before the
// worker threads start. The workers only read it, which is why they take no lock for it.
struct settings_t {
  player_config_t engine[2];
  std::string openings_file;
  openings_format_t openings_format = OPENINGS_EPD;
  bool format_given = false;
  int opening_plies = 0;
  bool shuffle = false;
  uint64_t seed = 1;
  time_control_t tc;
  int games = 0;  // 0: each opening once with both colours
  bool sprt = false;
  sprt_t test;
  int concurrency = 1;
  std::vector<int> cpus;
  std::string pgn;
  // Applied to the clock before the increment is added; see the time check in PlayGame.
  int64_t margin_ms = 0;       // overrun of the clock still allowed
  int64_t hang_ms = 0;         // 0: the default for the control
  // A moves count of 0 switches the adjudication off. The counts are full moves; PlayGame doubles
  // them because it counts plies.
  int resign_score = 0, resign_moves = 0;
  int draw_score = 0, draw_moves = 0, draw_start = 0;
  int max_moves = 0;
  std::string tb_path;
  std::string event = "qelchess match";
  bool quiet = false;
};

// How a game ended. A resignation sets faulty while fault stays FAULT_NONE, so code that counts or
// punishes faults has to test fault and not just faulty.
struct outcome_t {
  std::string result = "*";   // "1-0", "0-1", "1/2-1/2"
  std::string reason;         // termination text
  fault_t fault = FAULT_NONE;
  int faulty = -1;            // the engine at fault (0 or 1)
};

settings_t S;
std::vector<opening_t> Openings;
std::mutex Mutex;  // results, the PGN file, the tablebase reader, the output
FILE *Pgn = nullptr;
// Workers take their game number from here with an atomic increment, so no two slots play the same
// game.
std::atomic<int> NextGame{0};
// Asks the workers to finish. It is looked at between games and not inside PlayGame, so a game
// under way is played to its end and still recorded.
std::atomic<bool> Stop{false};
wdl_t Total;                                // from engine 0's view
// First index the engine, second the fault_t.
int Faults[2][FAULTS] = {};
// Clock use per engine: thinking time and moves, and the least time left after a move.
int64_t ThinkMs[2] = {0, 0}, Moves[2] = {0, 0};
// Starts at the maximum so that the first timed move replaces it. The value is taken before the
// increment is added and can be negative when a move overran the clock.
int64_t LeastLeftMs[2] = {INT64_MAX, INT64_MAX};
// Per game: the share of the time its clock gave that an engine used, summed over the games.
double UsedShareSum[2] = {0, 0};
int UsedShareGames[2] = {0, 0};

// The clock of one game by colour: the time used and the time the clock gave in all.
struct game_clock_t {
  int64_t used_ms[2] = {0, 0};
  int64_t given_ms[2] = {0, 0};
};
int Finished = 0;
// Empty until the test decides. Once set it is not changed again, though games still running go on
// adding to Total.
std::string Decision;
int DecisionGames = 0;     // games counted when the test decided
double DecisionLlr = 0;
// One reader shared by the worker threads; TablebaseVerdict holds Mutex around each probe.
gtb_t Tablebases;
// Set by main before the workers start and only read afterwards.
bool TbReady = false;
std::string EngineNames[2];

// Accepts the text only if strtoll consumes it to the end, so "12x" and "" fail and leave *out
// untouched. A number too large for 64 bits comes back as the nearest limit, so checking the range
// is left to the callers.
bool ParseInt(const std::string &text, int64_t *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

bool ParseDouble(const std::string &text, double *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  const double v = strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan"; these would slip through range tests or upset later
  // arithmetic, so only finite values pass.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// "40/60+0.6", "10+0.1", "60": moves per period / seconds + increment seconds.
bool ParseTimeControl(const std::string &text, time_control_t *tc) {
  std::string rest = text;
  tc->moves = 0;
  const size_t slash = rest.find('/');
  // Without a slash the moves count stays 0, which means one period for the whole game.
  if (slash != std::string::npos) {
    int64_t moves = 0;
    if (!ParseInt(rest.substr(0, slash), &moves) || moves <= 0 || moves > 1000) return false;
    tc->moves = static_cast<int>(moves);
    rest = rest.substr(slash + 1);
  }
  double base = 0, inc = 0;
  const size_t plus = rest.find('+');
  // When there is no plus sign, plus is npos and substr takes the whole rest as the base time.
  if (!ParseDouble(rest.substr(0, plus), &base) || base <= 0 || base > 1e6) return false;
  if (plus != std::string::npos && (!ParseDouble(rest.substr(plus + 1), &inc) || inc < 0 || inc > 1e4)) return false;
  tc->timed = true;
  // Adding 0.5 rounds to the nearest millisecond, since the cast alone would cut off a value that
  // falls just below a whole number. "40/60+0.6" gives moves 40, base_ms 60000 and inc_ms 600.
  tc->base_ms = static_cast<int64_t>(base * 1000 + 0.5);
  tc->inc_ms = static_cast<int64_t>(inc * 1000 + 0.5);
  tc->text = text;
  return true;
}

// "0,2,4-7": the listed cores.
bool ParseCpus(const std::string &text, std::vector<int> *cpus) {
  size_t start = 0;
  // The test is <= so that an empty last part is still looked at: in "0," the second pass starts
  // at 2, the size of the text, finds "" and ParseInt rejects it. After a good last part start is
  // size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    // A leading minus is taken as a range with an empty first number, so "-1" is refused.
    const size_t dash = part.find('-');
    int64_t a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ParseInt(part, &a)) return false;
      b = a;
    } else if (!ParseInt(part.substr(0, dash), &a) || !ParseInt(part.substr(dash + 1), &b)) {
      return false;
    }
    // Bounds the range before it is expanded, so a mistyped end cannot fill the vector with
    // millions of entries.
    if (a < 0 || b < a || b > 4095) return false;
    for (int64_t c = a; c <= b; c++) cpus->push_back(static_cast<int>(c));
    start = end + 1;
  }
  return !cpus->empty();
}

// One KEY=VALUE of an engine: cmd, name, proto, dir, stderr, option.NAME.
bool EngineSetting(player_config_t *config, const std::string &item) {
  // Splits at the first equals sign, so the value may hold more of them: "option.Path=a=b" sets
  // the option Path to "a=b".
  const size_t eq = item.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
  if (key == "cmd") config->command = value;
  else if (key == "name") config->name = value;
  else if (key == "dir") config->dir = value;
  else if (key == "stderr") config->keep_stderr = value == "1" || value == "true";
  else if (key == "proto") {
    if (value == "uci") config->protocol = PROTO_UCI;
    else if (value == "xboard") config->protocol = PROTO_XBOARD;
    else return false;
  } else if (key.rfind("option.", 0) == 0 && key.size() > 7) {
    // The test above is for the prefix "option." with at least one character after it. Options are
    // collected in the order given, and a repeated name is added again rather than replaced here.
    config->options.emplace_back(key.substr(7), value);
  } else {
    return false;
  }
  return true;
}

void Usage() {
  printf(
      "usage: match --engine cmd=CMD [KEY=VALUE...] --engine cmd=CMD [KEY=VALUE...] [options]\n"
      "engine settings: cmd=COMMAND name=NAME proto=uci|xboard dir=DIR stderr=1 option.NAME=VALUE\n"
      "  --each KEY=VALUE...      settings for both engines (given before or after them)\n"
      "  --openings FILE          EPD (one position a line) or PGN (by its name, or --format epd|pgn)\n"
      "  --plies N                PGN openings: at most N plies of each game (all)\n"
      "  --shuffle [--seed N]     play the openings in a random order\n"
      "  --tc [MOVES/]SECONDS[+INC] | --nodes N | --depth N    the limit (one is required)\n"
      "  --games N                most games (every opening once with each colour)\n"
      "  --sprt elo0=E elo1=E alpha=A beta=B   stop when the test decides\n"
      "  --concurrency N          games at once (1)\n"
      "  --cpus LIST              pin each engine to a core of its own: game slot i uses the\n"
      "                           cores 2i and 2i+1 of LIST (0,2,4-7)\n"
      "  --pgn FILE               append the games to FILE\n"
      "  --margin MS              clock overrun still allowed (0)\n"
      "  --hang MS                an engine silent this long past its clock (or per move at fixed\n"
      "                           nodes or depth) has hung (5000 on a clock, 60000 otherwise)\n"
      "  --resign score=CP moves=N          adjudicate a win when both engines agree for N moves\n"
      "  --draw score=CP moves=N start=MOVE adjudicate a draw within +-CP for N moves from MOVE\n"
      "  --maxmoves N             adjudicate a draw after N moves\n"
      "  --tb PATH                adjudicate by the Gaviota tablebases in PATH (dirs joined by ;)\n"
      "  --event TEXT             the PGN's Event tag\n"
      "  --quiet                  no line per game, only the progress\n");
}

// Reads the command line into S, then checks the settings against each other once everything is
// known, because options may come in any order. It prints its own message before returning false.
// A missing value or a number out of range ends the program at once from the lambdas, with the
// same status 2 that main returns.
bool ParseArgs(int argc, char **argv) {
  std::vector<std::string> each;
  int engines = 0;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // Takes the next word whatever it looks like, even one that starts with a dash, and moves i
    // past it so that the main loop does not read it as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        fprintf(stderr, "match: %s needs a value\n", a.c_str());
        exit(2);
      }
      return argv[++i];
    };
    auto number = [&](int64_t low, int64_t high) -> int64_t {
      const std::string text = value();
      int64_t v = 0;
      if (!ParseInt(text, &v) || v < low || v > high) {
        fprintf(stderr, "match: %s wants a number from %" PRId64 " to %" PRId64 ", not \"%s\"\n", a.c_str(), low,
                high, text.c_str());
        exit(2);
      }
      return v;
    };
    // The KEY=VALUE words that follow an option.
    auto items = [&]() {
      // Stops at the first word that starts with a dash or has no equals sign. A negative value is
      // fine because the dash is not in front: "elo0=-5 elo1=0" yields two items. The callers rely
      // on each item having an equals sign when they split it.
      std::vector<std::string> out;
      while (i + 1 < argc && argv[i + 1][0] != '-' && strchr(argv[i + 1], '=') != nullptr) out.push_back(argv[++i]);
      return out;
    };
    if (a == "--engine") {
      if (engines == 2) {
        fprintf(stderr, "match: two engines play a match, not more\n");
        return false;
      }
      for (const std::string &item : items())
        if (!EngineSetting(&S.engine[engines], item)) {
          fprintf(stderr, "match: engine setting \"%s\" not understood\n", item.c_str());
          return false;
        }
      engines++;
    } else if (a == "--each") {
      // Only stored here, since --each may come before the --engine it applies to.
      for (const std::string &item : items()) each.push_back(item);
    } else if (a == "--openings") {
      S.openings_file = value();
    } else if (a == "--format") {
      const std::string f = value();
      if (f != "epd" && f != "pgn") {
        fprintf(stderr, "match: --format is epd or pgn\n");
        return false;
      }
      S.openings_format = f == "pgn" ? OPENINGS_PGN : OPENINGS_EPD;
      S.format_given = true;
    } else if (a == "--plies") {
      S.opening_plies = static_cast<int>(number(0, 1000));
    } else if (a == "--shuffle") {
      S.shuffle = true;
    } else if (a == "--seed") {
      S.seed = static_cast<uint64_t>(number(0, INT64_MAX));
    } else if (a == "--tc") {
      const std::string text = value();
      if (!ParseTimeControl(text, &S.tc)) {
        fprintf(stderr, "match: time control \"%s\" not understood (MOVES/SECONDS+INC, e.g. 40/60, 10+0.1)\n",
                text.c_str());
        return false;
      }
    } else if (a == "--nodes") {
      S.tc.nodes = number(1, INT64_MAX / 4);
    } else if (a == "--depth") {
      S.tc.depth = static_cast<int>(number(1, 200));
    } else if (a == "--games") {
      S.games = static_cast<int>(number(1, 100000000));
    } else if (a == "--sprt") {
      S.sprt = true;
      // Keys that are not given keep the defaults of sprt_t.
      for (const std::string &item : items()) {
        const size_t eq = item.find('=');
        double v = 0;
        if (!ParseDouble(item.substr(eq + 1), &v)) {
          fprintf(stderr, "match: --sprt %s: not a number\n", item.c_str());
          return false;
        }
        const std::string key = item.substr(0, eq);
        if (key == "elo0") S.test.elo0 = v;
        else if (key == "elo1") S.test.elo1 = v;
        else if (key == "alpha" && v > 0 && v < 0.5) S.test.alpha = v;
        else if (key == "beta" && v > 0 && v < 0.5) S.test.beta = v;
        else {
          fprintf(stderr, "match: --sprt %s not understood (elo0, elo1, alpha and beta in (0, 0.5))\n",
                  item.c_str());
          return false;
        }
      }
      // The two hypotheses must differ and be in order; equal values are refused as well.
      if (!(S.test.elo1 > S.test.elo0)) {
        fprintf(stderr, "match: --sprt needs elo1 above elo0\n");
        return false;
      }
    } else if (a == "--concurrency") {
      S.concurrency = static_cast<int>(number(1, 256));
    } else if (a == "--cpus") {
      const std::string text = value();
      if (!ParseCpus(text, &S.cpus)) {
        fprintf(stderr, "match: --cpus \"%s\" not understood (e.g. 0,2,4-7)\n", text.c_str());
        return false;
      }
    } else if (a == "--pgn") {
      S.pgn = value();
    } else if (a == "--margin") {
      S.margin_ms = number(0, 3600000);
    } else if (a == "--hang") {
      S.hang_ms = number(1, 36000000);
    } else if (a == "--resign" || a == "--draw") {
      for (const std::string &item : items()) {
        const size_t eq = item.find('=');
        int64_t v = 0;
        const std::string key = item.substr(0, eq);
        if (!ParseInt(item.substr(eq + 1), &v) || v < 0 || v > 100000) {
          fprintf(stderr, "match: %s %s: not a number\n", a.c_str(), item.c_str());
          return false;
        }
        if (a == "--resign" && key == "score") S.resign_score = static_cast<int>(v);
        else if (a == "--resign" && key == "moves") S.resign_moves = static_cast<int>(v);
        else if (a == "--draw" && key == "score") S.draw_score = static_cast<int>(v);
        else if (a == "--draw" && key == "moves") S.draw_moves = static_cast<int>(v);
        else if (a == "--draw" && key == "start") S.draw_start = static_cast<int>(v);
        else {
          fprintf(stderr, "match: %s %s not understood\n", a.c_str(), item.c_str());
          return false;
        }
      }
      // The limits are checked after the items are read, so a missing key is caught here by its
      // default of 0.
      if (a == "--resign" && (S.resign_score <= 0 || S.resign_moves <= 0)) {
        fprintf(stderr, "match: --resign needs score=CP and moves=N above 0\n");
        return false;
      }
      // A draw score of 0 is allowed, and then only scores of exactly 0 from both engines count as
      // level.
      if (a == "--draw" && S.draw_moves <= 0) {
        fprintf(stderr, "match: --draw needs moves=N above 0\n");
        return false;
      }
    } else if (a == "--maxmoves") {
      S.max_moves = static_cast<int>(number(1, 100000));
    } else if (a == "--tb") {
      S.tb_path = value();
    } else if (a == "--event") {
      S.event = value();
    } else if (a == "--quiet") {
      S.quiet = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      exit(0);
    } else {
      fprintf(stderr, "match: unknown argument \"%s\" (--help lists them)\n", a.c_str());
      return false;
    }
  }
  // Applied after the engines' own settings. For cmd, name, dir, stderr and proto the --each value
  // therefore replaces one given with --engine, while options are appended behind the engine's
  // own.
  for (int e = 0; e < 2; e++)
    for (const std::string &item : each)
      if (!EngineSetting(&S.engine[e], item)) {
        fprintf(stderr, "match: setting \"%s\" not understood\n", item.c_str());
        return false;
      }
  if (engines != 2 || S.engine[0].command.empty() || S.engine[1].command.empty()) {
    fprintf(stderr, "match: give two engines, each with cmd=COMMAND\n");
    return false;
  }
  if (S.openings_file.empty()) {
    fprintf(stderr, "match: --openings FILE is required\n");
    return false;
  }
  // Counts the kinds of limit given. "--tc 10 --depth 5" makes 2 and no limit makes 0; both are
  // refused.
  const int limits = (S.tc.timed ? 1 : 0) + (S.tc.nodes > 0 ? 1 : 0) + (S.tc.depth > 0 ? 1 : 0);
  if (limits != 1) {
    fprintf(stderr, "match: give one of --tc, --nodes and --depth\n");
    return false;
  }
  if (S.tc.nodes > 0) {
    for (const player_config_t &config : S.engine)
      if (config.protocol == PROTO_XBOARD) {
        fprintf(stderr, "match: xboard engines take no fixed node count; use --tc or --depth\n");
        return false;
      }
    S.tc.text = "nodes " + std::to_string(S.tc.nodes);
  }
  if (S.tc.depth > 0) S.tc.text = "depth " + std::to_string(S.tc.depth);
  // The file name decides the format only when --format was not given, wherever on the command
  // line it stood.
  if (!S.format_given) S.openings_format = OpeningsFormatOf(S.openings_file);
  if (S.hang_ms == 0) S.hang_ms = S.tc.timed ? 5000 : 60000;
  return true;
}

// The date in UTC in the form of the PGN Date tag, such as 2001.02.03. That takes 10 characters
// and the terminator, which fits the buffer.
std::string Today() {
  const time_t now = time(nullptr);
  struct tm tm_now;
  gmtime_r(&now, &tm_now);
  char text[16];
  strftime(text, sizeof text, "%Y.%m.%d", &tm_now);
  return text;
}

// For text inside the quotes of a PGN tag, where a quote or a backslash needs a backslash in
// front. It is not meant for the comments in braces, which have no such escapes.
std::string PgnEscape(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The tablebase verdict for the side to move: 1 win, 0 draw, -1 loss, or 2 unknown.
int TablebaseVerdict(const board_t *board) {
  if (!TbReady) return 2;
  // Tested before the lock is taken, so positions with too many pieces do not make the games wait
  // for each other.
  if (nbits(board->blocker) > GTB_MAX_PIECES) return 2;
  // Mutex is not recursive, so this function must not be called by code that already holds it,
  // such as Record.
  std::lock_guard<std::mutex> lock(Mutex);
  int flags = 0;
  const int score = GTBScore(&Tablebases, board, GTB_MODE_WDL, &flags);
  // Anything but a found position counts as unknown, and the game is played on.
  if (flags != GTB_FOUND) return 2;
  return score > 0 ? 1 : score < 0 ? -1 : 0;
}

// The engine pair of one worker thread. The players are kept running from game to game and
// restarted only after a failure.
struct slot_t {
  int index = 0;
  player_t player[2];
};

// Starts engine e of the slot. It works on a copy of the configuration because the core differs
// from slot to slot while S is shared between the threads.
bool StartEngine(slot_t *slot, int e, std::string *error) {
  player_config_t config = S.engine[e];
  // Slot i takes entries 2i and 2i+1 and wraps round at the end of the list. With "0,2,4-7" the
  // list is 0 2 4 5 6 7: slot 1 gets cores 4 and 5, and slot 3 starts again with 0 and 2.
  if (!S.cpus.empty()) config.cpu = S.cpus[(2 * slot->index + e) % S.cpus.size()];
  return slot->player[e].Start(config, 20000, error);
}

// Plays game number game in the slot; false when the match cannot go on.
outcome_t PlayGame(slot_t *slot, int game, std::vector<std::string> *sans, std::vector<std::string> *comments,
                   std::string *fen_out, int *opening_plies, game_clock_t *gc) {
  outcome_t out;
  // Games 2k and 2k+1 share an opening, and the colours change between them. With 3 openings,
  // games 6 and 7 come back to the first one.
  const opening_t &opening = Openings[static_cast<size_t>(game / 2) % Openings.size()];
  const int white_engine = game % 2;  // engine 0 has White in the even games
  board_t board;
  BoardFromFen(&board, opening.fen.c_str(), opening.frc ? 1 : 0);
  std::vector<std::string> moves;
  for (const std::string &m : opening.moves) {
    // Book moves are replayed on the referee's board. The SAN is made before MoveMake because it
    // describes the move in the position before it. The comment "book" keeps comments in step with
    // sans; WritePgn does not print it.
    const int move = RulesMoveFromLAN(&board, m);
    sans->push_back(RulesMoveToSAN(&board, move));
    comments->push_back("book");
    moves.push_back(m);
    MoveMake(&board, move);
  }
  *fen_out = opening.fen;
  *opening_plies = static_cast<int>(opening.moves.size());
  // A Fischer random game is sent with its FEN even when the pieces stand as in normal chess.
  const bool standard_start = opening.fen == GAME_START_FEN && !opening.frc;
  for (int e = 0; e < 2; e++) {
    std::string error;
    if (!slot->player[e].NewGame(standard_start ? "" : opening.fen, opening.frc, 10000, &error)) {
      // An engine that fails to set up the game loses it without a move. Whether its process is
      // gone decides between a crash and a hang.
      out.fault = EngineExited(const_cast<engine_proc_t *>(&slot->player[e].Process())) ? FAULT_CRASH : FAULT_HANG;
      out.faulty = e;
      out.reason = EngineNames[e] + ": " + error;
      out.result = (e == white_engine) ? "0-1" : "1-0";
      return out;
    }
    if (S.tc.timed) slot->player[e].SetLevel(S.tc.moves, S.tc.base_ms, S.tc.inc_ms);
  }
  int64_t clock[2] = {S.tc.base_ms, S.tc.base_ms};  // by colour
  gc->given_ms[white] = gc->given_ms[black] = S.tc.base_ms;
  // Counts only moves the engines made themselves, since book moves use no time and do not count
  // towards a time control period.
  int moves_made[2] = {0, 0};
  int won_run[2] = {0, 0};     // by colour: plies both engines have seen that side winning
  int last_score[2] = {0, 0};  // by colour, from White's view
  bool has_score[2] = {false, false};
  int draw_run = 0;
  for (;;) {
    // The rules come first: a mate or a draw on the board stands even if the length limit or the
    // tablebases would also end the game at this point.
    const game_end_t end = RulesState(&board);
    if (end != END_NONE) {
      out.result = RulesResultText(end);
      out.reason = RulesEndText(end);
      return out;
    }
    // Includes the book moves.
    const int full_moves = static_cast<int>(moves.size()) / 2;
    if (S.max_moves > 0 && full_moves >= S.max_moves) {
      out.result = "1/2-1/2";
      out.reason = "adjudication: game too long";
      return out;
    }
    const int verdict = TablebaseVerdict(&board);
    if (verdict != 2) {
      // The verdict is for the side to move, so it has to be turned into a colour. With Black to
      // move and a verdict of -1 both comparisons are false, hence equal, and White wins.
      const bool white_wins = (verdict == 1) == (board.side == white);
      out.result = verdict == 0 ? "1/2-1/2" : white_wins ? "1-0" : "0-1";
      out.reason = "adjudication: tablebase";
      return out;
    }
    const int side = board.side;
    // In game 1 engine 1 has White, so with Black to move e is 0.
    const int e = side == white ? white_engine : 1 - white_engine;
    search_limit_t limit;
    limit.nodes = S.tc.nodes;
    limit.depth = S.tc.depth;
    limit.wtime = clock[white];
    limit.btime = clock[black];
    limit.winc = limit.binc = S.tc.inc_ms;
    // Moves left until the clock gets its next base time. With 40 moves a period this is 40 at
    // first, 1 after 39 moves and 40 again after the 40th, in step with the refill below.
    if (S.tc.moves > 0) limit.movestogo = S.tc.moves - moves_made[side] % S.tc.moves;
    // How long to wait for a reply, which is longer than the engine may think. With 3000 ms left,
    // no margin and a hang time of 5000 the wait is 8000 ms; a reply after 3500 ms is still read
    // and then judged by the clock check below.
    const int64_t allowed = S.tc.timed ? clock[side] + S.margin_ms + S.hang_ms : S.hang_ms;
    reply_t reply;
    std::string error;
    const player_failure_t failure = slot->player[e].Go(moves, limit, NowMs() + allowed, &reply, &error);
    if (failure != PLAYER_OK) {
      out.faulty = e;
      // A failure that is neither a crash nor a protocol error is a loss on time under a clock,
      // and a hang when there is no clock to run out.
      out.fault = failure == PLAYER_CRASH      ? FAULT_CRASH
                  : failure == PLAYER_PROTOCOL ? FAULT_PROTOCOL
                  : S.tc.timed                 ? FAULT_TIME
                                               : FAULT_HANG;
      out.reason = EngineNames[e] + (out.fault == FAULT_TIME ? " loses on time: " : ": ") + error;
      // The stop has to happen here because Worker does not stop an engine for FAULT_TIME, which
      // is what a silent engine gets in a timed game.
      if (failure == PLAYER_TIMEOUT) slot->player[e].Stop();  // a silent engine is restarted for the next game
      break;
    }
    {
      // The inner block lets go of Mutex right after the totals; TablebaseVerdict takes the same
      // mutex on the next turn of the loop.
      std::lock_guard<std::mutex> lock(Mutex);
      ThinkMs[e] += reply.elapsed_ms;
      Moves[e]++;
      if (S.tc.timed && clock[side] - reply.elapsed_ms < LeastLeftMs[e]) LeastLeftMs[e] = clock[side] - reply.elapsed_ms;
    }
    gc->used_ms[side] += reply.elapsed_ms;
    if (S.tc.timed) {
      clock[side] -= reply.elapsed_ms;
      // Tested before the increment is added, so the increment cannot rescue a late move. With a
      // margin of 50, a clock at -50 plays on and one at -51 loses. An overrun inside the margin
      // stays on the clock as a negative balance.
      if (clock[side] < -S.margin_ms) {
        out.faulty = e;
        out.fault = FAULT_TIME;
        out.reason = EngineNames[e] + " loses on time (" + std::to_string(-clock[side]) + " ms over)";
        break;
      }
      clock[side] += S.tc.inc_ms;
      gc->given_ms[side] += S.tc.inc_ms;
      moves_made[side]++;
      // The period is complete: with 40/60 the 40th move brings another 60000 ms on top of what is
      // left.
      if (S.tc.moves > 0 && moves_made[side] % S.tc.moves == 0) {
        clock[side] += S.tc.base_ms;
        gc->given_ms[side] += S.tc.base_ms;
      }
    }
    // Looked at after the clock, so an engine that resigns or claims too late is counted as losing
    // on time.
    if (!reply.claim.empty()) {
      // A resignation loses; a result claimed before the board shows it is false.
      out.faulty = e;
      // The fault stays FAULT_NONE, so a resignation is an ordinary loss and does not show up in
      // the fault counts.
      if (reply.claim == "resign") {
        out.result = side == white ? "0-1" : "1-0";
        out.reason = EngineNames[e] + " resigns";
        return out;
      }
      out.fault = FAULT_CLAIM;
      out.reason = EngineNames[e] + " claims " + reply.claim + " in a game that goes on";
      break;
    }
    // A result of 0 means no legal move could be read from the reply. The board has not been
    // changed yet, so the FEN in the message is the position in which the move was refused.
    const int move = RulesMoveFromText(&board, reply.move);
    if (move == 0) {
      out.faulty = e;
      out.fault = FAULT_ILLEGAL;
      char fen[FEN_SIZE];
      BoardToFen(&board, fen);
      out.reason = EngineNames[e] + " plays an illegal move: " + reply.move + " in " + fen;
      break;
    }
    // Both notations are made before MoveMake changes the board. The move list gets the LAN made
    // here, not the engine's own text, so both engines are sent one notation.
    const std::string lan = RulesMoveToLAN(&board, move);
    sans->push_back(RulesMoveToSAN(&board, move));
    char comment[96];
    if (reply.has_score) {
      // A score of 35 at depth 12 after 500 ms gives "+0.35/12 0.500s"; a mate of -3 at depth 20
      // after 1234 ms gives "-M3/20 1.234s".
      const int cp = reply.score;
      if (reply.mate != 0)
        snprintf(comment, sizeof comment, "%sM%d/%d %.3fs", reply.mate > 0 ? "+" : "-", std::abs(reply.mate),
                 reply.depth, static_cast<double>(reply.elapsed_ms) / 1000.0);
      else
        snprintf(comment, sizeof comment, "%+.2f/%d %.3fs", cp / 100.0, reply.depth,
                 static_cast<double>(reply.elapsed_ms) / 1000.0);
    } else {
      snprintf(comment, sizeof comment, "%.3fs", static_cast<double>(reply.elapsed_ms) / 1000.0);
    }
    comments->push_back(comment);
    moves.push_back(lan);
    MoveMake(&board, move);
    // Adjudication on the scores both engines report, when asked for.
    if (reply.has_score) {
      // Turns the mover's score into White's view so that the two can be compared: a reply of +300
      // from Black is stored as -300.
      last_score[side] = side == white ? reply.score : -reply.score;
      has_score[side] = true;
    } else {
      // A move without a score breaks both runs below, because they need a current score from each
      // side.
      has_score[side] = false;
    }
    if (S.resign_moves > 0) {
      // Runs after each ply on the latest score of both engines. The run for a colour grows only
      // while both scores favour it by at least resign_score, and otherwise drops to 0. With
      // score=600 and moves=3 it takes 6 plies in a row. For Black the sign is turned, so -700
      // from White's view counts as 700.
      for (int c = 0; c < 2; c++) {
        const int sign = c == white ? 1 : -1;
        const bool winning = has_score[white] && has_score[black] && sign * last_score[white] >= S.resign_score &&
                             sign * last_score[black] >= S.resign_score;
        won_run[c] = winning ? won_run[c] + 1 : 0;
        if (won_run[c] >= 2 * S.resign_moves) {
          out.result = c == white ? "1-0" : "0-1";
          out.reason = "adjudication: both engines see a win";
          return out;
        }
      }
    }
    if (S.draw_moves > 0) {
      const bool level = has_score[white] && has_score[black] && std::abs(last_score[white]) <= S.draw_score &&
                         std::abs(last_score[black]) <= S.draw_score;
      // The run also grows before draw_start is reached, so a game that has been level long enough
      // can be ended on the very ply that reaches it.
      draw_run = level ? draw_run + 1 : 0;
      if (static_cast<int>(moves.size()) / 2 >= S.draw_start && draw_run >= 2 * S.draw_moves) {
        out.result = "1/2-1/2";
        out.reason = "adjudication: both engines see a draw";
        return out;
      }
    }
  }
  // An engine at fault loses.
  const bool faulty_white = (out.faulty == white_engine);
  // Reached only through a break in the loop, and each of those sets faulty first.
  out.result = faulty_white ? "0-1" : "1-0";
  return out;
}

// Builds the whole game as one string and writes it in one go. Record calls it with Mutex held,
// which keeps games of different slots from mixing in the file.
void WritePgn(int game, const outcome_t &out, const std::vector<std::string> &sans,
              const std::vector<std::string> &comments, const std::string &fen, int opening_plies, bool frc) {
  if (Pgn == nullptr) return;
  const int white_engine = game % 2;
  std::string text;
  text += "[Event \"" + PgnEscape(S.event) + "\"]\n";
  text += "[Site \"" + PgnEscape("local") + "\"]\n";
  text += "[Date \"" + Today() + "\"]\n";
  text += "[Round \"" + std::to_string(game + 1) + "\"]\n";
  text += "[White \"" + PgnEscape(EngineNames[white_engine]) + "\"]\n";
  text += "[Black \"" + PgnEscape(EngineNames[1 - white_engine]) + "\"]\n";
  text += "[Result \"" + out.result + "\"]\n";
  // The same test as in PlayGame. The SetUp and FEN tags are needed for any other start, as a
  // reader would otherwise replay the moves from the normal position.
  const bool standard = fen == GAME_START_FEN && !frc;
  if (!standard) {
    if (frc) text += "[Variant \"fischerandom\"]\n";
    text += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
  }
  text += "[TimeControl \"" + PgnEscape(S.tc.text) + "\"]\n";
  text += "[PlyCount \"" + std::to_string(sans.size()) + "\"]\n";
  // For a fault the tag has only its general name; the full reason follows as a comment after the
  // last move.
  text += "[Termination \"" + PgnEscape(out.fault != FAULT_NONE ? std::string(FaultName[out.fault]) : out.reason) +
          "\"]\n\n";
  board_t board;
  BoardFromFen(&board, fen.c_str(), frc ? 1 : 0);
  // Move numbers from the FEN's full-move count and side to move.
  const size_t space = fen.rfind(' ');
  // The last field of the FEN is the full-move number. A missing field, or text that atoi reads as
  // less than 1, gives 1.
  int full = space == std::string::npos ? 1 : atoi(fen.c_str() + space + 1);
  if (full < 1) full = 1;
  int side = board.side;
  std::string line;
  // Adds a word to the line and starts a new one when the line would pass 79 columns, counting the
  // space between. A comment in braces is passed as one word, so it is not split and may make a
  // longer line by itself.
  auto emit = [&](const std::string &word) {
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  for (size_t i = 0; i < sans.size(); i++) {
    // White's moves carry the number; Black's do so only at the very start. From a FEN with Black
    // to move at move 12 the text begins "12... Nf6 13. e4".
    if (side == white) emit(std::to_string(full) + ".");
    else if (i == 0) emit(std::to_string(full) + "...");
    emit(sans[i]);
    // Only moves the engines played get their score and time.
    if (static_cast<int>(i) >= opening_plies && i < comments.size()) emit("{" + comments[i] + "}");
    if (side == black) full++;
    side ^= 1;
  }
  emit("{" + out.reason + "}");
  emit(out.result);
  text += line + "\n\n";
  fputs(text.c_str(), Pgn);
  // Flushed after each game so that finished games are in the file even if the match is cut short.
  fflush(Pgn);
}

// An estimate or error that is not finite is written out in words. An Elo of 12.34 with an error
// of 5.6 gives "+12.3 +- 5.6".
std::string EloText(const elo_estimate_t &e) {
  char text[64];
  if (!std::isfinite(e.elo)) snprintf(text, sizeof text, "%s", e.elo > 0 ? "+inf" : "-inf");
  else if (!std::isfinite(e.error)) snprintf(text, sizeof text, "%+.1f +- inf", e.elo);
  else snprintf(text, sizeof text, "%+.1f +- %.1f", e.elo, e.error);
  return text;
}

// The progress line: games, W/D/L from the first engine's view, score, Elo and the test.
std::string ProgressLine() {
  // Reads Total without locking: Record calls this with Mutex held, and main only after the
  // workers have been joined.
  char text[256];
  const elo_estimate_t e = EloEstimate(Total);
  int n = snprintf(text, sizeof text, "games %d: +%d =%d -%d (%.1f %%), Elo %s", Total.Games(), Total.wins,
                   Total.draws, Total.losses, 100.0 * WdlScore(Total), EloText(e).c_str());
  // snprintf returns the length it wanted to write, which can exceed the buffer, so n is checked
  // before it is used as an offset.
  if (S.sprt && n > 0 && n < static_cast<int>(sizeof text))
    snprintf(text + n, sizeof text - static_cast<size_t>(n), ", LLR %.2f [%.2f, %.2f]", SprtLlr(Total, S.test),
             SprtLowerBound(S.test), SprtUpperBound(S.test));
  return text;
}

// Adds one finished game to the totals, the PGN file and the output, then decides whether the
// match is over. Mutex is held throughout, so games are counted one at a time and each progress
// line matches the games printed so far.
void Record(int game, const outcome_t &out, const std::vector<std::string> &sans,
            const std::vector<std::string> &comments, const std::string &fen, int opening_plies, bool frc) {
  std::lock_guard<std::mutex> lock(Mutex);
  const int white_engine = game % 2;
  const bool draw = out.result == "1/2-1/2";
  // The result is by colour and Total is by engine. In game 1 engine 0 has Black, so "1-0"
  // compares true with false and counts as a loss for it.
  const bool white_won = out.result == "1-0";
  if (draw) Total.draws++;
  else if (white_won == (white_engine == 0)) Total.wins++;
  else Total.losses++;
  if (out.fault != FAULT_NONE && out.faulty >= 0) Faults[out.faulty][out.fault]++;
  Finished++;
  WritePgn(game, out, sans, comments, fen, opening_plies, frc);
  if (!S.quiet)
    printf("game %d: %s - %s %s {%s}\n", game + 1, EngineNames[white_engine].c_str(),
           EngineNames[1 - white_engine].c_str(), out.result.c_str(), out.reason.c_str());
  printf("%s\n", ProgressLine().c_str());
  fflush(stdout);
  // Tested after each game until the first decision and then left alone. Later results could pull
  // the ratio back inside the bounds, but the decision stands.
  if (S.sprt && Decision.empty()) {
    Decision = SprtDecision(SprtLlr(Total, S.test), S.test);
    if (!Decision.empty()) {
      Stop = true;
      // Kept apart from the final totals because games in other slots are still to be added; main
      // reports both figures.
      DecisionGames = Total.Games();
      DecisionLlr = SprtLlr(Total, S.test);
    }
  }
  // Workers also stop when the game numbers run out, so this mainly ends the match for those about
  // to take another one.
  if (S.games > 0 && Finished >= S.games) Stop = true;
}

// The body of one thread. It takes game numbers until they run out or Stop is set, makes sure both
// engines are up, plays the game, tidies up the engines and hands the result to Record. PlayGame
// runs without Mutex apart from short sections, so the slots play in parallel.
void Worker(int index) {
  slot_t slot;
  slot.index = index;
  while (!Stop) {
    const int game = NextGame++;
    // Relies on main having replaced a games setting of 0.
    if (game >= S.games) break;
    for (int e = 0; e < 2 && !Stop; e++) {
      int tries = 0;
      std::string error;
      // Starts an engine before the first game and again after it was stopped for a fault. Three
      // failed attempts in a row end the whole match, not just this slot.
      while (!slot.player[e].Running() && tries++ < 3)
        if (!StartEngine(&slot, e, &error)) {
          std::lock_guard<std::mutex> lock(Mutex);
          fprintf(stderr, "match: cannot start %s: %s\n", S.engine[e].command.c_str(), error.c_str());
        }
      if (!slot.player[e].Running()) {
        std::lock_guard<std::mutex> lock(Mutex);
        fprintf(stderr, "match: %s does not start; the match stops\n", S.engine[e].command.c_str());
        Stop = true;
      }
    }
    // The game number already taken is dropped without being played or counted.
    if (Stop) break;
    std::vector<std::string> sans, comments;
    std::string fen;
    int opening_plies = 0;
    game_clock_t gc;
    const outcome_t out = PlayGame(&slot, game, &sans, &comments, &fen, &opening_plies, &gc);
    if (S.tc.timed) {
      std::lock_guard<std::mutex> lock(Mutex);
      for (int e = 0; e < 2; e++) {
        // Engine 0 has White in the even games and engine 1 in the odd ones, that is, when game %
        // 2 equals e.
        const int colour = (game % 2 == e) ? white : black;
        // An engine with no measured time, for example when the game ended before its first move,
        // is left out of the average instead of pulling it towards 0.
        if (gc.given_ms[colour] <= 0 || gc.used_ms[colour] <= 0) continue;
        UsedShareSum[e] += static_cast<double>(gc.used_ms[colour]) / static_cast<double>(gc.given_ms[colour]);
        UsedShareGames[e]++;
      }
    }
    const opening_t &opening = Openings[static_cast<size_t>(game / 2) % Openings.size()];
    for (int e = 0; e < 2; e++) {
      // Both engines are told the result before any of them is stopped.
      slot.player[e].GameOver(out.result, out.reason);
      // A crashed or faulted engine starts afresh for the next game.
      if (out.faulty == e && (out.fault == FAULT_CRASH || out.fault == FAULT_HANG || out.fault == FAULT_PROTOCOL))
        slot.player[e].Stop();
      if (!slot.player[e].Running()) continue;
      // Catches an engine that exited by itself after the game, which would otherwise be found
      // only when the next game fails.
      if (EngineExited(const_cast<engine_proc_t *>(&slot.player[e].Process()))) slot.player[e].Stop();
    }
    Record(game, out, sans, comments, fen, opening_plies, opening.frc);
  }
  for (int e = 0; e < 2; e++) slot.player[e].Stop();
}

// The engines' names for the report: as given, or as the engine says (started once to ask).
bool LearnNames() {
  // An engine is started here only when no name was given for it. If it reports none either, its
  // command serves as its name.
  for (int e = 0; e < 2; e++) {
    if (!S.engine[e].name.empty()) {
      EngineNames[e] = S.engine[e].name;
      continue;
    }
    player_t probe;
    std::string error;
    if (!probe.Start(S.engine[e], 20000, &error)) {
      fprintf(stderr, "match: cannot start %s: %s\n", S.engine[e].command.c_str(), error.c_str());
      return false;
    }
    EngineNames[e] = probe.Name().empty() ? S.engine[e].command : probe.Name();
    probe.Stop();
  }
  // Two copies of one engine would be impossible to tell apart in the PGN and the report, so they
  // are numbered.
  if (EngineNames[0] == EngineNames[1]) {
    EngineNames[0] += " (1)";
    EngineNames[1] += " (2)";
  }
  for (int e = 0; e < 2; e++) S.engine[e].name = EngineNames[e];
  return true;
}

// Only sets the atomic flag, which is about all a signal handler may do. The workers finish their
// games and main still prints the report.
void OnSignal(int) { Stop = true; }

}  // namespace

// Returns 2 for a bad command line and 1 when the openings, the PGN file or an engine's name
// cannot be had. All shared state is set up here before the first thread starts.
int main(int argc, char **argv) {
  if (!ParseArgs(argc, argv)) return 2;
  // Writing to the pipe of an engine that has died raises SIGPIPE, which by default would kill the
  // match. Ignored, it turns into a write error.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);

  BitBoardInit();
  HashKeyInit();
  ProgramOptionsInit(&Option);
  PSTInit();
  EvalInit();
  MagicInit();
  MaterialInit();

  std::vector<std::string> errors;
  std::string error;
  // A false return is fatal. Entries in errors are only reported, and the match goes on with the
  // openings that could be read as long as there is at least one.
  if (!OpeningsFromFile(S.openings_file, S.openings_format, S.opening_plies, &Openings, &errors, &error)) {
    fprintf(stderr, "match: %s\n", error.c_str());
    return 1;
  }
  for (const std::string &e : errors) fprintf(stderr, "match: %s:%s\n", S.openings_file.c_str(), e.c_str());
  if (Openings.empty()) {
    fprintf(stderr, "match: %s holds no opening\n", S.openings_file.c_str());
    return 1;
  }
  if (S.shuffle) {
    // A Fisher-Yates shuffle: each step swaps the last open place with a random one up to and
    // including it. The order depends only on the seed, which is 1 unless given, so a match can be
    // repeated with the same openings.
    std::mt19937_64 rng(S.seed);
    for (size_t i = Openings.size(); i > 1; i--) std::swap(Openings[i - 1], Openings[rng() % i]);
  }
  // 50 openings make 100 games, each opening once with either colour.
  if (S.games == 0) S.games = static_cast<int>(2 * Openings.size());

  if (!S.tb_path.empty()) {
    GTBInit(&Tablebases);
    GTBSetPath(&Tablebases, S.tb_path.c_str());
    GTBSetVerbosity(&Tablebases, 0);
    GTBSync(&Tablebases);
    TbReady = GTBInUse(&Tablebases) != 0;
    if (!TbReady) fprintf(stderr, "match: no tablebase reader; --tb is ignored\n");
  }
  if (!S.pgn.empty()) {
    // Opened for appending, so games of earlier matches in the file are kept.
    Pgn = fopen(S.pgn.c_str(), "a");
    if (Pgn == nullptr) {
      fprintf(stderr, "match: cannot write %s: %s\n", S.pgn.c_str(), strerror(errno));
      return 1;
    }
  }
  // Must come before the workers start, since they read EngineNames without a lock.
  if (!LearnNames()) return 1;
  printf("match: %s vs %s, %s, %zu openings, up to %d games, %d at once%s\n", EngineNames[0].c_str(),
         EngineNames[1].c_str(), S.tc.text.c_str(), Openings.size(), S.games, S.concurrency,
         S.sprt ? "" : "");
  if (S.sprt)
    printf("match: SPRT elo0 %.1f elo1 %.1f alpha %.3f beta %.3f, bounds [%.2f, %.2f]\n", S.test.elo0, S.test.elo1,
           S.test.alpha, S.test.beta, SprtLowerBound(S.test), SprtUpperBound(S.test));
  fflush(stdout);

  const int64_t start = NowMs();
  std::vector<std::thread> workers;
  // More slots than games would only start threads with nothing to play.
  const int slots = S.concurrency < S.games ? S.concurrency : S.games;
  for (int i = 0; i < slots; i++) workers.emplace_back(Worker, i);
  // After the joins no other thread is left, so the report below reads the totals without Mutex.
  for (std::thread &t : workers) t.join();
  if (Pgn) fclose(Pgn);

  printf("\nresult: %s vs %s, %s\n", EngineNames[0].c_str(), EngineNames[1].c_str(), ProgressLine().c_str());
  if (S.sprt && Decision.empty()) printf("sprt: no decision\n");
  if (S.sprt && !Decision.empty()) {
    // The games under way when the test decided are played out and counted above.
    printf("sprt: %s at game %d (LLR %.2f)", Decision.c_str(), DecisionGames, DecisionLlr);
    if (Total.Games() > DecisionGames) printf("; %d games then under way are counted above", Total.Games() - DecisionGames);
    printf("\n");
  }
  for (int e = 0; e < 2; e++) {
    std::string list;
    for (int f = 1; f < FAULTS; f++)
      if (Faults[e][f] > 0) {
        list += (list.empty() ? "" : ", ") + std::to_string(Faults[e][f]) + " " + FaultName[f];
      }
    printf("faults of %s: %s\n", EngineNames[e].c_str(), list.empty() ? "none" : list.c_str());
  }
  for (int e = 0; e < 2; e++) {
    // An engine that never completed a move has no average, and the division below would be by
    // zero.
    if (Moves[e] == 0) continue;
    printf("clock of %s: %.0f ms a move", EngineNames[e].c_str(),
           static_cast<double>(ThinkMs[e]) / static_cast<double>(Moves[e]));
    if (S.tc.timed && UsedShareGames[e] > 0)
      printf(", %.1f %% of its time used in a game on average, least left after a move %" PRId64 " ms",
             100.0 * UsedShareSum[e] / UsedShareGames[e], LeastLeftMs[e]);
    printf("\n");
  }
  printf("time: %.0f s\n", static_cast<double>(NowMs() - start) / 1000.0);
  return 0;
}
