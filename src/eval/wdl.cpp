#include "eval/wdl.h"

#include <bit>
#include <cmath>

#include "board/board.h"
#include "eval/score.h"

namespace {

// Fitted by tools/fit_wdl.py on 695082 positions of 12834 self-play games
// (3206 further games held out for the check); see the README.
constexpr wdl_model_t BUILT_IN = {{
    {198.2, 99.1},   // material 0-3: a bare ending needs a big edge to win
    {173.8, 107.3},  // 4-7
    {111.1, 109.6},  // 8-11
    {93.0, 125.5},   // 12-15
    {87.4, 138.1},   // 16-19
    {78.4, 149.5},   // 20-24: early on a small edge already wins often, draws are rarer
}};

double Logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

int PerMille(double p) {
  long v = std::lround(1000.0 * p);
  return v < 0 ? 0 : v > 1000 ? 1000 : static_cast<int>(v);
}

}  // namespace

wdl_model_t WdlModel = BUILT_IN;

const wdl_model_t *WdlDefaultModel() { return &BUILT_IN; }

int WdlMaterial(const board_t *board) {
  int count = 0;
  for (int side = 0; side < 2; side++) {
    count += std::popcount(board->b[side][knight]) + std::popcount(board->b[side][bishop]);
    count += 2 * std::popcount(board->b[side][rook]) + 4 * std::popcount(board->b[side][queen]);
  }
  return count > WDL_MATERIAL_MAX ? WDL_MATERIAL_MAX : count;
}

int WdlBucket(int material) {
  if (material < 0) material = 0;
  int bucket = material / WDL_BUCKET_WIDTH;
  return bucket >= WDL_BUCKETS ? WDL_BUCKETS - 1 : bucket;
}

wdl_t WdlFromScore(const wdl_model_t *model, int bucket, int score) {
  if (score > MATE_BOUND) return {1000, 0, 0};
  if (score < -MATE_BOUND) return {0, 0, 1000};
  if (bucket < 0) bucket = 0;
  if (bucket >= WDL_BUCKETS) bucket = WDL_BUCKETS - 1;
  const wdl_param_t &p = model->bucket[bucket];
  const double s = score;
  int win = PerMille(Logistic((s - p.centre) / p.scale));
  int loss = PerMille(Logistic((-s - p.centre) / p.scale));
  // Rounding may push the two past 1000 when the draw is all but nil.
  if (win + loss > 1000) {
    if (win > loss)
      win = 1000 - loss;
    else
      loss = 1000 - win;
  }
  return {win, 1000 - win - loss, loss};
}

bool WdlModelValid(const wdl_model_t *model) {
  for (const wdl_param_t &p : model->bucket)
    if (!(p.centre > 0 && p.centre < 10000 && p.scale > 0 && p.scale < 10000)) return false;
  return true;
}
