#include "frontend/annotate.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "board/position.h"
#include "frontend/session.h"
#include "record/curve.h"
#include "record/game.h"
#include "record/pgn.h"
#include "search/iterate.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "base/fileio.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"
#include "base/timer.h"
#include "base/util.h"
#include "tablebase/gtb.h"

namespace {

// What the analysis found for one position of a game.
struct Analysis {
  bool done = false;
  bool terminal = false;    // mate, stalemate or a draw the game ended with: not searched
  int side = 0;             // side to move
  int score = 0;            // side to move's view
  int depth = 0;
  int best = 0;             // the engine's move
  game_note_line_t line{};  // the engine's line, starting with best
};

struct game_deleter_t {
  void operator()(game_t *game) const {
    GameFree(game);
    delete game;
  }
};
using game_ptr_t = std::unique_ptr<game_t, game_deleter_t>;

struct read_game_t {
  game_ptr_t game;
  bool broken;
  std::string why;  // what made a broken game unreadable
};

game_ptr_t NewGame() {
  game_ptr_t game(new game_t);
  GameInit(game.get());
  return game;
}

// Why a game could not be read, with the move where the reading stopped:
// "illegal move 2. Ke3", "Illegal character ~ in input stream at move 3".
std::string BrokenText(const game_t *game, const pgn_game_info_t &info) {
  if (info.bad_fen) return Printable(info.error);
  const int ply = game->InitialGameCnt + GameLength(game);
  char number[32];
  snprintf(number, sizeof number, ply % 2 == 0 ? "%d. " : "%d... ", ply / 2 + 1);
  if (!info.move.empty() && info.error.rfind("Illegal move", 0) == 0)
    return std::string("illegal move ") + number + Printable(info.move);
  std::string why = info.error.empty() ? std::string("unreadable text") : Printable(info.error);
  if (!info.move.empty()) return why + " (move " + number + Printable(info.move) + ")";
  number[strlen(number) - 1] = '\0';
  return why + " at move " + number;
}

// Reads every game of the file; false when it cannot be opened. The reader
// is quiet: each broken game is reported once, by the run, in its turn.
bool ReadGames(protocol_t *protocol, const char *file, std::vector<read_game_t> *games) {
  pgn_iter_t iter;
  PGNIterInit(&iter);
  if (!PGNIterStart(&iter, file)) return false;
  PGNIterSetQuiet(&iter, true);
  const int flags = (ProtocolFlag(protocol, MANUAL) ? MANUAL : 0) | (ProtocolFlag(protocol, THINK) ? THINK : 0);
  bool after_broken = false;
  for (;;) {
    game_ptr_t game = NewGame();
    pgn_game_info_t info{};
    if (!PGNIterNext(&iter, game.get(), &info)) break;
    // The reader goes on right after bad text: what follows up to the next
    // tag section is the rest of the broken game, not a game of its own.
    if (after_broken && !info.tags) continue;
    after_broken = info.status == PGN_GAME_BROKEN;
    // Comments with neither tags nor moves are no game.
    if (!after_broken && !info.tags && GameLength(game.get()) == 0) continue;
    // A game whose set-up cannot be played is no game from its start position either.
    const bool broken = after_broken || info.bad_fen;
    std::string why = broken ? BrokenText(game.get(), info) : std::string();
    // Binary data was reported by the reader, with its offset; the game ends there.
    if (after_broken && info.error.empty() && PGNIterRefused(&iter)) why = "no PGN text (binary data)";
    games->push_back({std::move(game), broken, std::move(why)});
  }
  PGNIterClose(&iter);
  // The reader readies a loaded game for play (force mode off, no move due);
  // these games are only looked at, and the user's game goes on as it was.
  for (const int flag : {MANUAL, THINK}) {
    if (flags & flag)
      ProtocolSetFlag(protocol, flag);
    else
      ProtocolClearFlag(protocol, flag);
  }
  return true;
}

// A score from White's view as "+0.35", "-1.20", "0.00", or a mate as "#3"
// (White mates in three moves) and "#-2" (Black mates in two).
std::string ScoreText(int score) {
  char text[32];
  if (score > MATE_BOUND)
    snprintf(text, sizeof text, "#%d", (MATE - score + 1) / 2);
  else if (score < -MATE_BOUND)
    snprintf(text, sizeof text, "#-%d", (MATE + score + 1) / 2);
  else if (score == 0)
    snprintf(text, sizeof text, "0.00");
  else
    snprintf(text, sizeof text, "%+.2f", score / 100.0);
  return text;
}

// Searches one position for the given time with the engine's usual search:
// its hash table and threads, no book. A position the tablebases know gets
// their exact score.
void Analyse(protocol_t *protocol, const board_t *position, bool last, double seconds, Analysis *a) {
  board_t board = *position;
  a->side = board.side;
  a->done = true;
  const int state = BoardState(&board);
  if (state == STATE_WHITE_MATES || state == STATE_BLACK_MATES) {
    a->terminal = true;
    a->score = -MATE;
    return;
  }
  // A game may go on past a repetition or the fifty-move mark that nobody claimed.
  if (state == STATE_STALEMATE || (last && state != STATE_PLAYING)) {
    a->terminal = true;
    return;
  }
  searchparams_t params;
  SearchParamsCreate(&params, protocol);
  params.SearchDepth = 0;
  params.ST = static_cast<float>(seconds);
  params.TCinc = 0;
  params.movestogo = 0;
  params.timelimit = 0;
  params.infinite = params.ponder = params.pondering = 0;
  params.post = 0;
  params.nodes = 0;
  // Input waits until the position is done: the run stops between positions.
  params.listen = 0;
  MoveListInit(&params.movelist);
  searchstats_t stats;
  SearchStatsInit(&stats);
  Iterate(&board, &params, &stats);
  a->score = stats.RootPVScore;
  a->depth = stats.RootPVDepth;
  // Once a mate is found, deeper iterations only confirm it: the depth shown
  // is the one that found it.
  if (stats.RootMateDepth > 0 && stats.RootMateScore == stats.RootPVScore) a->depth = stats.RootMateDepth;
  a->best = stats.RootPV;
  a->line.count = 0;
  for (int k = 0; k < stats.RootPVSeq.gencnt && k < GAME_NOTE_LINE_MAX; k++)
    a->line.moves[a->line.count++] = stats.RootPVSeq.moves[k];
  if (a->line.count == 0 && a->best != 0) a->line.moves[a->line.count++] = a->best;
  if (GTBInUse(&GTB)) {
    int flags = 0;
    const int score = GTBScore(&GTB, position, GTB_MODE_DTM, &flags);
    if (flags == GTB_FOUND) a->score = score;
  }
}

bool SameMove(int a, int b) { return a != 0 && (a & MOVEMASK) == (b & MOVEMASK); }

// The move at ply as a label: "12. Nf3" or "12... Nf6".
std::string MoveLabel(const board_t *before, int ply, int move) {
  char san[SAN_SIZE];
  MoveToSAN(before, move, san);
  char text[64];
  snprintf(text, sizeof text, ply % 2 == 0 ? "%d. %s" : "%d... %s", ply / 2 + 1, san);
  return text;
}

// Replaces any Annotator tag of the game by ours.
void SetAnnotator(const protocol_t *protocol, game_t *game) {
  std::string tags;
  for (const char *line = game->othertags; line && *line;) {
    const char *end = strchr(line, '\n');
    const size_t n = end ? static_cast<size_t>(end - line + 1) : strlen(line);
    const bool annotator = strncasecmp(line, "[Annotator", 10) == 0 && (line[10] == ' ' || line[10] == '"');
    if (!annotator) tags.append(line, n);
    line += n;
  }
  tags += "[Annotator \"";
  tags += protocol->progname;
  tags += "\"]\n";
  my_string_set(&game->othertags, tags.c_str());
}

const char *ResultText(int result) {
  const char *token = GameResultToken(result);
  return token ? token : "*";
}

// Writes text to path through a temporary file that replaces it only when complete.
bool WriteFile(const char *path, const std::string &text) {
  file_failure_t failure{};
  const bool ok = FileWriteReplacing(
      path, [&](FILE *f) { return fwrite(text.data(), 1, text.size(), f) == text.size(); }, &failure);
  if (!ok) FileReportWriteError(path, failure);
  return ok;
}

// Counts and the clock of the whole run, for the status lines.
struct progress_t {
  int games = 0;     // games to annotate
  long positions = 0;  // positions to search over all games
  long done = 0;       // positions searched so far
  timer__t timer;
  size_t shown = 0;  // length of the status line on the screen
};

void ClearStatus(progress_t &progress) {
  if (progress.shown == 0) return;
  Output("\r%*s\r", static_cast<int>(progress.shown), "");
  progress.shown = 0;
}

void ShowStatus(const protocol_t *protocol, progress_t &progress, int game, int position, int positions) {
  if (!protocol->console) return;
  const double elapsed = TimerElapsed(&progress.timer);
  const long left = progress.positions - progress.done;
  const double eta = progress.done > 0 ? elapsed / static_cast<double>(progress.done) * static_cast<double>(left) : 0;
  char line[160];
  const int n = snprintf(line, sizeof line, "Game %d of %d, position %d of %d, about %.0f s left", game,
                         progress.games, position, positions, eta);
  const size_t len = n > 0 ? static_cast<size_t>(n) : 0;
  // Blanks cover the rest of a longer line shown before.
  Output("\r%s%*s", line, progress.shown > len ? static_cast<int>(progress.shown - len) : 0, "");
  progress.shown = len;
}

// A line typed during the run ends it after the current position. The end of
// input does not: an annotation is a batch job, which a script starts and
// then closes its input; it finishes, and the "quit" that stands for the end
// of input is carried out afterwards.
bool Interrupted(const protocol_t *protocol) {
  if (InputEnded()) return false;
  return ProtocolFlag(protocol, QUIT) || InputLook() != nullptr;
}

// Removes the curves an earlier run left beside out for games this run did not
// draw (it had more games, or a game is now skipped or cut short), so that
// every OUT-N.svg belongs to the OUT.pgn beside it. Returns how many were
// removed; *kept names those that could not be.
int RemoveStaleCurves(const std::string &out, const std::set<int> &drawn, std::string *kept) {
  const std::string sample = AnnotateCurveName(out.c_str(), 1);
  const size_t slash = sample.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : sample.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? sample : sample.substr(slash + 1);
  const std::string prefix = file.substr(0, file.size() - strlen("1.svg"));
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  int removed = 0;
  while (const dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - 4, 4, ".svg") != 0) continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (drawn.count(std::stoi(digits))) continue;
    const std::string path = slash == std::string::npos ? name : dir + name;
    if (unlink(path.c_str()) == 0) {
      removed++;
    } else {
      if (!kept->empty()) *kept += ", ";
      *kept += Printable(path);
    }
  }
  closedir(d);
  return removed;
}

