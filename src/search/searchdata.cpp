/*
 * Prepares a search thread's record and copies one ply's entries out and back, so that a nested
 * search at that ply can overwrite them.
 */
#include "search/searchdata.h"

#include <cstring>

#include "eval/etable.h"
#include "eval/ptable.h"
#include "search/history.h"
#include "search/ttable.h"

// Zero until the options are declared: their hooks write the declared defaults.
search_options_t SearchOptions{};

// The margins have their fixed values before the first snapshot.
search_t search = [] {
  search_t s{};
  s.LazyEvalMargin1 = LAZY_EVAL_MARGIN1;
  s.LazyEvalMargin2 = LAZY_EVAL_MARGIN2;
  return s;
}();

void SearchDataInitSafe(searchdata_t *searchdata, history_t *history) {
  // Has to come first, as it would wipe the pointers set below. It also leaves helper, shared and
  // clock_params null, and the lazy margins zero until SearchDataResetMargins runs.
  memset(searchdata, 0, sizeof *searchdata);
  searchdata->history = history;
  searchdata->ttable = &TTable;
  searchdata->etable = &ETable;
  searchdata->ptable = &PTable;
  HistoryInit(history);
}

void SearchDataInit(searchdata_t *searchdata) { SearchDataInitSafe(searchdata, &History); }

// The killers are not saved, so changes a nested search makes to them outlast the restore.
void SearchDataSave(const searchdata_t *searchdata, int ply, searchdatasave_t *save) {
  save->Hashmv = searchdata->Hashmv[ply];
  save->reduction = searchdata->reduction[ply];
  save->nodetype = searchdata->nodetype[ply];
  save->singular = searchdata->singular[ply];
}

void SearchDataRestore(searchdata_t *searchdata, int ply, const searchdatasave_t *save) {
  searchdata->Hashmv[ply] = save->Hashmv;
  // The casts lose nothing when save was filled by SearchDataSave, which widened these values from
  // uint8_t.
  searchdata->reduction[ply] = static_cast<uint8_t>(save->reduction);
  searchdata->nodetype[ply] = static_cast<uint8_t>(save->nodetype);
  searchdata->singular[ply] = static_cast<uint8_t>(save->singular);
}
