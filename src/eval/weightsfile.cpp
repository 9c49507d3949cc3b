/*
 * Converts evaluation weights between text, a weights_t record and a flat vector of integers, and
 * puts a record into force for the engine. The table LINES drives the conversions: an entry holds
 * a name, a value count, an accessor and a range, so parsing, writing and flattening agree without
 * code per weight. Reading runs from WeightsLoad to WeightsParse, which fills a local record,
 * derives the rows the text does not carry, runs WeightsCheckSums and only then copies the record
 * out. Parsed weights take effect only through WeightsInstall, which changes engine-wide state and
 * so must not run during a search.
 */
#include "eval/weightsfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/piece.h"
#include "board/material.h"
#include "eval/materialfill.h"
#include "base/fileio.h"

namespace {

// The weights the table holds now: the built-in ones until MaterialSetWeights.
material_weights_t held = {{0, 100, 350, 350, 550, 1100, 0, 0}, 2, 4};

// Refills Material for the named piece values (pawn ... queen) and trade-down
// weights, when they differ from those it holds. Not while a search runs.
void MaterialSetWeights(const int value[8], int tradepawns, int tradepiece) {
  // Slots outside pawn ... queen stay 0 whatever the caller passes, and the comparison below skips
  // them too.
  material_weights_t w{};
  for (int p = pawn; p <= queen; p++) w.value[p] = value[p];
  w.tradepawns = tradepawns;
  w.tradepiece = tradepiece;
  // The early return is right only while held describes what Material contains, so anything that
  // refills Material by another way must update held as well. That is why held is assigned right
  // after MaterialFill.
  bool same = w.tradepawns == held.tradepawns && w.tradepiece == held.tradepiece;
  for (int p = pawn; p <= queen; p++) same = same && w.value[p] == held.value[p];
  if (same) return;
  MaterialFill(w, Material);
  held = w;
}


constexpr int I16_MIN = -32768;
constexpr int I16_MAX = 32767;

// Longest file and line read: a weights file is a few kilobytes.
constexpr size_t MAX_FILE = size_t{1} << 20;
// Counted before a comment is cut off, so a long comment can exceed it too.
constexpr size_t MAX_LINE = size_t{64} << 10;

// The two optional lines of the win/draw/loss model, in tenths of a centipawn.
const char *const WDL_LINES[2] = {"wdl_centre", "wdl_scale"};
constexpr long WDL_TENTHS_MAX = 30000;

// The result is also the first index of weights_t::wdl: 0 for the centres, 1 for the scales, and
// -1 for another name.
int WdlLineFind(const std::string &name) {
  for (int k = 0; k < 2; k++)
    if (name == WDL_LINES[k]) return k;
  return -1;
}

// Rounds to the nearest tenth: a centre of 12.34 becomes 123, which WeightsInstall turns back into
// 12.3. A model taken from the engine can therefore change slightly on the way through a record.
void WdlToTenths(const wdl_model_t *model, int32_t wdl[2][WDL_BUCKETS]) {
  for (int b = 0; b < WDL_BUCKETS; b++) {
    wdl[0][b] = static_cast<int32_t>(std::lround(model->bucket[b].centre * 10));
    wdl[1][b] = static_cast<int32_t>(std::lround(model->bucket[b].scale * 10));
  }
}

// The field's own name becomes the name in the file through #f, so renaming a field in eval_t
// changes the file format. The lambdas capture nothing, which lets them convert to the plain
// function pointer in weight_line_t.
#define W_SCALAR(f) {#f, 1, [](weights_t *w, int) { return &w->eval.f; }, I16_MIN, I16_MAX, nullptr}
#define W_RANGED(f, lo, hi, why) {#f, 1, [](weights_t *w, int) { return &w->eval.f; }, lo, hi, why}
// n must not exceed the field's array length: the accessor does no bounds check, and the loops
// over a line run i from 0 to n - 1.
#define W_ROW(f, n) {#f, n, [](weights_t *w, int i) { return &w->eval.f[i]; }, I16_MIN, I16_MAX, nullptr}
#define W_ROW_RANGED(f, n, lo, hi, why) {#f, n, [](weights_t *w, int i) { return &w->eval.f[i]; }, lo, hi, why}
// White's row of a table by side and rank; Black's is derived.
#define W_WHITE(f) {#f, 8, [](weights_t *w, int i) { return &w->eval.f[0][i]; }, I16_MIN, I16_MAX, nullptr}
// i is the square and stage picks the opening (0) or ending (1) value, so the two stages of one
// piece become two separate lines.
#define W_PST(name, piece, stage) \
  {name, 64, [](weights_t *w, int i) { return &w->pst.v[piece][i][stage]; }, I16_MIN, I16_MAX, nullptr}

// These reasons are printed: WeightsParse appends them to the message when a value fits 16 bits
// but falls outside the narrower range of its line. W_SCALAR, W_ROW, W_WHITE and W_PST can pass
// nullptr because their range is the full 16 bits, so that message is never reached for them.
const char *const NON_NEGATIVE = "the game phase is counted down from the material";
const char *const DIVISOR = "the unstoppable-passer bonus divides by it";
const char *const KING_SCALE = "it scales the attack on the king in 32-bit arithmetic";
const char *const PHASE_SCALE = "it scales the king's shelter in 32-bit arithmetic";
const char *const QUAD = "it multiplies the queen's value in 32-bit arithmetic";

// The order here is the order of the written file and of the flat vector, so inserting or moving
// an entry shifts the flat index of the values after it. Parsing goes by name and accepts the
// lines in any order. WeightsParse demands each entry, so adding one makes older files fail as
// incomplete.
const weight_line_t LINES[] = {
    W_SCALAR(stm_bonusO),
    W_SCALAR(stm_bonusE),
    W_RANGED(ValueP, 0, I16_MAX, NON_NEGATIVE),
    W_RANGED(ValueN, 0, I16_MAX, NON_NEGATIVE),
    W_RANGED(ValueB, 0, I16_MAX, NON_NEGATIVE),
    W_RANGED(ValueR, 0, I16_MAX, NON_NEGATIVE),
    W_RANGED(ValueQ, 0, I16_MAX, NON_NEGATIVE),
    W_SCALAR(ValueK),
    W_ROW(Value, 7),
    W_ROW(ValueO, 7),
    W_ROW(ValueE, 7),
    W_SCALAR(tradepiece),
    W_SCALAR(tradepawns),
    W_SCALAR(rookmoved),
    W_SCALAR(kingmoved),
    W_SCALAR(notcastled),
    W_RANGED(pfactor, 1, I16_MAX, DIVISOR),
    W_SCALAR(earlyminorrepeat),
    W_SCALAR(undevelopedminor),
    W_SCALAR(eight_pawns),
    W_SCALAR(stonewall),
    W_SCALAR(earlywingpawnmove),
    W_SCALAR(earlycenterrepeat),
    W_SCALAR(pawnbaseattack),
    W_SCALAR(blockedpawn),
    W_SCALAR(connectedpp),
    W_SCALAR(doubled_pawn),
    W_SCALAR(isolated_pawn_open),
    W_SCALAR(isolated_doubled_pawn_open),
    W_SCALAR(isolated_pawn_normal),
    W_SCALAR(isolated_doubled_pawn_normal),
    W_SCALAR(pawn_endgame_bonus),
    W_WHITE(passerO),
    W_WHITE(passerE),
    W_WHITE(free_passerO),
    W_WHITE(free_passerE),
    W_SCALAR(knightonrim),
    W_SCALAR(outpostknight),
    W_SCALAR(pinnedknight),
    W_SCALAR(doubledbishops),
    W_SCALAR(outpostbishop),
    W_SCALAR(fianchetto),
    W_SCALAR(bishoptrapped),
    W_SCALAR(pinnedbishop),
    W_SCALAR(rook7rank),
    W_SCALAR(rooks7rank),
    W_SCALAR(rookhalffile),
    W_SCALAR(rookopenfile),
    W_SCALAR(rookbehindpp),
    W_SCALAR(rookinfrontpp),
    W_SCALAR(pinnedrook),
    W_SCALAR(rooktrapped),
    W_SCALAR(rookliberated),
    W_SCALAR(earlyqueenmove),
    W_SCALAR(pinnedqueen),
    W_SCALAR(queen_not_present),
    W_SCALAR(king_defender_deficit),
    W_SCALAR(king_back_rank_weak),
    W_SCALAR(rupture),
    W_ROW(mobilityO, 7),
    W_ROW(mobilityE, 7),
    W_ROW(attackenemyking, 7),
    W_ROW(centercontrol, 7),
    W_SCALAR(pawn_mobility),
    W_SCALAR(backward_pawn),
    W_SCALAR(backward_pawn_phase),
    W_SCALAR(pawn_storm),
    W_SCALAR(pawn_storm_distance),
    W_SCALAR(king_passer_distance),
    {"Quad", 8, [](weights_t *w, int i) { return &w->eval.Quad[0][i]; }, -1024, 1024, QUAD},
    W_ROW_RANGED(KingAttackWeight, 16, 0, 512, KING_SCALE),
    W_ROW(pawncover, 9),
    W_ROW_RANGED(factor, 9, 0, 512, PHASE_SCALE),
    W_ROW(dist_penalty, 8),
    W_ROW(EndingKing, 64),
    W_ROW(KBNK, 64),
    W_PST("pst_pawnO", pawn, 0),
    W_PST("pst_pawnE", pawn, 1),
    W_PST("pst_knightO", knight, 0),
    W_PST("pst_knightE", knight, 1),
    W_PST("pst_bishopO", bishop, 0),
    W_PST("pst_bishopE", bishop, 1),
    W_PST("pst_rookO", rook, 0),
    W_PST("pst_rookE", rook, 1),
    W_PST("pst_queenO", queen, 0),
    W_PST("pst_queenE", queen, 1),
    W_PST("pst_kingO", king, 0),
    W_PST("pst_kingE", king, 1),
};

constexpr int LINE_COUNT = static_cast<int>(sizeof LINES / sizeof LINES[0]);

// Comment lines written before the line of that name.
struct heading_t {
  // Must equal a name in LINES exactly; WeightsFormat compares the two while writing, and a
  // heading that matches no line is not written.
  const char *before;
  const char *text;
};
const heading_t HEADINGS[] = {
    {"stm_bonusO", "# Side to move, opening and ending."},
    {"ValueP", "# Piece values: the named ones (material thresholds), by Piece (empty, pawn ... king) for the\n"
               "# board's material, and the opening and ending material the evaluation adds up."},
    {"tradepiece", "# Trade-down bonus of the material table."},
    {"rookmoved", "# Development, pawn structure, pieces and king safety, in centipawns."},
    {"passerO", "# Passed pawns by rank 1 ... 8 (White's; Black's read from rank 8 down)."},
    {"mobilityO", "# Mobility and centre control per attacked square in 1/16 centipawn, and the weight of an\n"
                  "# attack next to the enemy king, by Piece."},
    {"pawn_mobility", "# Pawn mobility, backward pawns (plus per phase step), pawn storm (plus per step of distance),\n"
                      "# the ending king's distance to a passer."},
    {"Quad", "# Passer progress by rank (unstoppable passer); king attack scale by attackers (1/256); pawn\n"
             "# cover; king-safety scale by phase (1/8); king distance penalty; ending king centralisation;\n"
             "# bishop and knight mate corners."},
    {"pst_pawnO", "# Piece-square values of White, squares a1, b1 ... h8; Black's are the mirrored negation."},
};

// Rows the file gives for White only: Black's is White's read from the other end.
void MirrorRows(eval_t *e) {
  // Index 0 is rank 1, so Black's entry for index 1 takes White's entry for index 6. Only side 1
  // is written, which makes a repeated call harmless.
  for (int r = 0; r < 8; r++) {
    e->passerO[1][r] = e->passerO[0][7 - r];
    e->passerE[1][r] = e->passerE[0][7 - r];
    e->free_passerO[1][r] = e->free_passerO[0][7 - r];
    e->free_passerE[1][r] = e->free_passerE[0][7 - r];
    e->Quad[1][r] = e->Quad[0][7 - r];
  }
}

// Declared apart from the definition because GCC does not accept the attribute on a definition. It
// makes the compiler check the arguments against the format string.
std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *fmt, ...) {
  // vsnprintf cuts longer text at 511 characters and still terminates it. Tokens from the file go
  // through Shown first, so they cannot fill the buffer.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// The largest and smallest sum one side's pieces can make from per-kind values
// in a legal position: a king, up to 2 knights, 2 bishops, 2 rooks, a queen and
// 8 pawns, each pawn also standing for a promoted piece. pawn_hi and pawn_lo are
// the pawn slot's extremes (a pawn or any piece it can become); piece_hi[k] and
// piece_lo[k] those of one piece of kind k; king_hi and king_lo the king's.
struct side_range_t {
  long hi, lo;
};
side_range_t SideRange(const long piece_hi[8], const long piece_lo[8], long pawn_hi, long pawn_lo, long king_hi,
                       long king_lo) {
  // Indexed by piece. The pawns are left out here and counted below as eight slots, so a promoted
  // queen comes on top of the original one.
  static constexpr int BASE[8] = {0, 0, 2, 2, 2, 1, 0, 0};
  side_range_t r{king_hi, king_lo};
  for (int k = knight; k <= queen; k++) {
    // Clamping at 0 stands for a piece that is off the board: a negative value cannot lower the
    // maximum, nor a positive one raise the minimum. The king is always present, so its range
    // enters unclamped. With values 100, 350, 350, 550 and 1100 the pieces give 700 + 700 + 1100 +
    // 1100 = 3600 and eight promoted queens 8800, so hi is 12400 and lo is 0.
    r.hi += BASE[k] * std::max(0L, piece_hi[k]);
    r.lo += BASE[k] * std::min(0L, piece_lo[k]);
  }
  r.hi += 8 * std::max(0L, pawn_hi);
  r.lo += 8 * std::min(0L, pawn_lo);
  return r;
}

// A kind has one value wherever it stands, so its high and low are the same. The king's value is
// left out, with 0 passed for both of its bounds.
side_range_t ValueRange(const int16_t value[7]) {
  long hi[8] = {}, lo[8] = {};
  long pawn_hi = value[pawn], pawn_lo = value[pawn];
  for (int k = knight; k <= queen; k++) {
    hi[k] = lo[k] = value[k];
    pawn_hi = std::max(pawn_hi, static_cast<long>(value[k]));
    pawn_lo = std::min(pawn_lo, static_cast<long>(value[k]));
  }
  return SideRange(hi, lo, pawn_hi, pawn_lo, 0, 0);
}

side_range_t PstRange(const pst_white_t &p, int stage) {
  // Only pawn ... king are filled in; SideRange reads just knight ... queen from these arrays, so
  // the other slots are never used.
  long hi[8], lo[8];
  long pawn_hi = LONG_MIN, pawn_lo = LONG_MAX, promoted_hi = LONG_MIN, promoted_lo = LONG_MAX;
  long king_hi = LONG_MIN, king_lo = LONG_MAX;
  for (int k = pawn; k <= king; k++) {
    // The limits are placeholders that the first square visited replaces, so a table of only
    // negative entries still gets its true maximum.
    hi[k] = LONG_MIN;
    lo[k] = LONG_MAX;
    for (int sq = 0; sq < 64; sq++) {
      // Pawns stand on ranks 2 to 7 only.
      if (k == pawn && (sq < 8 || sq >= 56)) continue;
      hi[k] = std::max(hi[k], static_cast<long>(p.v[k][sq][stage]));
      lo[k] = std::min(lo[k], static_cast<long>(p.v[k][sq][stage]));
    }
  }
  pawn_hi = hi[pawn];
  pawn_lo = lo[pawn];
  for (int k = knight; k <= queen; k++) {
    // A promoted piece may stand on any square, so the whole table of each kind counts, ranks 1
    // and 8 included. The result is a bound rather than a reachable sum, since two knights are
    // both credited with the same best square.
    promoted_hi = std::max(promoted_hi, hi[k]);
    promoted_lo = std::min(promoted_lo, lo[k]);
  }
  king_hi = hi[king];
  king_lo = lo[king];
  return SideRange(hi, lo, std::max(pawn_hi, promoted_hi), std::min(pawn_lo, promoted_lo), king_hi, king_lo);
}

// The line of the piece-square table of that stage with the largest entry in size.
int LargestPstLine(const pst_white_t &p, int stage) {
  static const char *const NAMES[2][7] = {
      {"", "pst_pawnO", "pst_knightO", "pst_bishopO", "pst_rookO", "pst_queenO", "pst_kingO"},
      {"", "pst_pawnE", "pst_knightE", "pst_bishopE", "pst_rookE", "pst_queenE", "pst_kingE"}};
  int best = pawn;
  // Starting below zero lets the first entry win even in an all-zero table. On a tie the earlier
  // piece keeps the blame.
  long size = -1;
  for (int k = pawn; k <= king; k++)
    for (int sq = 0; sq < 64; sq++) {
      const long v = std::labs(static_cast<long>(p.v[k][sq][stage]));
      if (v > size) {
        size = v;
        best = k;
      }
    }
  return WeightLineFind(NAMES[stage][best]);
}

// Parses a decimal integer that makes up the whole token; false when it is none.
bool ParseInt(const char *begin, const char *end, long *out) {
  const char *p = begin;
  bool negative = false;
  // Only one sign is accepted. An empty token or a lone sign then ends at p == end and is refused.
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p == end) return false;
  // Digits are no longer added once v has nine significant ones, so 123456789012 yields 123456789.
  // The result is exact only for shorter numbers, which is enough for the range checks of the
  // callers.
  long v = 0;
  for (; p < end; p++) {
    if (*p < '0' || *p > '9') return false;
    // Anything this long is out of range anyway; stop before overflowing (long may be 32 bits).
    if (v < 100000000L) v = v * 10 + (*p - '0');
  }
  *out = negative ? -v : v;
  return true;
}

