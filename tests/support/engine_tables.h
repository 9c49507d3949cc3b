#pragma once
// The global tables every position needs, filled once per process; shared by
// the unit tests, the benchmarks and the fuzz targets.
#include "board/bitboard.h"
#include "board/hash.h"
#include "board/magic.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/pst.h"
#include "eval/ptable.h"

// Bitboards, hash keys, magics, default weights, piece-square and material
// tables, in start-up order (the material table reads the weights).
inline void EngineTablesInit() {
  static const bool done = [] {
    BitBoardInit();
    HashKeyInit();
    MagicInit();
    EvalInit();
    PSTInit();
    MaterialInit();
    return true;
  }();
  (void)done;
}

// The pawn table and the evaluation cache at their smallest sizes, allocated
// once; callers empty them as they need.
inline void EvalCachesInit() {
  static const bool done = [] {
    PTableInit(&PTable);
    PTableSetSize(&PTable, 1024);
    ETableInit(&ETable);
    ETableSetSize(&ETable, 1 << 20);
    return true;
  }();
  (void)done;
}
