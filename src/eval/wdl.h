#pragma once
// Win, draw and loss chances for a search score, as GUIs show them beside it
// (UCI "wdl W D L"). A logistic model per material bucket: with s the score
// from the side to move's view, the side to move wins with chance
// 1 / (1 + exp(-(s - centre) / scale)) and loses with the same expression of
// -s; the rest is the draw. The built-in parameters were fitted on the
// engine's own games (tools/fit_wdl.py); a weights file may carry others.
#include <cstdint>

struct board_t;

// Material buckets: knights and bishops count 1, rooks 2, queens 4, of both
// sides together (24 in the start position, more counts as 24), and every
// WDL_BUCKET_WIDTH of that count is one bucket, the last one up to 24.
inline constexpr int WDL_BUCKETS = 6;
inline constexpr int WDL_BUCKET_WIDTH = 4;
inline constexpr int WDL_MATERIAL_MAX = 24;

struct wdl_param_t {
  double centre;  // centipawns at which the side to move wins half its games
  double scale;   // centipawns over which that chance grows by a factor of e (odds)
};

struct wdl_model_t {
  wdl_param_t bucket[WDL_BUCKETS];
};

// Chances in per mille; they add up to 1000.
struct wdl_t {
  int win, draw, loss;
};

// The model in use: the built-in one unless a weights file gave another.
extern wdl_model_t WdlModel;
// The built-in parameters.
const wdl_model_t *WdlDefaultModel();

// Knights, bishops, rooks and queens of the position counted as above, at most 24.
int WdlMaterial(const board_t *board);
// The bucket of a material count (clamped to 0 ... 24).
int WdlBucket(int material);
// The chances of a score (side to move's view) with a bucket's parameters;
// a mate score gives 1000/0/0 for the side that mates and 0/0/1000 for the
// side that is mated.
wdl_t WdlFromScore(const wdl_model_t *model, int bucket, int score);
// True when every bucket has a positive centre and scale below 10000 (what
// a model read from a file must have).
bool WdlModelValid(const wdl_model_t *model);
