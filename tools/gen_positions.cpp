// Positions from self-play for fitting the evaluation: many games at once,
// each played by a qelchess process of its own over UCI at a fixed node count
// or depth per move, from default-book lines and a few random plies chosen
// from a seed (so that a run can be repeated). The games are adjudicated once
// the result is clear, and every quiet position (not in check, no capture the
// quiescence search would play) after the opening is written as
//     FEN|RESULT|SCORE|GAME
// RESULT from White's view (1, 0.5, 0), SCORE the search's score at that move
// in centipawns from White's view (a mate as +30000 or -30000), GAME the game's
// number in the run. Lines are appended and flushed game by game.
//
// Usage: gen_positions --engine CMD --book FILE --out FILE [options]  (--help lists them)
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/position.h"
#include "board/genmove.h"
#include "board/hash.h"
#include "board/magic.h"
#include "board/move.h"
#include "book/book.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/pst.h"
#include "eval/ptable.h"
#include "play/player.h"
#include "play/rules.h"
#include "search/history.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/searchdata.h"
#include "search/searchstats.h"
#include "app/options.h"

namespace {

struct settings_t {
  std::string engine;
  std::string book;
  std::string out;
  std::string done;  // file created when the run ends; empty: none
  std::string dir;   // the engines' working directory; empty: a fresh temporary one
  std::string openings_out;  // write the openings as EPD instead of playing
  int games = 1000;
  int concurrency = 1;
  int64_t nodes = 0;
  int depth = 0;
  uint64_t seed = 1;
  int book_plies = 16;    // at most this many book moves
  int random_plies = 4;   // then this many random legal moves
  int skip_plies = 8;     // positions this many plies after the opening and later are kept
  int max_plies = 400;    // a game this long is a draw
  int hash_mb = 8;
  int win_score = 1000;   // adjudicated a win once both sides see at least this ...
  int win_plies = 6;      // ... for this many plies in a row
  int draw_score = 10;    // adjudicated a draw once the score stays within this ...
  int draw_plies = 12;    // ... for this many plies in a row ...
  int draw_start = 80;    // ... from this ply on
  double progress = 10;   // seconds between progress lines
  bool append = false;
};

struct kept_t {
  std::string fen;
  int score;  // White's view
};

settings_t S;
std::mutex LibMutex;   // the book, the quiescence search and the caches it uses
std::mutex OutMutex;   // the output file and the counters written with it
FILE *Out = nullptr;
std::atomic<int> NextGame{0};
std::atomic<int> GamesDone{0}, GamesFailed{0};
std::atomic<int64_t> PositionsKept{0}, PliesPlayed{0};
std::atomic<int> Adjudicated{0};
std::atomic<bool> StopRequested{false};
book_t OpeningBook;

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

void OnSignal(int) { StopRequested = true; }

// Whether the quiescence search from the position plays nothing: its line is empty.
bool QuietPosition(board_t *board) {
  if (board->in_check) return false;
  std::lock_guard<std::mutex> lock(LibMutex);
  static searchdata_t searchdata;
  static searchstats_t searchstats;
  static history_t history;
  SearchStatsInit(&searchstats);
  SearchDataInitSafe(&searchdata, &history);
  SearchDataResetMargins(&searchdata);
  int best_move = 0;
  Quiesce(board, &searchdata, &searchstats, 1, -INFINITE_SCORE, INFINITE_SCORE, 0, &best_move);
  return best_move == 0;
}

// The opening of game number game: book moves weighted by the book's counts,
// then random legal moves; none of them may end the game.
std::vector<std::string> MakeOpening(int game, board_t *board) {
  std::mt19937_64 rng(SplitMix(S.seed ^ SplitMix(static_cast<uint64_t>(game))));
  for (int attempt = 0;; attempt++) {
    BoardFromFen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    std::vector<std::string> moves;
    for (int ply = 0; ply < S.book_plies; ply++) {
      movelist_t list;
      {
        std::lock_guard<std::mutex> lock(LibMutex);
        BookQuery(&OpeningBook, board, &list);
      }
      int64_t total = 0;
      for (int i = 0; i < list.gencnt; i++) total += list.moves[i].score > 0 ? list.moves[i].score : 0;
      if (total <= 0) break;
      int64_t pick = static_cast<int64_t>(rng() % static_cast<uint64_t>(total));
      int move = 0;
      for (int i = 0; i < list.gencnt && move == 0; i++) {
        const int w = list.moves[i].score > 0 ? list.moves[i].score : 0;
        if (pick < w) move = list.moves[i].move;
        pick -= w;
      }
      moves.push_back(RulesMoveToLAN(board, move));
      MoveMake(board, move);
    }
    bool ok = true;
    for (int i = 0; i < S.random_plies && ok; i++) {
      movelist_t list;
      GenMoves(board, &list);
      if (list.gencnt == 0) {
        ok = false;
        break;
      }
      const int move = list.moves[rng() % static_cast<uint64_t>(list.gencnt)].move;
      moves.push_back(RulesMoveToLAN(board, move));
      MoveMake(board, move);
      if (RulesState(board) != END_NONE) ok = false;
    }
    if (ok || attempt >= 20) return moves;
  }
}

// Plays game number game; false when an engine failed (the game is dropped).
bool PlayGame(player_t *engine, int game, std::string *error) {
  board_t board;
  std::vector<std::string> moves = MakeOpening(game, &board);
  const int opening = static_cast<int>(moves.size());
  if (!engine->NewGame("", false, 10000, error)) return false;
  std::vector<kept_t> kept;
  search_limit_t limit;
  limit.nodes = S.nodes;
  limit.depth = S.depth;
  double result = -1;  // White's score
  int win_run = 0, win_sign = 0, draw_run = 0;
  for (int ply = opening;; ply++) {
    const game_end_t end = RulesState(&board);
    if (end != END_NONE) {
      result = end == END_WHITE_MATES ? 1.0 : end == END_BLACK_MATES ? 0.0 : 0.5;
      break;
    }
    if (ply >= S.max_plies) {
      result = 0.5;
      Adjudicated++;
      break;
    }
    reply_t reply;
    const player_failure_t failure = engine->Go(moves, limit, NowMs() + 60000, &reply, error);
    if (failure != PLAYER_OK) return false;
    const int move = RulesMoveFromLAN(&board, reply.move);
    if (move == 0) {
      *error = "illegal move " + reply.move;
      return false;
    }
    const int white_score = board.side == white ? reply.score : -reply.score;
    if (reply.has_score && ply >= opening + S.skip_plies && QuietPosition(&board)) {
      char fen[FEN_SIZE];
      BoardToFen(&board, fen);
      kept.push_back({fen, white_score});
    }
    PliesPlayed++;
    moves.push_back(reply.move);
    MoveMake(&board, move);
    if (!reply.has_score) continue;
    // Adjudication: a score both sides agree on for long enough.
    const int sign = white_score >= S.win_score ? 1 : white_score <= -S.win_score ? -1 : 0;
    if (sign != 0 && sign == win_sign) {
      win_run++;
    } else {
      win_run = sign != 0 ? 1 : 0;
      win_sign = sign;
    }
    if (win_run >= S.win_plies) {
      result = win_sign > 0 ? 1.0 : 0.0;
      Adjudicated++;
      break;
    }
    draw_run = std::abs(white_score) <= S.draw_score ? draw_run + 1 : 0;
    if (ply >= S.draw_start && draw_run >= S.draw_plies) {
      result = 0.5;
      Adjudicated++;
      break;
    }
  }
  const char *result_text = result == 1.0 ? "1" : result == 0.0 ? "0" : "0.5";
  std::string text;
  for (const kept_t &k : kept) {
    const int score = k.score >= 30000 ? 30000 : k.score <= -30000 ? -30000 : k.score;
    text += k.fen + "|" + result_text + "|" + std::to_string(score) + "|" + std::to_string(game) + "\n";
  }
  std::lock_guard<std::mutex> lock(OutMutex);
  fputs(text.c_str(), Out);
  fflush(Out);
  PositionsKept += static_cast<int64_t>(kept.size());
  return true;
}

player_config_t EngineConfig() {
  player_config_t config;
  config.command = S.engine;
  config.dir = S.dir;
  config.protocol = PROTO_UCI;
  config.options = {{"OwnBook", "false"}, {"Hash", std::to_string(S.hash_mb)}, {"Threads", "1"}};
  return config;
}

void Worker() {
  player_t engine;
  std::string error;
  while (!StopRequested) {
    const int game = NextGame++;
    if (game >= S.games) break;
    for (int tries = 0; !engine.Running() && tries < 3; tries++)
      if (!engine.Start(EngineConfig(), 20000, &error)) fprintf(stderr, "gen_positions: cannot start the engine: %s\n", error.c_str());
    if (!engine.Running()) {
      GamesFailed++;
      StopRequested = true;
      break;
    }
    if (PlayGame(&engine, game, &error)) {
      GamesDone++;
    } else {
      GamesFailed++;
      fprintf(stderr, "gen_positions: game %d dropped: %s\n", game, error.c_str());
      engine.Stop();
    }
  }
  engine.Stop();
}

std::string Clock(double seconds) {
  if (!(seconds >= 0) || seconds > 1e7) return "--:--:--";
  const int64_t s = static_cast<int64_t>(seconds + 0.5);
  char text[32];
  snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, s / 60 % 60, s % 60);
  return text;
}

