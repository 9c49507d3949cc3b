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

constexpr input_action_t DROP = input_action_t::DROP;
constexpr input_action_t ANSWER = input_action_t::ANSWER;
constexpr input_action_t KEEP = input_action_t::KEEP;
constexpr input_action_t END = input_action_t::END;

// Answers that run a command of the interpreter with the line's words. The search hands
// an answer no session: it runs on the program's one.
template <void (*Command)(session_t &, const command_args_t &)>
answer_then_t Run(search_input_t *in) {
  Command(Session, CommandArgs(in->line));
  return answer_then_t::GO_ON;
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
  static constexpr char NAME[] = "WeightsFile";
  const size_t n = sizeof NAME - 1;
  return strncasecmp(p, NAME, n) == 0 && (p[n] == '\0' || p[n] == ' ' || p[n] == '=');
}

answer_then_t SetOption(search_input_t *in) {
  if (NamesWeightsFile(in->line) && SearchInputKeep(in->line)) return answer_then_t::GO_ON;
  SmpStop(in->searchstats);
  OptionApplyLine(in->line);
  SearchInit(&SearchOptions);
  return answer_then_t::GO_ON;
}

}  // namespace

// "ping" during the engine's own move is answered after the move, as the GUI
// expects the pong to follow everything sent before it; while pondering or
// analysing nothing is pending, so it is answered at once.
const search_input_row_t XBOARD_IN_SEARCH[] = {
    // word      own     endless  answer                cancels the move
    {".",        ANSWER, ANSWER,  SearchAnswerStat01,   false},
    {"+",        ANSWER, ANSWER,  SearchAnswerLine,     false},
    {"ping",     KEEP,   ANSWER,  Run<cmd_ping>,        false},
    {"?",        END,    END,     nullptr,              false},
    {"stop",     END,    END,     nullptr,              false},
    {"force",    END,    END,     nullptr,              true},
    {"result",   END,    END,     nullptr,              true},
    {"new",      END,    END,     nullptr,              true},
    {"quit",     END,    END,     nullptr,              true},
    {"post",     ANSWER, END,     Run<cmd_post>,        false},
    {"nopost",   ANSWER, END,     Run<cmd_nopost>,      false},
    {"easy",     ANSWER, END,     Run<cmd_easy>,        false},
    {"hard",     ANSWER, END,     Run<cmd_hard>,        false},
    {"isready",  ANSWER, END,     Run<cmd_isready>,     false},
    {"option",   ANSWER, END,     SetOption,            false},
    // The analysis restarts without (or with) the move: the command loop runs the line.
    {"exclude",  DROP,   END,     nullptr,              false},
    {"include",  DROP,   END,     nullptr,              false},
    // Anything else: dropped during a timed search, ends an endless one.
    {nullptr,    DROP,   END,     nullptr,              false},
};

const search_input_row_t UCI_IN_SEARCH[] = {
    // word        own     endless  answer                  cancels the move
    {"stop",       END,    END,     nullptr,                false},
    {"quit",       END,    END,     nullptr,                false},
    {"ponderhit",  ANSWER, ANSWER,  SearchAnswerPonderHit,  false},
    {"isready",    ANSWER, ANSWER,  Run<cmd_isready>,       false},
    {nullptr,      DROP,   DROP,    nullptr,                false},
};

void InSearchBind(void) {
  SearchInputBind(1, XBOARD_IN_SEARCH);
  SearchInputBind(0, UCI_IN_SEARCH);
}

void RunKeptLines(session_t &session) {
  char line[SEARCH_KEPT_LINE_MAX + 1];
  while (SearchInputTakeKept(line, sizeof line)) ParseLine(session, line);
}
