#pragma once
// Weights files: every number the evaluation adds up, as text, one weight or
// table per line ("name value ..."), "#" starting a comment. Reading checks the
// whole file before anything is used: every name known, every weight present
// once with its count of values, every value inside the range its field and
// the board's running sums allow. Writing gives a file that reads back to the
// same weights.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/pst.h"
#include "eval/wdl.h"
#include "eval/weights.h"

// Everything a weights file holds.
struct weights_t {
  eval_t eval;      // the evaluation record (its Black rows follow White's)
  pst_white_t pst;  // White's piece-square values; Black's mirror them
  // The win/draw/loss model of "UCI_ShowWDL" (eval/wdl.h), which a file may
  // carry on two lines of its own, "wdl_centre" and "wdl_scale", each with one
  // value per material bucket in tenths of a centipawn; all 0 when it gives
  // none (the built-in model then applies).
  int32_t wdl[2][WDL_BUCKETS];
};

// One line of the file: a weight or a table of count values.
struct weight_line_t {
  const char *name;
  int count;
  int16_t *(*at)(weights_t *w, int i);  // the i-th value of the line
  int min, max;                         // the range of each value on its own
  const char *why;                      // what the range protects, when narrower than 16 bits
};

// The lines in the order they are written.
int WeightLineCount();
const weight_line_t &WeightLine(int line);
// The line of that name (case-sensitive), or -1.
int WeightLineFind(const char *name);

// All values of all lines side by side, in the order they are written: the
// weights as one vector (what the tuner fits).
int WeightFlatSize();
// The first flat index of a line.
int WeightFlatStart(int line);
// The flat index of value i of the named line; -1 for an unknown name or i out of range.
int WeightFlatIndex(const char *name, int i = 0);
void WeightsToFlat(const weights_t *w, int *flat);
// Sets every value from flat (which need not be in range) and derives Black's rows.
void WeightsFromFlat(weights_t *w, const int *flat);
// Fills the rows of the record that the file does not list: Black's passer
// and Quad rows from White's, the passer seeds from the built-in defaults.
void WeightsDeriveRows(weights_t *w);

// The built-in weights, and the weights in force (evals and Pst).
void WeightsBuiltIn(weights_t *w);
void WeightsCurrent(weights_t *w);

// Checks the ranges that involve more than one value: the board's 16-bit
// running sums (material, PSTO, PSTE) in any legal position, the material
// table's 16-bit trade-down bonus, the piece values the board and static
// exchange read twice. "" when all hold, else the reason; *line receives the
// line to blame (an index of WeightLine).
std::string WeightsCheckSums(weights_t *w, int *line);

// Reads a weights file from text (len bytes, any bytes). On success fills *out
// and returns true; else sets *error to "FILE:LINE: REASON" (FILE is filename)
// and leaves *out unchanged.
bool WeightsParse(const char *text, size_t len, const char *filename, weights_t *out, std::string *error);
// The same from a file; an unreadable file gives "FILE: REASON".
bool WeightsLoad(const char *path, weights_t *out, std::string *error);

// The weights as a file's text.
std::string WeightsFormat(const weights_t *w);

// Makes w (null: the built-in weights) the weights in force and the base that
// EvalInit and PSTInit restore, and refills the material table; its
// win/draw/loss model, or the built-in one when it has none, replaces WdlModel. Caches of
// evaluations and pawn structures, and the running sums of boards kept
// elsewhere, are the caller's to renew. Not while a search runs.
void WeightsInstall(const weights_t *w);
