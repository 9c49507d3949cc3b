#pragma once
// The evaluation as a function of its weights: for one position, what every
// weight of the weights file (by flat index, weightsfile.h) is multiplied by,
// grouped as the evaluation rounds and scales them. Replaying a trace with the
// weights it was built under gives the evaluation exactly; with other weights
// it gives what the evaluation would say with those (the case analysis of the
// position stays as it was). The tuner fits the weights on traces.
//
// Not covered, and so refused by TraceBuild: positions the search scores as a
// draw by material, positions a special endgame scorer decides or bounds (the
// king-and-pawn, pawn-ending, wrong-bishop, rook-and-pawn and rook-against-pawn
// scorers), and a bare king against pieces. The evaluation's lazy exits and its
// cache play no part: the trace is of the full evaluation (full window).
#include <cstdint>
#include <vector>

#include "eval/evalsteps.h"

struct board_t;
struct evaldata_t;
struct ptable_t;
struct etable_t;

// A weight and what it is multiplied by.
struct trace_coef_t {
  uint16_t weight;
  int16_t coef;
};

enum trace_group_kind_t : uint8_t {
  TRACE_LINEAR,    // mult * sum(coef * weight)
  TRACE_TAPER,     // mult * taper(opening part, ending part)
  TRACE_MOBILITY,  // mult * ((taper(mobO * a + cc * b, mobE * a + cc * b) + 8) / 16) of one piece kind
  TRACE_SCALED,    // mult * (sum(coef * weight) * scale weight / div)
  TRACE_CONSTANT,  // mult: a part that depends on no weight of the file (or on none tuned)
};

// One group; its coefficients follow those of the groups before it.
struct trace_group_t {
  uint8_t kind;
  int8_t piece;    // TRACE_MOBILITY: the piece kind
  int16_t mult;    // sign (and count of equal groups); TRACE_CONSTANT: the value
  uint16_t a, b;   // TRACE_TAPER: coefficients of the opening and ending part;
                   // TRACE_MOBILITY: attacked squares and centre squares;
                   // TRACE_LINEAR, TRACE_SCALED: a = coefficients
  uint16_t scale;  // TRACE_SCALED: flat index of the scale
  uint16_t div;    // TRACE_SCALED: divisor
};

// Final adjustments of the evaluation that depend on the sum's sign or size
// (the evaluation's own, evalsteps.h).
enum : uint8_t {
  TRACE_HALVE = EVAL_HALVE,                  // opposite-coloured bishops: the sum is halved
  TRACE_SIDE_NO_MATE = EVAL_SIDE_NO_MATE,    // the side to move cannot win: a positive sum becomes 0
  TRACE_XSIDE_NO_MATE = EVAL_XSIDE_NO_MATE,  // nor the other side: a negative sum becomes 0
  TRACE_SIDE_CAN_SAC = EVAL_SIDE_CAN_SAC,    // a negative sum is halved
  TRACE_XSIDE_CAN_SAC = EVAL_XSIDE_CAN_SAC,  // a positive sum is halved
  TRACE_CAP_HIGH = EVAL_CAP_HIGH,            // a positive sum is at most cap_high
  TRACE_CAP_LOW = EVAL_CAP_LOW,              // a negative sum is at least cap_low
};

struct trace_t {
  int side;      // the side to move: the evaluation is from its point of view
  int phase256;  // the tapering weight
  uint8_t post;  // TRACE_HALVE ...
  int cap_high, cap_low;
  std::vector<trace_group_t> groups;
  std::vector<trace_coef_t> coefs;
};

// Why TraceBuild refused a position (TRACE_OK when it did not).
enum trace_refusal_t {
  TRACE_OK = 0,
  TRACE_DRAWN,          // a draw by material: the search does not evaluate it
  TRACE_ENDGAME_SCORER, // an endgame scorer decides or bounds the score
  TRACE_LONE_KING,      // a bare king against pieces
  TRACE_REFUSALS
};
const char *TraceRefusalName(int refusal);

// Builds the trace of the position under the weights in force (evals, Pst,
// Material); the pawn table and evaluation cache given are used by the full
// evaluation it runs alongside. TRACE_OK, or why the position is not covered.
int TraceBuild(const board_t *board, trace_t *trace, ptable_t *ptable, etable_t *etable);
// The same with the program's pawn table and evaluation cache (PTable, ETable).
int TraceBuild(const board_t *board, trace_t *trace);

// The evaluation (side to move's view) the trace gives with flat weights
// (WeightFlatSize() values), rounded as the evaluation rounds.
int TraceScore(const trace_t &trace, const int *flat);

// The same without the rounding, as a smooth function of real weights, and
// its gradient: grad[i] += factor * d(score)/d(weight i).
double TraceScoreReal(const trace_t &trace, const double *w);
void TraceGradient(const trace_t &trace, const double *w, double factor, double *grad);