void Progress(int64_t start_ms, bool final_line) {
  const double elapsed = static_cast<double>(NowMs() - start_ms) / 1000.0;
  const int done = GamesDone, failed = GamesFailed;
  const double rate = elapsed > 0 ? done / elapsed : 0;
  const int left_games = S.games - done - failed;
  const double left = rate > 0 ? left_games / rate : -1;
  printf("%sgames %d/%d (dropped %d, adjudicated %d), positions %" PRId64 ", plies %" PRId64
         ", %.2f games/s, %.0f positions/s, elapsed %s, left %s\n",
         final_line ? "done: " : "", done, S.games, failed, Adjudicated.load(), PositionsKept.load(),
         PliesPlayed.load(), rate, elapsed > 0 ? static_cast<double>(PositionsKept) / elapsed : 0.0,
         Clock(elapsed).c_str(), final_line ? Clock(0).c_str() : Clock(left).c_str());
  fflush(stdout);
}

void Usage() {
  printf(
      "usage: gen_positions --engine CMD --book FILE --out FILE [options]\n"
      "  --games N          games to play (1000)\n"
      "  --concurrency N    games at once, one engine process each (1)\n"
      "  --nodes N | --depth N   search limit per move (one is required)\n"
      "  --seed N           seed of the openings (1)\n"
      "  --book-plies N     most book moves per opening (16)\n"
      "  --random-plies N   random legal moves after the book line (4)\n"
      "  --skip-plies N     plies after the opening before positions are kept (8)\n"
      "  --max-plies N      a game this long is a draw (400)\n"
      "  --hash MB          the engines' hash size (8)\n"
      "  --win-score CP --win-plies N     win adjudication (1000, 6)\n"
      "  --draw-score CP --draw-plies N --draw-start PLY   draw adjudication (10, 12, 80)\n"
      "  --dir DIR          the engines' working directory (a fresh temporary one)\n"
      "  --done FILE        created when the run ends\n"
      "  --append           append to the output instead of replacing it\n"
      "  --openings-out FILE  write the distinct opening positions of the games as EPD and stop\n"
      "  --progress SEC     seconds between progress lines (10)\n");
}

