#include "suite/bench.h"

#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "search/iterate.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "base/log.h"
#include "record/protocol.h"
#include "base/timer.h"

namespace {

// Three middlegames with many pieces, so that the rate reflects the search of
// a real game rather than an ending.
constexpr const char *BENCH_FENS[] = {
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 0 11",
    "r2q1rk1/pbp1bppp/1p2pn2/8/3P1B2/2PB1N2/PP2QPPP/R4RK1 b - - 0 11",
    "r1bq1rk1/4bppp/p2ppn2/1p4B1/3QP2P/2N2P2/PPP3P1/2KR1B1R w - b6 0 12",
};

}  // namespace

double Bench(float seconds_per_position) {
  searchstats_t searchstats;
  SearchStatsInit(&searchstats);
  searchparams_t base;
  memset(&base, 0, sizeof base);
  base.protocol = 1;
  base.ST = seconds_per_position;
  base.timelimit = 0.0f;

  timer__t timer;
  TimerStart(&timer);
  uint64_t nodes = 0;
  for (const char *fen : BENCH_FENS) {
    // The searches do not listen to the input; a "quit" typed meanwhile
    // still ends the run between positions.
    if (ProtocolFlag(&Protocol, QUIT)) break;
    board_t board;
    if (BoardFromFen(&board, fen, 0) != FEN_SUCCESS) continue;
    searchparams_t params = base;
    Iterate(&board, &params, &searchstats);
    nodes += searchstats.NodeCnt + searchstats.QuiesCnt;
  }
  double elapsed = TimerElapsed(&timer);
  return elapsed > 0 ? static_cast<double>(nodes) / elapsed : 0.0;
}

void BenchShow(void) { Output("kNPS=%4.1f\n", Bench() / 1000.0); }
