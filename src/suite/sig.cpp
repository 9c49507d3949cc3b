#include "suite/sig.h"

#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "eval/etable.h"
#include "eval/ptable.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/ttable.h"

namespace {

// The benchmark's middlegames and a pawn ending whose depth tests the
// search's extensions and the table's handling of transpositions.
constexpr const char *SIG_FENS[] = {
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 0 11",
    "r2q1rk1/pbp1bppp/1p2pn2/8/3P1B2/2PB1N2/PP2QPPP/R4RK1 b - - 0 11",
    "r1bq1rk1/4bppp/p2ppn2/1p4B1/3QP2P/2N2P2/PPP3P1/2KR1B1R w - b6 0 12",
    "2k5/4K3/1pP5/1P6/8/8/8/8 w - - 0 1",
};

// A clock so long that no search stops before its depth.
constexpr float SIG_CLOCK = 1000000000.0f;

}  // namespace

uint64_t SigCompute(int depth) {
  // Start from empty tables, so that nothing searched earlier in the process
  // changes the count.
  TTableZero(&TTable);
  PTableZero(&PTable);
  ETableZero(&ETable);

  searchstats_t searchstats;
  SearchStatsInit(&searchstats);
  searchparams_t base;
  memset(&base, 0, sizeof base);
  base.protocol = 1;
  base.SearchDepth = depth;
  base.ST = 0.0f;
  base.timelimit = SIG_CLOCK;

  uint64_t nodes = 0;
  for (const char *fen : SIG_FENS) {
    board_t board;
    if (BoardFromFen(&board, fen, 0) != FEN_SUCCESS) continue;
    searchparams_t params = base;
    Iterate(&board, &params, &searchstats);
    nodes += searchstats.NodeCnt + searchstats.QuiesCnt;
  }
  return nodes;
}
