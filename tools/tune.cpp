// Fits the evaluation weights to game results (Texel's method): minimises the mean
// squared error between each position's result and sigmoid(K * evaluation), where
// the evaluation is replayed from its trace (src/eval/trace.h) as a function of the
// weights. K is fitted first for the start weights and kept; then Adam runs over
// mini-batches. A tenth of the games is held out; the training and validation
// errors are printed after every epoch. An epoch that does not improve the
// validation error goes back to the best weights with half the step; after a few
// such epochs in a row the run stops. The weights of the best epoch are written
// as a weights file.
//
// Usage: tune --positions FILE --out FILE [--start WEIGHTS] [--threads N]
//             [--epochs N] [--batch N] [--rate R] [--patience N] [--limit N]
// Positions: one per line, FEN|RESULT|SCORE|GAME (RESULT 1, 0.5 or 0 from White's view).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/hash.h"
#include "board/magic.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/position.h"
#include "board/pst.h"
#include "eval/ptable.h"
#include "eval/trace.h"
#include "eval/weightsfile.h"
#include "search/search.h"

namespace {

struct settings_t {
  std::string positions, out, start;
  int threads = 0;
  int epochs = 200;
  int batch = 16384;
  double rate = 1.0;
  int patience = 3;
  long limit = 0;
  bool quiet = false;
};

struct sample_t {
  trace_t trace;
  float result;
};

void Usage() {
  fprintf(stderr,
          "usage: tune --positions FILE --out FILE [--start WEIGHTS] [--threads N] [--epochs N]\n"
          "            [--batch N] [--rate R] [--patience N] [--limit N] [--quiet]\n");
}

bool ParseArgs(int argc, char **argv, settings_t *s) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    auto value = [&](const char *what) -> const char * {
      if (i + 1 >= argc) {
        fprintf(stderr, "tune: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    const char *v = nullptr;
    if (a == "--quiet") {
      s->quiet = true;
      continue;
    }
    if (!(v = value(a.c_str()))) return false;
    if (a == "--positions") s->positions = v;
    else if (a == "--out") s->out = v;
    else if (a == "--start") s->start = v;
    else if (a == "--threads") s->threads = atoi(v);
    else if (a == "--epochs") s->epochs = atoi(v);
    else if (a == "--batch") s->batch = atoi(v);
    else if (a == "--rate") s->rate = atof(v);
    else if (a == "--patience") s->patience = atoi(v);
    else if (a == "--limit") s->limit = atol(v);
    else {
      fprintf(stderr, "tune: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  if (s->positions.empty() || s->out.empty() || s->batch < 1 || s->epochs < 1) return false;
  if (s->threads <= 0) s->threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return true;
}

// Runs f(thread, begin, end) over [0, n) in contiguous pieces, one per thread.
void Parallel(int threads, size_t n, const std::function<void(int, size_t, size_t)> &f) {
  std::vector<std::thread> pool;
  const size_t step = (n + threads - 1) / threads;
  for (int t = 0; t < threads; t++) {
    const size_t b = std::min(n, t * step), e = std::min(n, b + step);
    pool.emplace_back(f, t, b, e);
  }
  for (auto &th : pool) th.join();
}

inline double Sigmoid(double k, double score) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

// Mean squared error of the samples at real weights w.
double Error(const std::vector<sample_t> &samples, const std::vector<size_t> &ids, const double *w, double k,
             int threads) {
  std::vector<double> part(threads, 0.0);
  Parallel(threads, ids.size(), [&](int t, size_t b, size_t e) {
    double sum = 0;
    for (size_t i = b; i < e; i++) {
      const sample_t &s = samples[ids[i]];
      const double score = (s.trace.side == white ? 1 : -1) * TraceScoreReal(s.trace, w);
      const double d = s.result - Sigmoid(k, score);
      sum += d * d;
    }
    part[t] = sum;
  });
  double sum = 0;
  for (double p : part) sum += p;
  return ids.empty() ? 0 : sum / static_cast<double>(ids.size());
}

// The same with the evaluation's own rounding, at integer weights (for K).
double ErrorExact(const std::vector<sample_t> &samples, const std::vector<size_t> &ids, const int *w, double k,
                  int threads) {
  std::vector<double> part(threads, 0.0);
  Parallel(threads, ids.size(), [&](int t, size_t b, size_t e) {
    double sum = 0;
    for (size_t i = b; i < e; i++) {
      const sample_t &s = samples[ids[i]];
      const double score = (s.trace.side == white ? 1 : -1) * TraceScore(s.trace, w);
      const double d = s.result - Sigmoid(k, score);
      sum += d * d;
    }
    part[t] = sum;
  });
  double sum = 0;
  for (double p : part) sum += p;
  return ids.empty() ? 0 : sum / static_cast<double>(ids.size());
}

// The K that minimises the error at the start weights (golden-section search).
double FitK(const std::vector<sample_t> &samples, const std::vector<size_t> &ids, const int *w, int threads) {
  double a = 0.05, b = 4.0;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = ErrorExact(samples, ids, w, c, threads), fd = ErrorExact(samples, ids, w, d, threads);
  for (int i = 0; i < 40; i++) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = ErrorExact(samples, ids, w, c, threads);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = ErrorExact(samples, ids, w, d, threads);
    }
  }
  return (a + b) / 2;
}

// Which weights are fitted, and how large a step suits each: the piece values by
// name are thresholds, the pawn race, the endgame king tables and the divisor are
// read outside the traced terms.
void Tunable(std::vector<char> *tuned, std::vector<double> *scale) {
  const int n = WeightFlatSize();
  tuned->assign(n, 1);
  scale->assign(n, 1.0);
  for (int line = 0; line < WeightLineCount(); line++) {
    const weight_line_t &l = WeightLine(line);
    const std::string name = l.name;
    bool fixed = name == "ValueP" || name == "ValueN" || name == "ValueB" || name == "ValueR" || name == "ValueQ" ||
                 name == "ValueK" || name == "Value" || name == "pfactor" || name == "Quad" ||
                 name == "EndingKing" || name == "KBNK";
    double step = 1.0;
    // Sixteenths and 256ths of a centipawn move in larger steps, eighths in smaller.
    if (name == "mobilityO" || name == "mobilityE" || name == "centercontrol" || name == "attackenemyking") step = 4;
    if (name == "KingAttackWeight") step = 4;
    if (name == "factor") step = 0.1;
    for (int i = 0; i < l.count; i++) {
      (*tuned)[WeightFlatStart(line) + i] = !fixed;
      (*scale)[WeightFlatStart(line) + i] = step;
    }
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char **argv) {
  settings_t s;
  if (!ParseArgs(argc, argv, &s)) {
    Usage();
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  BitBoardInit();
  HashKeyInit();
  EvalInit();
  PSTInit();
  MagicInit();
  MaterialInit();
  PTableInit(&PTable);
  PTableSetSize(&PTable, 1024);
  ETableInit(&ETable);
  ETableSetSize(&ETable, 1 << 20);
  EvalRandomize = 0;

  weights_t start;
  if (!s.start.empty()) {
    std::string error;
    if (!WeightsLoad(s.start.c_str(), &start, &error)) {
      fprintf(stderr, "tune: Error: %s\n", error.c_str());
      return 1;
    }
  } else {
    WeightsBuiltIn(&start);
  }
  WeightsInstall(&start);

  // Read the positions.
  std::ifstream in(s.positions);
  if (!in) {
    fprintf(stderr, "tune: cannot read %s\n", s.positions.c_str());
    return 1;
  }
  struct raw_t {
    std::string fen;
    float result;
    long game;
  };
  std::vector<raw_t> raw;
  std::string line;
  long bad = 0;
  while (std::getline(in, line)) {
    if (s.limit > 0 && static_cast<long>(raw.size()) >= s.limit) break;
    const size_t a = line.find('|');
    const size_t b = a == std::string::npos ? a : line.find('|', a + 1);
    const size_t c = b == std::string::npos ? b : line.find('|', b + 1);
    if (c == std::string::npos) {
      bad++;
      continue;
    }
    raw.push_back({line.substr(0, a), static_cast<float>(atof(line.substr(a + 1, b - a - 1).c_str())),
                   atol(line.substr(c + 1).c_str())});
  }

  // Traces, built on all threads, each with its own caches.
  std::vector<sample_t> samples(raw.size());
  std::vector<int> status(raw.size(), -1);
  Parallel(s.threads, raw.size(), [&](int, size_t b, size_t e) {
    ptable_t pt;
    etable_t et;
    PTableInit(&pt);
    PTableSetSize(&pt, 1 << 16);
    ETableInit(&et);
    ETableSetSize(&et, 1 << 20);
    for (size_t i = b; i < e; i++) {
      board_t board;
      if (BoardFromFen(&board, raw[i].fen.c_str(), 0) != FEN_SUCCESS || BoardCheckPlayable(&board) != PLAYABLE_OK) {
        status[i] = TRACE_REFUSALS;
        continue;
      }
      status[i] = TraceBuild(&board, &samples[i].trace, &pt, &et);
      samples[i].trace.groups.shrink_to_fit();
      samples[i].trace.coefs.shrink_to_fit();
      samples[i].result = raw[i].result;
    }
    PTableClear(&pt);
    ETableClear(&et);
  });
  long counts[TRACE_REFUSALS + 1] = {};
  std::vector<size_t> train, valid;
  for (size_t i = 0; i < raw.size(); i++) {
    counts[status[i]]++;
    if (status[i] != TRACE_OK) continue;
    // Whole games are held out, so that no position has a near twin on the other side.
    const uint64_t h = static_cast<uint64_t>(raw[i].game) * 0x9E3779B97F4A7C15ULL;
    ((h >> 32) % 10 == 0 ? valid : train).push_back(i);
  }
  printf("positions %zu (%ld lines unreadable): %ld covered, %ld unplayable", raw.size(), bad, counts[TRACE_OK],
         counts[TRACE_REFUSALS]);
  for (int r = 1; r < TRACE_REFUSALS; r++) printf(", %ld %s", counts[r], TraceRefusalName(r));
  printf("\ntraining %zu, validation %zu; %d threads; %.1f s\n", train.size(), valid.size(), s.threads,
         Seconds(started));
  raw.clear();
  raw.shrink_to_fit();
  if (train.empty() || valid.empty()) {
    fprintf(stderr, "tune: too few positions\n");
    return 1;
  }

  const int n = WeightFlatSize();
  std::vector<int> flat(n);
  WeightsToFlat(&start, flat.data());
  const double k = FitK(samples, train, flat.data(), s.threads);
  std::vector<double> w(flat.begin(), flat.end());
  std::vector<char> tuned;
  std::vector<double> step;
  Tunable(&tuned, &step);
  std::vector<int> lo(n), hi(n);
  for (int line = 0; line < WeightLineCount(); line++)
    for (int i = 0; i < WeightLine(line).count; i++) {
      lo[WeightFlatStart(line) + i] = WeightLine(line).min;
      hi[WeightFlatStart(line) + i] = WeightLine(line).max;
    }

  const double train0 = Error(samples, train, w.data(), k, s.threads);
  const double valid0 = Error(samples, valid, w.data(), k, s.threads);
  printf("K %.4f; start: training %.6f validation %.6f\n", k, train0, valid0);
  fflush(stdout);

  // Adam over mini-batches.
  const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
  std::vector<double> m(n, 0.0), v(n, 0.0);
  std::vector<std::vector<double>> grads(s.threads, std::vector<double>(n));
  std::vector<double> best = w;
  double best_valid = valid0, train_at_best = train0;
  int best_epoch = 0, since_best = 0;
  long t = 0;
  std::mt19937_64 rng(30);
  std::vector<size_t> order = train;
  const double ln10 = std::log(10.0);
  double rate = s.rate;
  for (int epoch = 1; epoch <= s.epochs; epoch++) {
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t at = 0; at < order.size(); at += s.batch) {
      const size_t end = std::min(order.size(), at + s.batch);
      const double inv = 1.0 / static_cast<double>(end - at);
      Parallel(s.threads, end - at, [&](int th, size_t b, size_t e) {
        std::vector<double> &g = grads[th];
        std::fill(g.begin(), g.end(), 0.0);
        for (size_t i = at + b; i < at + e; i++) {
          const sample_t &smp = samples[order[i]];
          const double sign = smp.trace.side == white ? 1 : -1;
          const double score = sign * TraceScoreReal(smp.trace, w.data());
          const double p = Sigmoid(k, score);
          // d/d(score) of (result - p)^2, then through the side to move's view.
          const double d = -2 * (smp.result - p) * p * (1 - p) * k * ln10 / 400 * inv;
          TraceGradient(smp.trace, w.data(), d * sign, g.data());
        }
      });
      t++;
      const double c1 = 1 - std::pow(beta1, static_cast<double>(t)), c2 = 1 - std::pow(beta2, static_cast<double>(t));
      for (int j = 0; j < n; j++) {
        if (!tuned[j]) continue;
        double g = 0;
        for (int th = 0; th < s.threads; th++) g += grads[th][j];
        m[j] = beta1 * m[j] + (1 - beta1) * g;
        v[j] = beta2 * v[j] + (1 - beta2) * g * g;
        w[j] -= rate * step[j] * (m[j] / c1) / (std::sqrt(v[j] / c2) + eps);
        w[j] = std::min<double>(hi[j], std::max<double>(lo[j], w[j]));
      }
    }
    const double te = Error(samples, train, w.data(), k, s.threads);
    const double ve = Error(samples, valid, w.data(), k, s.threads);
    const bool improved = ve < best_valid - 1e-7;
    printf("epoch %3d  training %.6f  validation %.6f%s  %.0f s\n", epoch, te, ve, improved ? "  best" : "",
           Seconds(started));
    fflush(stdout);
    if (improved) {
      best = w;
      best_valid = ve;
      train_at_best = te;
      best_epoch = epoch;
      since_best = 0;
    } else {
      if (++since_best >= s.patience) break;
      // Smaller steps from the best point so far, where the noise of the batches dominates.
      w = best;
      rate /= 2;
    }
  }

  // Whole numbers inside every range; the sums are checked as any file is.
  std::vector<int> out(n);
  for (int j = 0; j < n; j++) out[j] = static_cast<int>(std::lround(best[j]));
  weights_t result = start;
  WeightsFromFlat(&result, out.data());
  int blame = 0;
  const std::string why = WeightsCheckSums(&result, &blame);
  if (!why.empty()) {
    fprintf(stderr, "tune: the fitted weights break a bound (%s): %s\n", WeightLine(blame).name, why.c_str());
    return 1;
  }
  std::vector<int> rounded(n);
  WeightsToFlat(&result, rounded.data());
  const double exact_valid = ErrorExact(samples, valid, rounded.data(), k, s.threads);
  char head[512];
  snprintf(head, sizeof head,
           "# Fitted by tools/tune (Texel's method) to %zu positions of %s: K %.4f, epoch %d of the best\n"
           "# validation error; error training %.6f -> %.6f, validation %.6f -> %.6f (%.6f rounded).\n",
           train.size() + valid.size(), s.positions.substr(s.positions.rfind('/') + 1).c_str(), k, best_epoch, train0, train_at_best, valid0, best_valid,
           exact_valid);
  const std::string text = head + WeightsFormat(&result);
  FILE *f = fopen(s.out.c_str(), "w");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    fprintf(stderr, "tune: cannot write %s\n", s.out.c_str());
    return 1;
  }
  printf("best epoch %d: validation %.6f (rounded weights %.6f); wrote %s; %.0f s\n", best_epoch, best_valid,
         exact_valid, s.out.c_str(), Seconds(started));
  return 0;
}