// Marks, notes and the curve of one game from the analysis of its positions.
struct annotated_result_t {
  std::vector<game_note_t> notes;
  std::vector<curve_point_t> curve;
  int marks[3] = {0, 0, 0};
};

annotated_result_t Evaluate(const game_t *game, const std::vector<Analysis> &analysis) {
  annotated_result_t r;
  const int n = GameLength(game);
  r.notes.assign(static_cast<size_t>(n), game_note_t{});
  board_t board;
  BoardFromGame(&board, game, -1);
  for (int i = 0; i < n; i++) {
    const int ply = game->InitialGameCnt + i;
    const int move = game->boards[i].move;
    const board_t before = board;
    MoveMake(&board, move);
    const Analysis &now = analysis[static_cast<size_t>(i)];
    const Analysis &next = analysis[static_cast<size_t>(i) + 1];
    if (!now.done || !next.done) continue;
    game_note_t &note = r.notes[static_cast<size_t>(i)];
    const int white = next.side == 0 ? next.score : -next.score;
    if (!next.terminal) snprintf(note.text, sizeof note.text, "%s/%d", ScoreText(white).c_str(), next.depth);

    const int best = now.score;
    const int played = SameMove(now.best, move) ? best : -next.score;
    const int nag = now.terminal ? 0 : AnnotateMark(best, played);
    note.nag = nag;
    if (nag != 0) {
      r.marks[nag == 6 ? ANNOTATE_MARK_DUBIOUS : nag == 2 ? ANNOTATE_MARK_MISTAKE : ANNOTATE_MARK_BLUNDER]++;
      note.lines[0] = now.line;
      // A blunder also shows how it is punished, unless the game went on that way.
      const bool followed = i + 1 < n && SameMove(next.best, game->boards[i + 1].move);
      if (nag == 4 && next.line.count > 0 && !followed) {
        game_note_line_t &refutation = note.lines[1];
        refutation.moves[0] = move;
        refutation.count = 1;
        for (int k = 0; k < next.line.count && refutation.count < GAME_NOTE_LINE_MAX; k++)
          refutation.moves[refutation.count++] = next.line.moves[k];
      }
    }
    r.curve.push_back({ply, CurveClamp(white, MATE_BOUND), nag, MoveLabel(&before, ply, move)});
  }
  return r;
}