// A token shown in a message: cut short and with unprintable bytes as '?'.
std::string Shown(const char *begin, const char *end) {
  std::string s;
  // The test works whether char is signed or not: bytes from 128 up are either negative or above
  // 126, and both become '?'.
  for (const char *p = begin; p < end && s.size() < 40; p++) s += (*p >= 32 && *p < 127) ? *p : '?';
  if (end - begin > 40) s += "...";
  return s;
}

// Counting '\r' as blank lets files with CRLF line ends parse. '\n' is absent because the text is
// split at it beforehand.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int WeightLineCount() { return LINE_COUNT; }

// The index is not checked; it must lie in 0 ... WeightLineCount() - 1, so test the -1 of
// WeightLineFind first.
const weight_line_t &WeightLine(int line) { return LINES[line]; }

int WeightLineFind(const char *name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < LINE_COUNT; i++)
    if (strcmp(LINES[i].name, name) == 0) return i;
  return -1;
}

int WeightFlatStart(int line) {
  // Running totals of the counts, built once on the first call. The extra last entry is the total,
  // which WeightFlatSize reads by passing LINE_COUNT. Eight single weights come first, so Value
  // starts at 8 and, with its 7 values, ValueO at 15.
  static const std::vector<int> starts = [] {
    std::vector<int> s(LINE_COUNT + 1, 0);
    for (int i = 0; i < LINE_COUNT; i++) s[i + 1] = s[i] + LINES[i].count;
    return s;
  }();
  return starts[line];
}

