#pragma once
// The positional evaluation, its draw test and display, on top of the weights
// (which the board's running sums need without the evaluation itself).
#include <cstdint>

#include "board/bitboard.h"
#include "eval/weights.h"

// ---------------------------------------------------------------------------
// Positional evaluation
// ---------------------------------------------------------------------------

struct board_t;
struct evalctx_t;
struct evalcounts_t;
struct evaldata_t;

// Nonzero adds a parity bit of each position (fixed for the run's random seed) to the
// evaluation, so that equal moves are not always chosen alike; set by the hook of the
// option "RandomizeEval".
extern int EvalRandomize;

// Every static score stays inside this bound, far from the mate range
// (beyond MATE_BOUND), however much material one side has.
inline constexpr int EVAL_SCORE_LIMIT = 9000;

// The score of the position for the side to move, in centipawns. A null
// window (beta = alpha + 1) allows bounds from the cheaper estimates when they
// prove the score lies outside it; any wider window gets the exact full
// evaluation. The result goes into the evaluation cache, which answers the
// next call for the same position when its entry fits the window. evaldata
// is cleared and receives the term results; ctx names the caches, its margins
// are raised, and counts counts how far the evaluation went.
int Evaluate(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
             int alpha, int beta);
// The same without consulting the cache first (the result is still stored),
// so that evaldata always holds the terms of this evaluation.
int EvaluateFresh(const board_t *board, evalctx_t *ctx, evalcounts_t *counts, evaldata_t *evaldata,
                  int alpha, int beta);

// 1 when the position is drawn by the material alone (or a king-and-pawn or
// wrong-bishop ending is known to be drawn), else 0.
short EvaluateDraw(const board_t *board);

// The term functions: each returns the term for side (from side's point of
// view) and stores it in its evaldata field. The evaluation calls them in a
// fixed order; later terms read what earlier ones stored (the pawn sets, the
// attack maps).
int ScoreDev(const board_t *board, int side, evaldata_t *evaldata);
int ScoreP(const board_t *board, int side, evaldata_t *evaldata);
int ScoreK1(const board_t *board, int side, evaldata_t *evaldata);
int BishopTrapped(const board_t *board, int side);
int DoubleQR7(const board_t *board, int side);
// Fills side's attack maps, mobility and centre control and king-attack counts.
void CTL(const board_t *board, int side, evaldata_t *evaldata);
// The mobility, centre control and king attack of one piece of kind, which
// attacks controlled and, through its own aligned sliders, xcontrolled.
void CTL_(const board_t *board, int side, int piece, BitBoard controlled, BitBoard xcontrolled,
          evaldata_t *evaldata);
int ScoreN(const board_t *board, int side, evaldata_t *evaldata);
int ScoreB(const board_t *board, int side, evaldata_t *evaldata);
int ScoreR(const board_t *board, int side, evaldata_t *evaldata);
int ScoreQ(const board_t *board, int side, evaldata_t *evaldata);
int ScoreK(const board_t *board, int side, evaldata_t *evaldata);

// The term functions by Piece (none for empty); the full tier calls knight ... king.
using score_piece_fn_t = int (*)(const board_t *, int, evaldata_t *);
extern const score_piece_fn_t ScorePiece[7];

// A bare king (of loser) against pieces, from side's point of view: drives
// the lone king to the edge, towards the winner's king; 0 when the pieces
// cannot mate.
int LoneKing(const board_t *board, int side, int loser);
// Bishop and knight against a bare king: drives the lone king to a corner of
// the bishop's colour.
int ScoreKBNK(const board_t *board, int side, int loser);

// "show eval"/"show score": evaluates the position with the window read from
// window ("%d %d"; null or missing numbers give the full window) and prints
// the breakdown by term for both colours, the phase and the score.
void EvalShow(const board_t *board, const char *window);
// "show pawns": the pawn sets of both colours as diagrams and the pawn score
// of the side to move.
void EvalShowPawns(const board_t *board);
