/*
 * Keeps the books of a search: a record is zeroed before counting starts, the counts of other
 * threads are summed into it, and the totals are printed as text. Each helper thread counts into
 * its own record, so the counters need no atomics; SmpStop merges a helper's record only after
 * that helper has finished. The functions hold no state of their own and work on the record the
 * caller passes.
 */
#include "search/searchstats.h"

#include <cinttypes>
#include <cstring>

#include "base/log.h"

namespace {

// Rounds down, so 999 prints as 0 and 1999 as 1.
uint64_t K(uint64_t count) { return count / 1000; }

}  // namespace

// Must run before any result field is set: RunSearch stores RootPV and RootPVScore after this
// call, which would otherwise wipe them.
void SearchStatsInit(searchstats_t *searchstats) { memset(searchstats, 0, sizeof *searchstats); }

// The sum is written out field by field, so a new counter needs its own line here or the helpers'
// share of it is lost. ElapsedTime is left alone because the threads run side by side: their times
// must not add up.
void SearchStatsAdd(searchstats_t *s, const searchstats_t *o) {
  s->NodeCnt += o->NodeCnt;
  s->QuiesCnt += o->QuiesCnt;
  s->EvalCnt += o->EvalCnt;
  s->EvalMatCnt += o->EvalMatCnt;
  s->EvalLazyCnt += o->EvalLazyCnt;
  s->EvalFullCnt += o->EvalFullCnt;
  s->OneRepCnt += o->OneRepCnt;
  s->ChkExtCnt += o->ChkExtCnt;
  s->RcpExtCnt += o->RcpExtCnt;
  s->PawnExtCnt += o->PawnExtCnt;
  s->PawnConvExtCnt += o->PawnConvExtCnt;
  s->HorzExtCnt += o->HorzExtCnt;
  s->ThrtExtCnt += o->ThrtExtCnt;
  s->KingExtCnt += o->KingExtCnt;
  s->NullCutCnt += o->NullCutCnt;
  s->NullFailLowCnt += o->NullFailLowCnt;
  s->NullThreatExtension += o->NullThreatExtension;
  s->TransThreatCnt += o->TransThreatCnt;
  s->FutlCutCnt += o->FutlCutCnt;
  s->LMPCnt += o->LMPCnt;
  s->SEEPruneCnt += o->SEEPruneCnt;
  s->BetaCutCnt += o->BetaCutCnt;
  s->BetaCutMoveCnt += o->BetaCutMoveCnt;
  s->LMRRedCnt += o->LMRRedCnt;
  s->LMRFailHighCnt += o->LMRFailHighCnt;
  s->RazrCutCnt += o->RazrCutCnt;
  s->GenCnt += o->GenCnt;
  s->SearchInconsistencyCnt += o->SearchInconsistencyCnt;
  s->PVSFailCnt += o->PVSFailCnt;
  s->DangerousNodeCnt += o->DangerousNodeCnt;
  s->SESearchCnt += o->SESearchCnt;
  s->SEExtCnt += o->SEExtCnt;
  s->IIDCnt += o->IIDCnt;
}

void SearchStatsShow(const searchstats_t *s) {
  // Summed before rounding: 1600 and 1700 nodes show as n=1k, q=1k, t=3k.
  uint64_t total = s->NodeCnt + s->QuiesCnt;
  double seconds = s->ElapsedTime;
  // A search that took no measurable time has no rate to show.
  uint64_t knps = seconds > 0 ? static_cast<uint64_t>(static_cast<double>(total) / (1000.0 * seconds)) : 0;
  // The average move number of a cut-off; 0 when nothing was cut.
  double eff = s->BetaCutCnt ? static_cast<double>(s->BetaCutMoveCnt) / static_cast<double>(s->BetaCutCnt) : 0.0;
  // Arguments must follow the order of the conversions in the format. Incons is the one counter
  // printed in full, not in thousands.
  OutputConsole(
      "*Nodes=(n=%" PRIu64 "k,q=%" PRIu64 "k,t=%" PRIu64 "k) ET=%.2fs NPS=%" PRIu64 "k/s Eval=(m=%" PRIu64
      "k,l=%" PRIu64 "k,f=%" PRIu64 "k,t=%" PRIu64 "k)\n"
      "*ReSearch=(IDD=%" PRIu64 "k, SE=%" PRIu64 "k)\n"
      "*Ext=(check=%" PRIu64 "k onerep=%" PRIu64 "k null=%" PRIu64 "k pawn=%" PRIu64 "k pawnconv=%" PRIu64
      "k sing=%" PRIu64 "k)\n"
      "*Cut=(null=%" PRIu64 "k, nullfl=%" PRIu64 "k transtr=%" PRIu64 "k fut=%" PRIu64 "k, LMP=%" PRIu64
      "k, SEE=%" PRIu64 "k razor=%" PRIu64 "k beta=%" PRIu64 "k)\n"
      "*Red=(LMR=%" PRIu64 "k)\n"
      "*Eff=%.2f Incons=%" PRIu64 " Dang=%" PRIu64 "k LMRfh=%" PRIu64 "k PVSfh=%" PRIu64 "k\n",
      K(s->NodeCnt), K(s->QuiesCnt), K(total), seconds, knps, K(s->EvalMatCnt), K(s->EvalLazyCnt),
      K(s->EvalFullCnt), K(s->EvalMatCnt + s->EvalLazyCnt + s->EvalFullCnt), K(s->IIDCnt), K(s->SESearchCnt),
      K(s->ChkExtCnt), K(s->OneRepCnt), K(s->NullThreatExtension), K(s->PawnExtCnt), K(s->PawnConvExtCnt),
      K(s->SEExtCnt), K(s->NullCutCnt), K(s->NullFailLowCnt), K(s->TransThreatCnt), K(s->FutlCutCnt),
      K(s->LMPCnt), K(s->SEEPruneCnt), K(s->RazrCutCnt), K(s->BetaCutCnt), K(s->LMRRedCnt), eff,
      s->SearchInconsistencyCnt, K(s->DangerousNodeCnt), K(s->LMRFailHighCnt), K(s->PVSFailCnt));
}