int WeightFlatSize() { return WeightFlatStart(LINE_COUNT); }

int WeightFlatIndex(const char *name, int i) {
  const int line = WeightLineFind(name);
  // Checking i against the line's own count keeps an index from running into the next line. For
  // ValueO, i = 2 gives 17 and i = 7 gives -1.
  if (line < 0 || i < 0 || i >= LINES[line].count) return -1;
  return WeightFlatStart(line) + i;
}

void WeightsToFlat(const weights_t *w, int *flat) {
  // The accessors take a non-const record, so a copy is read instead of casting const away. flat
  // must have room for WeightFlatSize() values.
  weights_t copy = *w;
  int n = 0;
  for (const weight_line_t &l : LINES)
    for (int i = 0; i < l.count; i++) flat[n++] = *l.at(&copy, i);
}

void WeightsFromFlat(weights_t *w, const int *flat) {
  int n = 0;
  for (const weight_line_t &l : LINES)
    for (int i = 0; i < l.count; i++) {
      // Values are clamped to the 16-bit field only: 40000 is stored as 32767. The narrower ranges
      // of LINES and the sums of WeightsCheckSums are not applied here, and w->wdl keeps what it
      // held.
      const int v = flat[n++];
      *l.at(w, i) = static_cast<int16_t>(v < I16_MIN ? I16_MIN : v > I16_MAX ? I16_MAX : v);
    }
  WeightsDeriveRows(w);
}

