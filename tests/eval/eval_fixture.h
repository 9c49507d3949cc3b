#pragma once
// Tables, caches and fresh per-call records for evaluation tests. Every test
// starts with empty caches and the default weights, and may change weights
// freely: they are restored afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../board/board_tables.h"
#include "board/move.h"
#include "board/notation.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "board/material.h"
#include "eval/ptable.h"
#include "search/searchdata.h"
#include "search/searchstats.h"
#include "search/ttable.h"
#include "record/protocol.h"

// What action prints, run as in a console session (the table sizes and
// statistics are printed only there).
inline std::string ConsoleOutput(void (*action)()) {
  const int console = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  ::testing::internal::CaptureStdout();
  action();
  std::string out = ::testing::internal::GetCapturedStdout();
  ProtocolSetConsole(&Protocol, console);
  return out;
}

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardTestTables();
    EvalCachesInit();
    PTableZero(&PTable);
    ETableZero(&ETable);
    saved_evals_ = evals;
    saved_randomize_ = EvalRandomize;
    EvalRandomize = 0;
    ResetRecords();
  }
  void TearDown() override {
    evals = saved_evals_;
    EvalRandomize = saved_randomize_;
  }

  // Fresh statistics and the margins the search starts every node with.
  void ResetRecords() {
    memset(&sd_, 0, sizeof sd_);
    sd_.etable = &ETable;
    sd_.ptable = &PTable;
    sd_.posdiff[0] = sd_.posdiff[1] = 300;
    sd_.lazydiff[0] = sd_.lazydiff[1] = 150;
    memset(&ss_, 0, sizeof ss_);
  }

  int Eval(const board_t &board, int alpha = -99999, int beta = 99999) {
    return Evaluate(&board, &sd_, &ss_, &ed_, alpha, beta);
  }
  // The full evaluation, bypassing the cache.
  int Fresh(const board_t &board) { return EvaluateFresh(&board, &sd_, &ss_, &ed_, -99999, 99999); }

  static etable_slot_t *Slot(const board_t &board) {
    return &ETable.Slot[ETable.EHashMask & static_cast<uint32_t>(board.HashKey)];
  }
  static uint32_t KeyHigh(const board_t &board) { return static_cast<uint32_t>(board.HashKey >> 32); }

  searchdata_t sd_;
  searchstats_t ss_;
  evaldata_t ed_;

 private:
  eval_t saved_evals_;
  int saved_randomize_ = 0;
};

// Plays moves given in coordinates (or SAN) one after the other.
inline void PlayMoves(board_t *board, std::initializer_list<const char *> moves) {
  for (const char *text : moves) {
    int move = 0;
    MoveFromString(board, &move, text);
    ASSERT_NE(move, 0) << text;
    MoveMake(board, move);
  }
}

// Tapered blend as the evaluation computes it.
inline int TestTaper(const board_t &b, int o, int e) {
  const int p = Material[b.material_index].phase256;
  return ((255 - p) * o + p * e) / 256;
}

// The material estimate, from the side to move's view (no random bit).
inline int TestE1(const board_t &b) {
  const int sign = b.side == white ? 1 : -1;
  return TestTaper(b, sign * (b.O + b.PSTO), sign * (b.E + b.PSTE)) + TestTaper(b, evals.stm_bonusO, evals.stm_bonusE);
}

// The estimate after the cheap terms, from the terms a full evaluation left in e.
inline int TestE2(const board_t &b, const evaldata_t &e) {
  const int s = b.side, x = s ^ 1;
  const int sign = s == white ? 1 : -1;
  return TestE1(b) + e.score_dev[s] - e.score_dev[x] + e.score_p[s] - e.score_p[x] + e.score_k_1[s] - e.score_k_1[x] +
         BishopTrapped(&b, s) - BishopTrapped(&b, x) + DoubleQR7(&b, s) - DoubleQR7(&b, x) +
         sign * Material[b.material_index].score;
}

// The sum of every term before the final adjustments.
inline int TestSum(const board_t &b, const evaldata_t &e) {
  const int s = b.side, x = s ^ 1;
  return TestE2(b, e) - (e.score_k_1[s] - e.score_k_1[x]) + e.score_n[s] - e.score_n[x] + e.score_b[s] - e.score_b[x] +
         e.score_r[s] - e.score_r[x] + e.score_q[s] - e.score_q[x] + e.score_k[s] - e.score_k[x];
}
