#include "search/searchinput.h"

#include <cinttypes>
#include <cstring>

#include "board/moveseq.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/helperlink.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"

namespace {

// What an unbound dialect does: a timed search carries on, an endless one
// ends (its command loop then sees the line).
constexpr search_input_row_t UNBOUND[] = {{nullptr, input_action_t::DROP, input_action_t::END, nullptr, false}};

const search_input_row_t *tables[2] = {UNBOUND, UNBOUND};

// Kept lines: a small ring, filled by the search, emptied by the command loop.
// Fixed storage, since it is filled from inside the search.
constexpr int KEPT_SLOTS = 8;
char kept[KEPT_SLOTS][SEARCH_KEPT_LINE_MAX + 1];
int kept_first = 0;
int kept_count = 0;

const search_input_row_t *Table(int protocol) { return tables[protocol == 0 ? 0 : 1]; }

input_action_t ActionOf(const search_input_row_t *row, const searchparams_t *searchparams) {
  if (searchparams->infinite) return row->endless;
  // No move of a suite follows: what waits for the move would wait for the whole suite.
  if (searchparams->suite && row->own == input_action_t::KEEP) return input_action_t::END;
  return row->own;
}

}  // namespace

void SearchInputBind(int protocol, const search_input_row_t *rows) {
  tables[protocol == 0 ? 0 : 1] = rows ? rows : UNBOUND;
}

const search_input_row_t *SearchInputRow(int protocol, const char *line) {
  const search_input_row_t *row = Table(protocol);
  while (row->word && !tokeneq(line, row->word)) row++;
  return row;
}

bool SearchInputCancelsMove(int protocol, const char *line) {
  return line != nullptr && SearchInputRow(protocol, line)->cancels_move;
}

input_outcome_t SearchInputTake(search_input_t *in) {
  const search_input_row_t *row = SearchInputRow(in->searchparams->protocol, in->line);
  answer_then_t then = answer_then_t::GO_ON;
  switch (ActionOf(row, in->searchparams)) {
    case input_action_t::END:
      return input_outcome_t::END;
    case input_action_t::KEEP:
      // No room to keep it: the line ends the search and waits where it is.
      if (!SearchInputKeep(in->line)) return input_outcome_t::END;
      break;
    case input_action_t::ANSWER:
      if (row->answer) then = row->answer(in);
      break;
    case input_action_t::DROP:
      break;
  }
  InputWakeup();
  switch (then) {
    case answer_then_t::CHECK_CLOCK:
      return input_outcome_t::CHECK_CLOCK;
    case answer_then_t::END_SEARCH:
      return input_outcome_t::END;
    default:
      return input_outcome_t::GO_ON;
  }
}

bool SearchInputAnswerBetween(search_input_t *in) {
  const search_input_row_t *row = SearchInputRow(in->searchparams->protocol, in->line);
  if (row->own != input_action_t::KEEP || row->answer == nullptr) return false;
  row->answer(in);
  InputWakeup();
  return true;
}

bool SearchInputKeep(const char *line) {
  size_t length = strlen(line);
  if (kept_count == KEPT_SLOTS || length > SEARCH_KEPT_LINE_MAX) return false;
  char *slot = kept[(kept_first + kept_count) % KEPT_SLOTS];
  memcpy(slot, line, length + 1);
  kept_count++;
  Log("Kept for later: %s\n", line);
  return true;
}

bool SearchInputTakeKept(char *out, size_t size) {
  if (kept_count == 0 || size == 0) return false;
  const char *slot = kept[kept_first];
  size_t length = strnlen(slot, size - 1);
  memcpy(out, slot, length);
  out[length] = '\0';
  kept_first = (kept_first + 1) % KEPT_SLOTS;
  kept_count--;
  return true;
}

answer_then_t SearchAnswerStat01(search_input_t *in) {
  const searchdata_t *searchdata = in->searchdata;
  const searchstats_t *searchstats = in->searchstats;
  uint64_t nodes = searchstats->NodeCnt + searchstats->QuiesCnt + SmpHelperNodes();
  Output("stat01: %d %" PRIu64 " %d %d %d %s\n", static_cast<int>(100.0 * TimerElapsed(&searchdata->timer)),
         nodes, searchdata->RootDepth, searchdata->RootMovesRemaining, searchdata->RootMoves,
         searchdata->RootMoveCurrent);
  return answer_then_t::GO_ON;
}

answer_then_t SearchAnswerLine(search_input_t *in) {
  searchdata_t *searchdata = in->searchdata;
  MoveSeqShow(searchdata->RootBoard, in->finished ? &in->searchstats->RootPVSeq : &searchdata->moveseq);
  return answer_then_t::GO_ON;
}

answer_then_t SearchAnswerPonderHit(search_input_t *in) {
  // A search that is over has its move: the GUI may have it now.
  if (in->finished) return answer_then_t::END_SEARCH;
  searchparams_t *searchparams = in->searchparams;
  searchstats_t *searchstats = in->searchstats;
  searchparams->infinite = 0;
  searchparams->ponder = 0;
  IterateSetTime(in->searchdata->RootBoard, searchparams, in->searchdata, searchstats);
  searchstats->ElapsedTime = static_cast<float>(TimerElapsed(&in->searchdata->timer));
  // The time spent pondering does not count against the hard limit.
  searchparams->maxtime += searchstats->ElapsedTime;
  Log("Increasing maxtime to %f\n", static_cast<double>(searchparams->maxtime));
  return answer_then_t::CHECK_CLOCK;
}

void SearchCheckInput(searchparams_t *searchparams, searchdata_t *searchdata, searchstats_t *searchstats) {
  // "quit" is flagged by the reader the moment it arrives.
  if (ProtocolFlag(&Protocol, QUIT)) SearchAbandon(searchdata);
  char *line = InputLook();
  if (line == nullptr) return;
  InputTrim(line);
  search_input_t in{searchparams, searchdata, searchstats, line, false};
  switch (SearchInputTake(&in)) {
    case input_outcome_t::END:
      SearchAbandon(searchdata);
    case input_outcome_t::CHECK_CLOCK:
      SearchCheckTime(searchparams, searchdata, searchstats);
      return;
    case input_outcome_t::GO_ON:
      return;
  }
}