void WeightsDeriveRows(weights_t *w) {
  // Needed after any change to White's rows, because the accessors reach only side 0 of these
  // tables.
  MirrorRows(&w->eval);
  eval_t defaults;
  EvalDefaults(&defaults);
  // The seeds have no line in LINES. WeightsParse starts from a zeroed record, so without these
  // copies a loaded file would leave them at 0.
  w->eval.passer_seedO = defaults.passer_seedO;
  w->eval.passer_seedE = defaults.passer_seedE;
  w->eval.free_passer_seedO = defaults.free_passer_seedO;
  w->eval.free_passer_seedE = defaults.free_passer_seedE;
}

void WeightsBuiltIn(weights_t *w) {
  *w = weights_t{};
  EvalDefaults(&w->eval);
  PSTBuiltIn(&w->pst);
  WdlToTenths(WdlDefaultModel(), w->wdl);
}

void WeightsCurrent(weights_t *w) {
  *w = weights_t{};
  // Unlike WeightsBuiltIn, this reads the engine's live state, including changes made since the
  // last install.
  w->eval = evals;
  PSTWhite(&w->pst);
  WdlToTenths(&WdlModel, w->wdl);
}

std::string WeightsCheckSums(weights_t *w, int *line) {
  const eval_t &e = w->eval;
  // The board and static exchange read the values by Piece and by name alike.
  const int16_t named[7] = {0, e.ValueP, e.ValueN, e.ValueB, e.ValueR, e.ValueQ, e.ValueK};
  static const char *const NAMED[7] = {"0", "ValueP", "ValueN", "ValueB", "ValueR", "ValueQ", "ValueK"};
  // Slot 0, the empty square, must be 0. The message counts values from 1, as a reader of the file
  // would. *line is written only on a failure.
  for (int k = 0; k < 7; k++) {
    if (e.Value[k] != named[k]) {
      *line = WeightLineFind("Value");
      return Format("Value value %d is %d but must equal %s (%d): the board counts material both ways", k + 1,
                    e.Value[k], NAMED[k], named[k]);
    }
  }

  struct sum_t {
    const char *line, *what;
    const int16_t *values;
  };
  const sum_t sums[] = {{"Value", "material of one side", e.Value},
                        {"ValueO", "opening material balance (O)", e.ValueO},
                        {"ValueE", "ending material balance (E)", e.ValueE}};
  for (const sum_t &s : sums) {
    const side_range_t r = ValueRange(s.values);
    // One side's material is a sum of its own; the balances are one side's less the other's.
    const bool balance = s.values != e.Value;
    // A balance is largest when one side is at its best and the other at its worst. A side ranging
    // over 0 ... 12400 gives a balance of -12400 ... 12400.
    const long hi = balance ? r.hi - r.lo : r.hi, lo = balance ? r.lo - r.hi : r.lo;
    if (hi > I16_MAX || lo < I16_MIN) {
      *line = WeightLineFind(s.line);
      return Format("the board's %s can reach %ld in a legal position, beyond its 16-bit sum (%d ... %d)", s.what,
                    hi > I16_MAX ? hi : lo, I16_MIN, I16_MAX);
    }
  }
  for (int stage = 0; stage < 2; stage++) {
    const side_range_t r = PstRange(w->pst, stage);
    // The lowest balance is the exact negative of this, so testing the upper end covers both.
    const long hi = r.hi - r.lo;
    if (hi > I16_MAX) {
      *line = LargestPstLine(w->pst, stage);
      return Format("the board's %s piece-square sum (%s) can reach %ld in a legal position, beyond its 16-bit sum "
                    "(%d ... %d)",
                    stage == 0 ? "opening" : "ending", stage == 0 ? "PSTO" : "PSTE", hi, I16_MIN, I16_MAX);
    }
  }
  // Trade-down bonus: pawns of both sides (0 ... 16) and pieces (0 ... 14).
  long worst = 0;
  // The bonus is linear in both counts, so its extremes lie at the corners of the range. With
  // tradepawns 4 and tradepiece 2 the corners are 0, -28, 64 and 36, and worst is 64.
  for (int pawns : {0, 16})
    for (int pieces : {0, 14})
      worst = std::max(worst, std::labs(static_cast<long>(e.tradepawns) * pawns - static_cast<long>(e.tradepiece) * pieces));
  if (worst > I16_MAX) {
    *line = WeightLineFind(std::labs(16L * e.tradepawns) >= std::labs(14L * e.tradepiece) ? "tradepawns" : "tradepiece");
    return Format("the material table's trade-down bonus can reach %ld, beyond its 16-bit field (%d ... %d)", worst,
                  I16_MIN, I16_MAX);
  }
  return "";
}