bool ParseArgs(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    auto value = [&](const char *what) -> const char * {
      if (i + 1 >= argc) {
        fprintf(stderr, "gen_positions: %s needs a value\n", what);
        exit(2);
      }
      return argv[++i];
    };
    auto number = [&](const char *what) -> int64_t {
      const char *text = value(what);
      char *end = nullptr;
      const long long v = strtoll(text, &end, 10);
      if (end == text || *end != '\0' || v < 0) {
        fprintf(stderr, "gen_positions: %s wants a non-negative number, not \"%s\"\n", what, text);
        exit(2);
      }
      return v;
    };
    auto small = [&](const char *what) { return static_cast<int>(std::min<int64_t>(number(what), 1 << 30)); };
    if (a == "--engine") S.engine = value("--engine");
    else if (a == "--book") S.book = value("--book");
    else if (a == "--out") S.out = value("--out");
    else if (a == "--done") S.done = value("--done");
    else if (a == "--dir") S.dir = value("--dir");
    else if (a == "--openings-out") S.openings_out = value("--openings-out");
    else if (a == "--games") S.games = small("--games");
    else if (a == "--concurrency") S.concurrency = small("--concurrency");
    else if (a == "--nodes") S.nodes = number("--nodes");
    else if (a == "--depth") S.depth = small("--depth");
    else if (a == "--seed") S.seed = static_cast<uint64_t>(number("--seed"));
    else if (a == "--book-plies") S.book_plies = small("--book-plies");
    else if (a == "--random-plies") S.random_plies = small("--random-plies");
    else if (a == "--skip-plies") S.skip_plies = small("--skip-plies");
    else if (a == "--max-plies") S.max_plies = small("--max-plies");
    else if (a == "--hash") S.hash_mb = small("--hash");
    else if (a == "--win-score") S.win_score = small("--win-score");
    else if (a == "--win-plies") S.win_plies = small("--win-plies");
    else if (a == "--draw-score") S.draw_score = small("--draw-score");
    else if (a == "--draw-plies") S.draw_plies = small("--draw-plies");
    else if (a == "--draw-start") S.draw_start = small("--draw-start");
    else if (a == "--progress") S.progress = static_cast<double>(number("--progress"));
    else if (a == "--append") S.append = true;
    else if (a == "--help" || a == "-h") {
      Usage();
      exit(0);
    } else {
      fprintf(stderr, "gen_positions: unknown argument \"%s\" (--help lists them)\n", a.c_str());
      return false;
    }
  }
  if (!S.openings_out.empty()) return true;
  if (S.engine.empty() || S.out.empty()) {
    fprintf(stderr, "gen_positions: --engine and --out are required\n");
    return false;
  }
  if ((S.nodes > 0) == (S.depth > 0)) {
    fprintf(stderr, "gen_positions: give one of --nodes and --depth\n");
    return false;
  }
  if (S.concurrency < 1) S.concurrency = 1;
  if (S.win_plies < 1) S.win_plies = 1;
  if (S.draw_plies < 1) S.draw_plies = 1;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (!ParseArgs(argc, argv)) return 2;
  signal(SIGPIPE, SIG_IGN);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);

  BitBoardInit();
  HashKeyInit();
  ProgramOptionsInit(&Option);
  PSTInit();
  SearchInit(&SearchOptions);
  EvalInit();
  MagicInit();
  MaterialInit();
  PTableInit(&PTable);
  PTableSetSize(&PTable, 1024);
  ETableInit(&ETable);
  ETableSetSize(&ETable, 1 << 20);

  BookInit(&OpeningBook);
  if (!S.book.empty()) {
    if (access(S.book.c_str(), R_OK) != 0) {
      fprintf(stderr, "gen_positions: cannot read the book %s\n", S.book.c_str());
      return 1;
    }
    BookSetFile(&OpeningBook, S.book.c_str());
  } else {
    S.book_plies = 0;
  }

  if (!S.openings_out.empty()) {
    // The openings of games 0 ... games-1, each position once, in game order.
    FILE *f = fopen(S.openings_out.c_str(), "w");
    if (f == nullptr) {
      fprintf(stderr, "gen_positions: cannot write %s\n", S.openings_out.c_str());
      return 1;
    }
    std::set<std::string> seen;
    for (int game = 0; game < S.games; game++) {
      board_t board;
      MakeOpening(game, &board);
      char fen[FEN_SIZE];
      BoardToFen(&board, fen);
      if (seen.insert(fen).second) fprintf(f, "%s\n", fen);
    }
    fclose(f);
    printf("gen_positions: %zu openings from %d games written to %s\n", seen.size(), S.games,
           S.openings_out.c_str());
    return 0;
  }
  // The engines run in another directory: a relative program path is made absolute.
  if (S.engine.find('/') != std::string::npos && S.engine[0] != '/') {
    const size_t space = S.engine.find(' ');
    const std::string program = S.engine.substr(0, space);
    char *full = realpath(program.c_str(), nullptr);
    if (full != nullptr) {
      S.engine = std::string(full) + (space == std::string::npos ? "" : S.engine.substr(space));
      free(full);
    }
  }
  std::string scratch;
  if (S.dir.empty()) {
    char templ[] = "/tmp/gen_positions.XXXXXX";
    if (mkdtemp(templ) == nullptr) {
      fprintf(stderr, "gen_positions: cannot make a working directory for the engines\n");
      return 1;
    }
    S.dir = scratch = templ;
  }
  Out = fopen(S.out.c_str(), S.append ? "a" : "w");
  if (Out == nullptr) {
    fprintf(stderr, "gen_positions: cannot write %s: %s\n", S.out.c_str(), strerror(errno));
    return 1;
  }
  printf("gen_positions: %d games, %d at once, %s %" PRId64 " per move, seed %" PRIu64 ", book %s\n", S.games,
         S.concurrency, S.nodes > 0 ? "nodes" : "depth", S.nodes > 0 ? S.nodes : S.depth, S.seed,
         S.book.empty() ? "(none)" : S.book.c_str());
  fflush(stdout);

  const int64_t start = NowMs();
  std::vector<std::thread> workers;
  for (int i = 0; i < S.concurrency; i++) workers.emplace_back(Worker);
  std::atomic<bool> finished{false};
  std::thread reporter([&] {
    int64_t next = NowMs() + static_cast<int64_t>(S.progress * 1000);
    while (!finished) {
      usleep(100000);
      if (S.progress > 0 && NowMs() >= next && !finished) {
        Progress(start, false);
        next += static_cast<int64_t>(S.progress * 1000);
      }
    }
  });
  for (std::thread &t : workers) t.join();
  finished = true;
  reporter.join();
  fclose(Out);
  Progress(start, true);
  if (!scratch.empty()) {
    // The engines may have left a log or a settings file behind.
    const std::string command = "rm -rf '" + scratch + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "gen_positions: could not remove %s\n", scratch.c_str());
  }
  if (!S.done.empty()) {
    FILE *f = fopen(S.done.c_str(), "w");
    if (f) {
      fprintf(f, "games %d dropped %d positions %" PRId64 " seconds %.0f%s\n", GamesDone.load(), GamesFailed.load(),
              PositionsKept.load(), static_cast<double>(NowMs() - start) / 1000.0,
              StopRequested ? " (stopped early)" : "");
      fclose(f);
    }
  }
  return GamesFailed > 0 && GamesDone == 0 ? 1 : 0;
}
