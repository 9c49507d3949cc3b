#pragma once
// Steps of the evaluation that the trace (trace.h) repeats: which endgame
// scorer answers, and the last adjustments of the full sum. Both use these, so
// that the trace cannot drift from the evaluation.
#include <cstdint>

#include "board/board.h"
#include "board/material.h"
#include "eval/egflags.h"
#include "eval/kbpk.h"
#include "eval/kpk.h"
#include "eval/kppp_k.h"
#include "eval/kppp_kpp_.h"
#include "eval/krkp.h"
#include "eval/krpkr.h"
#include "eval/weights.h"

// The endgame scorers tried before the bare-king test: king and pawns against
// a bare king or pawns. The score, with *kind EG_NONE when none applies.
inline int ScorePawnEndgame(const board_t *board, int recog, int *kind) {
  switch (recog) {
    case RECOG_KPK: return ScoreKPK(board, kind);
    case RECOG_KPPP_K: return ScoreKPPP_K(board, kind);
    case RECOG_KPPP_KPP_: return ScoreKPPP_KPP_(board, kind);
    default: return 0;
  }
}

// The endgame scorers tried after it: wrong bishop, rook and pawn against
// rook, rook against pawn. Whether one applies; its score and kind then.
inline bool ScorePieceEndgame(const board_t *board, int recog, int *score, int *kind) {
  switch (recog) {
    case RECOG_KBPK: *score = ScoreKBPK(board, kind); return true;
    case RECOG_KRPKR: *score = ScoreKRPKR(board, kind); return true;
    case RECOG_KRKP: *score = ScoreKRKP(board, kind); return true;
    default: return false;
  }
}

// The last adjustments of the full sum: fixed by the pieces, applied by the
// sum's sign and size.
enum : uint8_t {
  EVAL_HALVE = 0x01,          // opposite-coloured bishops: the sum is halved
  EVAL_SIDE_NO_MATE = 0x02,   // the side to move cannot win: a positive sum becomes 0
  EVAL_XSIDE_NO_MATE = 0x04,  // nor the other side: a negative sum becomes 0
  EVAL_SIDE_CAN_SAC = 0x08,   // a negative sum is halved
  EVAL_XSIDE_CAN_SAC = 0x10,  // a positive sum is halved
  EVAL_CAP_HIGH = 0x20,       // a positive sum is at most cap_high
  EVAL_CAP_LOW = 0x40,        // a negative sum is at least cap_low
};

struct eval_adjust_t {
  uint8_t flags;  // EVAL_HALVE ...
  int cap_high, cap_low;
};

// The adjustments that hold in the position, for the side to move.
inline eval_adjust_t EvalAdjustments(const board_t *board) {
  const int side = board->side, xside = side ^ 1;
  const uint8_t mat = Material[board->material_index].flags;
  eval_adjust_t a{0, 0, 0};
  // Bishops of opposite colours with nothing else but pawns draw often.
  const BitBoard *w = board->b[white], *b = board->b[black];
  if (!(w[knight] | w[rook] | w[queen] | b[knight] | b[rook] | b[queen])) {
    const BitBoard light = bitboards.WhiteSquares, dark = bitboards.BlackSquares;
    if (((w[bishop] & light) && (b[bishop] & dark)) || ((w[bishop] & dark) && (b[bishop] & light)))
      a.flags |= EVAL_HALVE;
  }
  const bool side_no_mate = mat & (side == white ? WHITE_NO_MATE : BLACK_NO_MATE);
  const bool xside_no_mate = mat & (side == white ? BLACK_NO_MATE : WHITE_NO_MATE);
  if (side_no_mate) a.flags |= EVAL_SIDE_NO_MATE;
  if (xside_no_mate) a.flags |= EVAL_XSIDE_NO_MATE;
  if (mat & (side == white ? WHITE_CAN_SAC : BLACK_CAN_SAC)) a.flags |= EVAL_SIDE_CAN_SAC;
  if (mat & (side == white ? BLACK_CAN_SAC : WHITE_CAN_SAC)) a.flags |= EVAL_XSIDE_CAN_SAC;
  // Without pawns a small piece advantage rarely wins: keep it near the value
  // of driving the enemy king to the edge.
  if (board->phase > 5 && (side_no_mate || xside_no_mate || !board->b[side][pawn] || !board->b[xside][pawn])) {
    if (!board->b[side][pawn] && board->pmaterial[side] - board->pmaterial[xside] <= evals.ValueB) {
      a.flags |= EVAL_CAP_HIGH;
      a.cap_high = 48 - evals.EndingKing[board->king[xside]];
    }
    if (!board->b[xside][pawn] && board->pmaterial[xside] - board->pmaterial[side] <= evals.ValueB) {
      a.flags |= EVAL_CAP_LOW;
      a.cap_low = evals.EndingKing[board->king[side]] - 48;
    }
  }
  return a;
}

// The sum s after the adjustments a, in the arithmetic of T (int as the
// evaluation rounds, double for the tuner). *slope, when given, receives
// d(result)/d(s).
template <typename T>
inline T EvalAdjust(const eval_adjust_t &a, T s, double *slope = nullptr) {
  double d = 1;
  if (a.flags & EVAL_HALVE) {
    s /= 2;
    d *= 0.5;
  }
  if (s > 0 && (a.flags & EVAL_SIDE_NO_MATE)) {
    s = 0;
    d = 0;
  } else if (s < 0 && (a.flags & EVAL_XSIDE_NO_MATE)) {
    s = 0;
    d = 0;
  } else {
    if (s < 0 && (a.flags & EVAL_SIDE_CAN_SAC)) {
      s /= 2;
      d *= 0.5;
    } else if (s > 0 && (a.flags & EVAL_XSIDE_CAN_SAC)) {
      s /= 2;
      d *= 0.5;
    }
    if (s > 0 && (a.flags & EVAL_CAP_HIGH) && s > a.cap_high) {
      s = a.cap_high;
      d = 0;
    }
    if (s < 0 && (a.flags & EVAL_CAP_LOW) && s < a.cap_low) {
      s = a.cap_low;
      d = 0;
    }
  }
  if (slope) *slope = d;
  return s;
}
