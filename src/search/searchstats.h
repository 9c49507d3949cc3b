#pragma once
// Statistics of one search: node, evaluation, extension and pruning counters
// and the search's result. The caller owns the record; the evaluation and the
// search only count into it.
// The evaluation's counters are an evalcounts_t, which the record extends.
// Counters are 64-bit: a long analysis passes 2^32 nodes within hours.
#include <cstdint>

#include "board/moveseq.h"
#include "eval/evalctx.h"

struct searchstats_t : evalcounts_t {
  uint64_t NodeCnt;      // search nodes and root passes
  uint64_t QuiesCnt;     // quiescence nodes
  uint64_t OneRepCnt;
  uint64_t ChkExtCnt;
  uint64_t RcpExtCnt;
  uint64_t PawnExtCnt;
  uint64_t PawnConvExtCnt;
  uint64_t HorzExtCnt;
  uint64_t ThrtExtCnt;
  uint64_t KingExtCnt;
  uint64_t NullCutCnt;
  uint64_t NullFailLowCnt;
  uint64_t NullThreatExtension;
  uint64_t TransThreatCnt;
  uint64_t FutlCutCnt;
  uint64_t LMPCnt;
  uint64_t SEEPruneCnt;
  uint64_t BetaCutCnt;
  uint64_t BetaCutMoveCnt;
  uint64_t LMRRedCnt;
  uint64_t LMRFailHighCnt;
  uint64_t RazrCutCnt;
  uint64_t GenCnt;
  uint64_t SearchInconsistencyCnt;
  uint64_t PVSFailCnt;
  uint64_t DangerousNodeCnt;
  uint64_t SESearchCnt;
  uint64_t SEExtCnt;
  uint64_t IIDCnt;
  int RootPV;           // best root move
  int RootPVScore;      // its score
  int RootPVDepth;      // iteration depth that found it (0: none finished a move)
  int RootMateScore;    // the mate score of the last finished iterations, 0 when none ended on a mate
  int RootMateDepth;    // the first iteration depth of those that ended on RootMateScore
  float ElapsedTime;    // seconds since the search started
  moveseq_t RootPVSeq;  // principal variation, first move RootPV
};

// Zeroes every counter and the result.
void SearchStatsInit(searchstats_t *searchstats);
// Adds every counter of other to searchstats (another thread's share of the
// same search); the result stays.
void SearchStatsAdd(searchstats_t *searchstats, const searchstats_t *other);
// Prints the six statistics lines (console runs only).
void SearchStatsShow(const searchstats_t *searchstats);