bool WeightsParse(const char *text, size_t len, const char *filename, weights_t *out, std::string *error) {
  const char *file = filename ? filename : "";
  // Filled instead of *out, so that an error halfway through leaves the caller's record alone.
  weights_t w{};
  std::vector<int> seen(LINE_COUNT, 0);  // the file line that gave each weight, 0 for none
  int wdl_seen[2] = {0, 0};
  int line_no = 0;
  // Returns false so that each error can be reported and left with one return statement.
  auto fail = [&](int at, const std::string &why) {
    *error = Format("%s:%d: %s", file, at, why.c_str());
    return false;
  };
  if (len > MAX_FILE) return fail(1, Format("longer than %zu bytes: no weights file", MAX_FILE));

  size_t pos = 0;
  while (pos < len) {
    line_no++;
    const char *begin = text + pos;
    // memchr with explicit lengths is used because the text need not end in a zero byte and may
    // contain some.
    const char *nl = static_cast<const char *>(memchr(begin, '\n', len - pos));
    const char *end = nl ? nl : text + len;
    // Must be computed before end is moved back to a '#', or the next round would start inside the
    // comment.
    pos = static_cast<size_t>(end - text) + (nl ? 1 : 0);
    if (static_cast<size_t>(end - begin) > MAX_LINE) return fail(line_no, Format("longer than %zu characters", MAX_LINE));
    const char *hash = static_cast<const char *>(memchr(begin, '#', static_cast<size_t>(end - begin)));
    if (hash) end = hash;

    // Words of the line.
    std::vector<std::pair<const char *, const char *>> words;
    for (const char *p = begin; p < end;) {
      while (p < end && IsBlank(*p)) p++;
      if (p == end) break;
      const char *q = p;
      while (q < end && !IsBlank(*q)) q++;
      words.emplace_back(p, q);
      p = q;
    }
    if (words.empty()) continue;

    const std::string name(words[0].first, words[0].second);
    // The win/draw/loss model: optional, both lines or none.
    const int wdl = WdlLineFind(name);
    if (wdl >= 0) {
      if (wdl_seen[wdl]) return fail(line_no, Format("%s given twice (first on line %d)", WDL_LINES[wdl], wdl_seen[wdl]));
      const int count = static_cast<int>(words.size()) - 1;
      if (count != WDL_BUCKETS)
        return fail(line_no, Format("%s takes %d values, found %d", WDL_LINES[wdl], WDL_BUCKETS, count));
      for (int i = 0; i < count; i++) {
        long v;
        const auto &word = words[static_cast<size_t>(i) + 1];
        if (!ParseInt(word.first, word.second, &v))
          return fail(line_no, Format("%s: \"%s\" is no whole number", WDL_LINES[wdl], Shown(word.first, word.second).c_str()));
        // The smallest accepted value is 1, so a first centre of 0 can only mean that no model was
        // given; WeightsFormat and WeightsInstall test for just that. The range corresponds to 0.1
        // ... 3000.0 centipawns.
        if (v < 1 || v > WDL_TENTHS_MAX)
          return fail(line_no, Format("%s value %d: %ld is outside 1 ... %ld tenths of a centipawn", WDL_LINES[wdl], i + 1,
                                      v, WDL_TENTHS_MAX));
        w.wdl[wdl][i] = static_cast<int32_t>(v);
      }
      wdl_seen[wdl] = line_no;
      continue;
    }
    // strcmp stops at a zero byte, so a name such as "ValueP" followed by one and more characters
    // would pass as ValueP without this test.
    const int index = name.find('\0') == std::string::npos ? WeightLineFind(name.c_str()) : -1;
    if (index < 0) return fail(line_no, Format("unknown weight \"%s\"", Shown(words[0].first, words[0].second).c_str()));
    const weight_line_t &l = LINES[index];
    if (seen[index]) return fail(line_no, Format("%s given twice (first on line %d)", l.name, seen[index]));
    const int count = static_cast<int>(words.size()) - 1;
    if (count != l.count)
      return fail(line_no, Format("%s takes %d value%s, found %d", l.name, l.count, l.count == 1 ? "" : "s", count));
    for (int i = 0; i < count; i++) {
      long v;
      const auto &word = words[static_cast<size_t>(i) + 1];
      if (!ParseInt(word.first, word.second, &v))
        return fail(line_no, Format("%s: \"%s\" is no whole number", l.name, Shown(word.first, word.second).c_str()));
      // Prints the token rather than v, because ParseInt drops the later digits of a very long
      // number.
      if (v < I16_MIN || v > I16_MAX)
        return fail(line_no, Format("%s value %d: %s does not fit its 16-bit field (%d ... %d)", l.name, i + 1,
                                    Shown(word.first, word.second).c_str(), I16_MIN, I16_MAX));
      if (v < l.min || v > l.max)
        return fail(line_no, Format("%s value %d: %ld is outside %d ... %d: %s", l.name, i + 1, v, l.min, l.max, l.why));
      *l.at(&w, i) = static_cast<int16_t>(v);
    }
    seen[index] = line_no;
  }

  // Reports the first absent weight in the order of LINES, at the last line read.
  for (int i = 0; i < LINE_COUNT; i++)
    if (!seen[i]) return fail(line_no < 1 ? 1 : line_no, Format("missing weight %s", LINES[i].name));
  for (int k = 0; k < 2; k++)
    if (wdl_seen[k] && !wdl_seen[1 - k])
      return fail(wdl_seen[k], Format("%s without %s: the model needs both", WDL_LINES[k], WDL_LINES[1 - k]));

  WeightsDeriveRows(&w);
  int blame = 0;
  // Runs once no weight is missing, so the sums never see a half-filled record and seen[blame] is
  // a real line of the file.
  const std::string why = WeightsCheckSums(&w, &blame);
  if (!why.empty()) return fail(blame >= 0 ? seen[blame] : line_no, why);
  *out = w;
  return true;
}

