#pragma once
// Tables, caches and per-search records for the move-ordering, quiescence
// and search tests: every test starts with empty caches and transposition
// table, the default switches, fresh killers and history, and a search
// without limits that never looks at the input or the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "../support/default_options.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "eval/ptable.h"
#include "eval/swap.h"
#include "search/history.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/searchdata.h"
#include "search/searchparams.h"
#include "search/searchstats.h"
#include "search/sort.h"
#include "search/ttable.h"

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardTestTables();
    EvalCachesInit();
    if (TTable.Size == 0) TTableInit(&TTable);
    if (TTable.Size < (1u << 16)) TTableSetSize(&TTable, 1u << 16);
    PTableZero(&PTable);
    ETableZero(&ETable);
    TTableZero(&TTable);
    saved_search_ = search;
    SearchInit(DefaultSearchOptions());
    EvalRandomize = 0;
    SearchDataInit(&sd_);
    memset(&ss_, 0, sizeof ss_);
    memset(&sp_, 0, sizeof sp_);
    sp_.infinite = 1;  // no clock checks
    sp_.listen = 0;    // no input checks
  }
  void TearDown() override {
    search = saved_search_;
    SearchInit(DefaultSearchOptions());
    search = saved_search_;
  }

  // Searches board to depth at ply with the window; the root fields a
  // driver would set are filled in first.
  int RunSearch(board_t *board, int depth, int alpha = -INFINITE_SCORE, int beta = INFINITE_SCORE,
                int ply = 0, short nodetype = PV_NODE) {
    sd_.RootDepth = depth;
    sd_.RootBoard = &root_;
    root_ = *board;
    sd_.moveseq.gencnt = ply;
    best_ = 0;
    pv_.gencnt = 0;
    return Search(board, &sp_, &sd_, &ss_, static_cast<uint8_t>(ply), static_cast<short>(depth), alpha, beta,
                  nodetype, &best_, 0, 1, &pv_);
  }

  // Iterative deepening from depth 1, as a driver would, to depth.
  int Deepen(board_t *board, int depth) {
    int score = 0;
    for (int d = 1; d <= depth; d++) score = RunSearch(board, d);
    return score;
  }

  int Quiet(board_t *board, int alpha = -INFINITE_SCORE, int beta = INFINITE_SCORE, int ply = 0, int depth = 0) {
    best_ = 0;
    return Quiesce(board, &sd_, &ss_, static_cast<uint8_t>(ply), alpha, beta, depth, &best_);
  }

  int StaticEval(const board_t &board, int alpha = -INFINITE_SCORE, int beta = INFINITE_SCORE) {
    evaldata_t ed;
    return Evaluate(&board, &sd_, &ss_, &ed, alpha, beta);
  }

  searchdata_t sd_;
  searchstats_t ss_;
  searchparams_t sp_;
  board_t root_;
  int best_ = 0;
  moveseq_t pv_;

 private:
  search_t saved_search_;
};

// The legal move written in coordinates (or SAN), or 0.
inline int TestMove(const board_t &board, const char *text) {
  int move = 0;
  MoveFromString(&board, &move, text);
  return move;
}

// Coordinate text of a move word.
inline std::string TestLan(int move) {
  char lan[LAN_SIZE];
  MoveToLAN(nullptr, move, lan);
  return lan;
}
