#include "frontend/insearch.h"

#include <strings.h>

#include <cstring>

#include "frontend/cmd.h"
#include "frontend/interp.h"
#include "frontend/session.h"
#include "search/searchinput.h"
#include "search/smp.h"
#include "search/switches.h"
#include "base/input.h"
#include "frontend/optioncmd.h"

namespace {

constexpr InputAction Drop = InputAction::Drop;
constexpr InputAction Answer = InputAction::Answer;
constexpr InputAction Keep = InputAction::Keep;
constexpr InputAction End = InputAction::End;

// Answers that run a command of the interpreter with the line's words. The search hands
// an answer no session: it runs on the program's one.
template <void (*Command)(session_t &, const command_args_t &)>
AnswerThen Run(search_input_t *in) {
  Command(Session, CommandArgs(in->line));
  return AnswerThen::GoOn;
}

// The new value takes effect at once: the search takes a new snapshot of its settings.
// An option may also resize or clear the tables the helper threads use: they stop
// first, and the main thread finishes the search alone.
// Other weights would leave the searched positions' sums and the cached evaluations
// of the old ones mixed with the new: that change waits until the search is over.
bool NamesWeightsFile(const char *line) {
  const char *p = strchr(line, ' ');
  if (p == nullptr) return false;
  while (*p == ' ') p++;
  static constexpr char kName[] = "WeightsFile";
  const size_t n = sizeof kName - 1;
  return strncasecmp(p, kName, n) == 0 && (p[n] == '\0' || p[n] == ' ' || p[n] == '=');
}

AnswerThen SetOption(search_input_t *in) {
  if (NamesWeightsFile(in->line) && SearchInputKeep(in->line)) return AnswerThen::GoOn;
  SmpStop(in->searchstats);
  OptionApplyLine(in->line);
  SearchInit(&SearchOptions);
  return AnswerThen::GoOn;
}

}  // namespace

// "ping" during the engine's own move is answered after the move, as the GUI
// expects the pong to follow everything sent before it; while pondering or
// analysing nothing is pending, so it is answered at once.
const search_input_row_t XboardInSearch[] = {
    // word      own     endless  answer                cancels the move
    {".",        Answer, Answer,  SearchAnswerStat01,   false},
    {"+",        Answer, Answer,  SearchAnswerLine,     false},
    {"ping",     Keep,   Answer,  Run<cmd_ping>,        false},
    {"?",        End,    End,     nullptr,              false},
    {"stop",     End,    End,     nullptr,              false},
    {"force",    End,    End,     nullptr,              true},
    {"result",   End,    End,     nullptr,              true},
    {"new",      End,    End,     nullptr,              true},
    {"quit",     End,    End,     nullptr,              true},
    {"post",     Answer, End,     Run<cmd_post>,        false},
    {"nopost",   Answer, End,     Run<cmd_nopost>,      false},
    {"easy",     Answer, End,     Run<cmd_easy>,        false},
    {"hard",     Answer, End,     Run<cmd_hard>,        false},
    {"isready",  Answer, End,     Run<cmd_isready>,     false},
    {"option",   Answer, End,     SetOption,            false},
    // The analysis restarts without (or with) the move: the command loop runs the line.
    {"exclude",  Drop,   End,     nullptr,              false},
    {"include",  Drop,   End,     nullptr,              false},
    // Anything else: dropped during a timed search, ends an endless one.
    {nullptr,    Drop,   End,     nullptr,              false},
};

const search_input_row_t UciInSearch[] = {
    // word        own     endless  answer                  cancels the move
    {"stop",       End,    End,     nullptr,                false},
    {"quit",       End,    End,     nullptr,                false},
    {"ponderhit",  Answer, Answer,  SearchAnswerPonderHit,  false},
    {"isready",    Answer, Answer,  Run<cmd_isready>,       false},
    {nullptr,      Drop,   Drop,    nullptr,                false},
};

void InSearchBind(void) {
  SearchInputBind(1, XboardInSearch);
  SearchInputBind(0, UciInSearch);
}

void RunKeptLines(session_t &session) {
  char line[SEARCH_KEPT_LINE_MAX + 1];
  while (SearchInputTakeKept(line, sizeof line)) parse_line(session, line);
}
