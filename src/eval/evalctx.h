#pragma once
// What an evaluation reads and writes besides the position and its term record: the
// caches it uses, the margins of its cheap estimates and its counters. Whoever evaluates
// owns one (every search thread has its own as part of its search record), so that the
// evaluation never reaches for anything above itself.
#include <cstdint>

struct etable_t;
struct ptable_t;

// The lazy-evaluation margins a search starts every node with.
inline constexpr int LAZY_EVAL_MARGIN1 = 300;
inline constexpr int LAZY_EVAL_MARGIN2 = 150;

struct evalctx_t {
  etable_t *etable;  // evaluation cache (or a helper thread's view of the shared one)
  ptable_t *ptable;  // pawn table of the evaluating thread
  // Largest error seen of the evaluation's two estimates, per side; the owner resets
  // them (at every search node) and the evaluation only raises them.
  int lazydiff[2], posdiff[2];
};

// How far the evaluations went.
struct evalcounts_t {
  uint64_t EvalCnt;      // evaluations not answered by the evaluation cache
  uint64_t EvalMatCnt;   // evaluations that stopped after the material estimate
  uint64_t EvalLazyCnt;  // evaluations that stopped after the cheap terms
  uint64_t EvalFullCnt;  // full evaluations
};

// Sets both sides' margins.
inline void EvalCtxSetMargins(evalctx_t *ctx, int margin1, int margin2) {
  ctx->posdiff[0] = ctx->posdiff[1] = margin1;
  ctx->lazydiff[0] = ctx->lazydiff[1] = margin2;
}