bool WeightsLoad(const char *path, weights_t *out, std::string *error) {
  const char *name = path ? path : "";
  // An empty path is caught here, so the message below does not use an errno left over from
  // something else.
  FILE *f = name[0] ? FileOpenRead(name, "rb") : nullptr;
  if (f == nullptr) {
    *error = Format("%s: %s", name, name[0] ? strerror(errno) : "no file name");
    return false;
  }
  std::vector<char> text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    text.insert(text.end(), buf, buf + n);
    // Stops soon after the limit, so a huge file is not read to its end. The text is then longer
    // than MAX_FILE, which makes WeightsParse refuse it instead of accepting a cut-off file.
    if (text.size() > MAX_FILE) break;
  }
  // The error flag belongs to the stream and must be read before fclose.
  const bool bad = ferror(f) != 0;
  fclose(f);
  if (bad) {
    *error = Format("%s: read error", name);
    return false;
  }
  return WeightsParse(text.data(), text.size(), name, out, error);
}

std::string WeightsFormat(const weights_t *w) {
  weights_t copy = *w;
  std::string s = "# qelchess evaluation weights: one weight or table per line, \"name value ...\".\n";
  for (const weight_line_t &l : LINES) {
    // A heading goes directly before the line it names, with an empty line above it. Both start
    // with characters that the parser skips, so the output can be read back.
    for (const heading_t &h : HEADINGS)
      if (strcmp(h.before, l.name) == 0) s += std::string("\n") + h.text + "\n";
    s += l.name;
    for (int i = 0; i < l.count; i++) s += " " + std::to_string(*l.at(&copy, i));
    s += "\n";
  }
  // Left out when the record has no model, since WeightsParse would refuse zeros on these lines.
  if (w->wdl[0][0] != 0) {
    s += "\n# Win/draw/loss model of UCI_ShowWDL (optional): per material bucket, the centre and the\n"
         "# scale of the logistic curve in tenths of a centipawn.\n";
    for (int k = 0; k < 2; k++) {
      s += WDL_LINES[k];
      for (int b = 0; b < WDL_BUCKETS; b++) s += " " + std::to_string(w->wdl[k][b]);
      s += "\n";
    }
  }
  return s;
}

void WeightsInstall(const weights_t *w) {
  if (w == nullptr) {
    EvalSetBase(nullptr);
    PSTSetBase(nullptr);
  } else {
    EvalSetBase(&w->eval);
    PSTSetBase(&w->pst);
  }
  // The bases must be set before these two calls, which load evals and the piece-square tables
  // from them.
  EvalInit();
  PSTInit();
  // Read from evals, not from w, so that it also works for a null w; this is why it has to follow
  // EvalInit.
  int value[8] = {0, evals.ValueP, evals.ValueN, evals.ValueB, evals.ValueR, evals.ValueQ, 0, 0};
  MaterialSetWeights(value, evals.tradepawns, evals.tradepiece);
  // The built-in model goes in first, so one from an earlier install does not survive when w
  // brings none. Otherwise the buckets are replaced, with 1234 tenths becoming 123.4 centipawns.
  WdlModel = *WdlDefaultModel();
  if (w != nullptr && w->wdl[0][0] != 0)
    for (int b = 0; b < WDL_BUCKETS; b++) WdlModel.bucket[b] = {w->wdl[0][b] / 10.0, w->wdl[1][b] / 10.0};
}