bool SameFile(const char *a, const char *b) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int AnnotateMark(int best, int played) {
  // A win that stays a win, or a loss that stays a loss, is not worth a mark.
  if (best >= ANNOTATE_DECIDED && played >= ANNOTATE_DECIDED) return 0;
  if (best <= -ANNOTATE_DECIDED && played <= -ANNOTATE_DECIDED) return 0;
  const int loss = best - played;
  if (loss >= ANNOTATE_BLUNDER) return 4;
  if (loss >= ANNOTATE_MISTAKE) return 2;
  if (loss >= ANNOTATE_DUBIOUS) return 6;
  return 0;
}

std::string AnnotateCurveName(const char *out, int index) {
  std::string base = out ? out : "";
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".pgn") == 0) base.resize(base.size() - 4);
  return base + "-" + std::to_string(index) + ".svg";
}

bool Annotate(session_t &session, const char *in, const char *out, double seconds, annotate_summary_t *summary) {
  protocol_t *protocol = session.protocol;
  annotate_summary_t totals{};
  // The names may live in the input mailbox, which the next line overwrites.
  const std::string in_name = in ? in : "", out_name = out ? out : "";
  if (summary) *summary = totals;
  // The run takes a while: let the reader go on, so that any line can end it.
  if (input_status.load() == 1) InputWakeup();
  struct stat st;
  if (in_name.empty() || stat(in_name.c_str(), &st) != 0) {
    Output("Error opening file %s\n", Printable(in_name).c_str());
    return false;
  }
  // A directory reads as no games at all, and a pipe or device may never end.
  if (!S_ISREG(st.st_mode)) {
    Output("Error: %s is not a regular file\n", Printable(in_name).c_str());
    return false;
  }
  if (SameFile(in_name.c_str(), out_name.c_str())) {
    Output("Error: %s is the input file\n", Printable(out_name).c_str());
    return false;
  }
  std::vector<read_game_t> games;
  if (!ReadGames(protocol, in_name.c_str(), &games)) {
    Output("Error opening file %s\n", Printable(in_name).c_str());
    return false;
  }
  const int count = static_cast<int>(games.size());
  int readable = 0;
  for (const read_game_t &g : games)
    if (!g.broken) readable++;
  if (readable == 0) {
    for (int k = 0; k < count; k++)
      Output("Game %d of %d skipped: %s\n", k + 1, count, games[static_cast<size_t>(k)].why.c_str());
    Output("No game to annotate in %s: %s is left as it was\n", Printable(in_name).c_str(),
           Printable(out_name).c_str());
    return false;
  }
  // An output that cannot be written fails at once, not after every game has
  // been searched; the check leaves nothing beside it. The output is written at
  // the end, through a file that replaces it only when complete.
  file_failure_t failure{};
  if (!FileCanCreate(out_name.c_str(), &failure)) {
    FileReportWriteError(out_name.c_str(), failure);
    return false;
  }

  progress_t progress;
  TimerStart(&progress.timer);
  progress.games = count;
  for (const read_game_t &g : games)
    if (!g.broken) progress.positions += GameLength(g.game.get()) + 1;

  std::string text;
  std::set<int> drawn;
  int index = 0, full = 0;
  bool partial = false;
  for (read_game_t &g : games) {
    index++;
    game_t *game = g.game.get();
    if (g.broken) {
      ClearStatus(progress);
      Output("Game %d of %d skipped: %s\n", index, progress.games, g.why.c_str());
      totals.skipped++;
      continue;
    }
    const int n = GameLength(game);
    std::vector<Analysis> analysis(static_cast<size_t>(n) + 1);
    // From the last position back to the first: the hash table then carries
    // what the end of the game showed into the positions before it.
    int i = n;
    for (; i >= 0 && !totals.interrupted; i--) {
      board_t board;
      BoardFromGame(&board, game, game->InitialGameCnt + i);
      Analyse(protocol, &board, i == n, seconds, &analysis[static_cast<size_t>(i)]);
      totals.positions++;
      progress.done++;
      ShowStatus(protocol, progress, index, n + 1 - i, n + 1);
      if (Interrupted(protocol)) totals.interrupted = true;
    }
    if (i < 0)
      full++;
    else
      partial = true;
    annotated_result_t result = Evaluate(game, analysis);
    SetAnnotator(protocol, game);
    // A game read without a date or players must not be given today's date or
    // the names of the engine's own game.
    if (game->date == nullptr) my_string_set(&game->date, "????.??.??");
    if (game->white_name == nullptr) my_string_set(&game->white_name, "?");
    if (game->black_name == nullptr) my_string_set(&game->black_name, "?");
    char *pgn = GameToString(game, result.notes.data());
    text += pgn;
    free(pgn);
    totals.games++;
    for (int k = 0; k < 3; k++) totals.marks[k] += result.marks[k];
    // A game cut short keeps no curve: it would show a game half analysed.
    if (i < 0) {
      const std::string svg =
          CurveToSvg(game->white_name, game->black_name, ResultText(game->result), result.curve);
      if (WriteFile(AnnotateCurveName(out_name.c_str(), index).c_str(), svg)) drawn.insert(index);
    }
    if (!protocol->console)
      Output("Game %d of %d: %s - %s %s, %d moves, %d $6, %d $2, %d $4\n", index, progress.games,
             Printable(game->white_name ? game->white_name : "?").c_str(),
             Printable(game->black_name ? game->black_name : "?").c_str(),
             ResultText(game->result), (n + 1) / 2, result.marks[ANNOTATE_MARK_DUBIOUS],
             result.marks[ANNOTATE_MARK_MISTAKE], result.marks[ANNOTATE_MARK_BLUNDER]);
    if (totals.interrupted) break;
  }
  totals.written = WriteFile(out_name.c_str(), text);
  totals.full = full;
  totals.seconds = TimerElapsed(&progress.timer);
  ClearStatus(progress);
  if (totals.written) {
    std::string kept;
    const int removed = RemoveStaleCurves(out_name, drawn, &kept);
    if (removed > 0) Output("Removed %d curves of an earlier run\n", removed);
    if (!kept.empty()) Output("Curves of an earlier run remain: %s\n", kept.c_str());
  }
  if (totals.interrupted)
    Output("Annotation stopped by input: %d of %d games annotated in full%s\n", full, progress.games,
           partial ? ", the last one written in part" : "");
  Output("Annotated %d games (%d skipped) in %.1f s: %d positions, %d $6, %d $2, %d $4\n", totals.games,
         totals.skipped, totals.seconds, totals.positions, totals.marks[ANNOTATE_MARK_DUBIOUS],
         totals.marks[ANNOTATE_MARK_MISTAKE], totals.marks[ANNOTATE_MARK_BLUNDER]);
  if (summary) *summary = totals;
  return totals.written;
}
