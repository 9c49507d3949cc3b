// Build-time generator of the two endgame bitbases:
//   KPK_         king and pawn against king, won/not won for the pawn's side;
//   KBPK_rank6_  king, bishop and a pawn on h6 against king, by bishop square.
// Both are solved by retrograde sweeps over every placement with a tiny move
// logic of their own (this program runs before the engine library exists).
// Usage: gen_bitbases OUTPUT.cpp
// Writes a C++ source that defines both tables; exits non-zero on failure.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum : uint8_t { DRAW = 0, WIN = 1, ILLEGAL = 2, UNKNOWN = 3 };

constexpr int WHITE = 0;
constexpr int BLACK = 1;

int File(int sq) { return sq & 7; }
int Rank(int sq) { return sq >> 3; }

int Dist(int a, int b) {
  int df = std::abs(File(a) - File(b));
  int dr = std::abs(Rank(a) - Rank(b));
  return df > dr ? df : dr;
}

uint64_t Bit(int sq) { return uint64_t{1} << sq; }

// King steps from every square (plain a1 = bit 0 order inside this program).
uint64_t king_steps[64];

void InitSteps() {
  for (int s = 0; s < 64; ++s) {
    king_steps[s] = 0;
    for (int t = 0; t < 64; ++t)
      if (t != s && Dist(s, t) == 1) king_steps[s] |= Bit(t);
  }
}

// Squares a white pawn on sq attacks.
uint64_t PawnAttacks(int sq) {
  uint64_t a = 0;
  if (Rank(sq) < 7) {
    if (File(sq) > 0) a |= Bit(sq + 7);
    if (File(sq) < 7) a |= Bit(sq + 9);
  }
  return a;
}

// Slider attacks from sq along the given (file, rank) steps, stopped by occ.
uint64_t SlideAttacks(int sq, uint64_t occ, const int (*steps)[2], int n) {
  uint64_t a = 0;
  for (int i = 0; i < n; ++i) {
    int f = File(sq) + steps[i][0];
    int r = Rank(sq) + steps[i][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      int t = r * 8 + f;
      a |= Bit(t);
      if (occ & Bit(t)) break;
      f += steps[i][0];
      r += steps[i][1];
    }
  }
  return a;
}

const int DIAG[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int ORTH[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

uint64_t BishopAttacks(int sq, uint64_t occ) { return SlideAttacks(sq, occ, DIAG, 4); }
uint64_t RookAttacks(int sq, uint64_t occ) { return SlideAttacks(sq, occ, ORTH, 4); }

bool SameColour(int a, int b) { return ((File(a) + Rank(a)) & 1) == ((File(b) + Rank(b)) & 1); }

// ---------------------------------------------------------------------------
// King and pawn against king.

// Index: side, white king, black king, pawn square.
size_t KpkIndex(int side, int wk, int bk, int wp) {
  return ((static_cast<size_t>(side) * 64 + wk) * 64 + bk) * 64 + wp;
}

std::vector<uint8_t> kpk(2 * 64 * 64 * 64);

// The white piece on the eighth rank after promotion, Black to move: it is
// lost when the black king can take it undefended; a promotion that leaves
// Black stalemated wins nothing either.  The queen is tried first; where it
// stalemates, a rook (which covers fewer squares) may still win.  Knight and
// bishop alone never win.
bool KpkPromotionWins(int wk, int bk, int sq) {
  if (Dist(bk, sq) == 1 && Dist(wk, sq) != 1) return false;
  for (int piece = 0; piece < 2; ++piece) {
    // Only the white king blocks: the black king does not shield squares behind itself.
    uint64_t occ = Bit(wk) | Bit(sq);
    uint64_t att = piece == 0 ? (BishopAttacks(sq, occ) | RookAttacks(sq, occ)) : RookAttacks(sq, occ);
    uint64_t covered = king_steps[wk] | att;
    bool in_check = (att & Bit(bk)) != 0;
    uint64_t escapes = king_steps[bk] & ~covered & ~Bit(wk);
    // Taking the promoted piece is among the escapes only when it is undefended,
    // which was handled above.
    escapes &= ~Bit(sq);
    if (in_check || escapes) return true;
  }
  return false;
}

bool KpkBlackInCheck(int bk, int wp) {
  return (PawnAttacks(wp) & Bit(bk)) != 0;
}

// Black king moves from a position with the pawn on ranks 2-7.
// Calls f(new_bk, captured_pawn).
template <typename F>
void KpkBlackMoves(int wk, int bk, int wp, F f) {
  uint64_t covered = king_steps[wk] | PawnAttacks(wp);
  uint64_t targets = king_steps[bk] & ~covered & ~Bit(wk);
  for (int t = 0; t < 64; ++t)
    if (targets & Bit(t)) f(t, t == wp);
}

// White moves; calls f(new_wk, new_wp).  A promotion lands on the eighth rank.
template <typename F>
void KpkWhiteMoves(int wk, int bk, int wp, F f) {
  uint64_t targets = king_steps[wk] & ~king_steps[bk] & ~Bit(bk) & ~Bit(wp);
  for (int t = 0; t < 64; ++t)
    if (targets & Bit(t)) f(t, wp);
  int up = wp + 8;
  if (up != wk && up != bk) {
    f(wk, up);
    if (Rank(wp) == 1 && wp + 16 != wk && wp + 16 != bk) f(wk, wp + 16);
  }
}

void SolveKpk() {
  for (int side = 0; side < 2; ++side)
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int wp = 0; wp < 64; ++wp) {
          uint8_t& e = kpk[KpkIndex(side, wk, bk, wp)];
          if (wk == bk || wk == wp || bk == wp || Rank(wp) == 0 || (Rank(wp) == 7 && side == WHITE)) {
            e = ILLEGAL;
            continue;
          }
          bool kings_touch = Dist(wk, bk) == 1;
          if (kings_touch) {
            e = ILLEGAL;
            continue;
          }
          if (Rank(wp) == 7) {
            e = KpkPromotionWins(wk, bk, wp) ? WIN : DRAW;
            continue;
          }
          if (side == WHITE && KpkBlackInCheck(bk, wp)) {
            e = ILLEGAL;
            continue;
          }
          bool any = false;
          if (side == WHITE)
            KpkWhiteMoves(wk, bk, wp, [&](int, int) { any = true; });
          else
            KpkBlackMoves(wk, bk, wp, [&](int, bool) { any = true; });
          bool in_check = side == BLACK && KpkBlackInCheck(bk, wp);
          e = (!any && !in_check) ? DRAW : UNKNOWN;
        }

  for (bool changed = true; changed;) {
    changed = false;
    for (int side = 0; side < 2; ++side)
      for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
          for (int wp = 8; wp < 56; ++wp) {
            uint8_t& e = kpk[KpkIndex(side, wk, bk, wp)];
            if (e != UNKNOWN) continue;
            if (side == WHITE) {
              bool win = false, open = false;
              KpkWhiteMoves(wk, bk, wp, [&](int nwk, int nwp) {
                uint8_t r = kpk[KpkIndex(BLACK, nwk, bk, nwp)];
                if (r == WIN) win = true;
                if (r == UNKNOWN) open = true;
              });
              if (win) e = WIN;
              else if (!open) e = DRAW;
            } else {
              bool draw = false, open = false;
              KpkBlackMoves(wk, bk, wp, [&](int nbk, bool captured) {
                if (captured) {
                  draw = true;
                  return;
                }
                uint8_t r = kpk[KpkIndex(WHITE, wk, nbk, wp)];
                if (r == DRAW) draw = true;
                if (r == UNKNOWN) open = true;
              });
              if (draw) e = DRAW;
              else if (!open) e = WIN;
            }
            if (e != UNKNOWN) changed = true;
          }
  }
  for (auto& e : kpk)
    if (e == UNKNOWN) e = DRAW;
}

bool KpkWins(int side, int wk, int bk, int wp) { return kpk[KpkIndex(side, wk, bk, wp)] == WIN; }

// ---------------------------------------------------------------------------
// King, bishop and h-pawn against king.  The pawn stands on h6 or h7 (it can
// only go forward: there is nothing for it to capture but the king).

constexpr int H6 = 47;
constexpr int H7 = 55;
constexpr int H8 = 63;

// Index: side, white king, black king, bishop, pawn (0 = h6, 1 = h7).
size_t KbpkIndex(int side, int wk, int bk, int wb, int p) {
  return ((((static_cast<size_t>(side) * 64 + wk) * 64 + bk) * 64 + wb) * 2) + p;
}

std::vector<uint8_t> kbpk(2 * 64 * 64 * 64 * 2);

// Everything White attacks with king, bishop and pawn; the black king does not
// block the bishop (it cannot hide behind itself).
uint64_t KbpkWhiteCover(int wk, int bk, int wb, int wp) {
  uint64_t occ = (Bit(wk) | Bit(wb) | Bit(wp)) & ~Bit(bk);
  uint64_t c = king_steps[wk] | PawnAttacks(wp);
  if (wb >= 0) c |= BishopAttacks(wb, occ);
  return c;
}

bool KbpkBlackInCheck(int wk, int bk, int wb, int wp) { return (KbpkWhiteCover(wk, bk, wb, wp) & Bit(bk)) != 0; }

// Black king moves; f(new_bk, what) with what 0 quiet, 1 took the bishop, 2 took the pawn.
template <typename F>
void KbpkBlackMoves(int wk, int bk, int wb, int wp, F f) {
  uint64_t targets = king_steps[bk] & ~Bit(wk);
  for (int t = 0; t < 64; ++t) {
    if (!(targets & Bit(t))) continue;
    // After a capture the taken piece no longer attacks anything.
    int nb = t == wb ? -1 : wb;
    int np = t == wp ? -1 : wp;
    uint64_t occ = (Bit(wk) | (nb >= 0 ? Bit(nb) : 0) | (np >= 0 ? Bit(np) : 0));
    uint64_t c = king_steps[wk];
    if (np >= 0) c |= PawnAttacks(np);
    if (nb >= 0) c |= BishopAttacks(nb, occ);
    if (c & Bit(t)) continue;
    f(t, t == wb ? 1 : t == wp ? 2 : 0);
  }
}

// Promotion on h8 with Black to move: the best result over the four pieces.
// Taking an undefended new piece leaves king and bishop (a draw); taking the
// bishop leaves king and new piece, won for a queen or rook.  When Black can do
// neither and is not stalemated, queen and rook win; king, bishop and knight
// win; two bishops win only on opposite colours.
bool KbpkPromotionWins(int wk, int bk, int wb) {
  bool heavy_win = false, minor_win = false;
  for (int piece = 0; piece < 4; ++piece) {  // queen, rook, knight, bishop
    uint64_t occ_all = Bit(wk) | Bit(wb) | Bit(H8);
    auto piece_attacks = [&](uint64_t occ) -> uint64_t {
      switch (piece) {
        case 0: return BishopAttacks(H8, occ) | RookAttacks(H8, occ);
        case 1: return RookAttacks(H8, occ);
        case 2: return Bit(H8 - 10) | Bit(H8 - 17);  // f7, g6
        default: return BishopAttacks(H8, occ);
      }
    };
    bool can_take_new = false, can_take_bishop = false, any = false;
    uint64_t targets = king_steps[bk] & ~Bit(wk);
    for (int t = 0; t < 64; ++t) {
      if (!(targets & Bit(t))) continue;
      bool take_b = t == wb, take_new = t == H8;
      uint64_t occ = occ_all & ~Bit(t);
      uint64_t c = king_steps[wk];
      if (!take_b) c |= BishopAttacks(wb, occ);
      if (!take_new) c |= piece_attacks(occ);
      if (c & Bit(t)) continue;
      any = true;
      if (take_b) can_take_bishop = true;
      if (take_new) can_take_new = true;
    }
    uint64_t check_cover = BishopAttacks(wb, occ_all & ~Bit(bk)) | piece_attacks(occ_all & ~Bit(bk));
    bool in_check = (check_cover & Bit(bk)) != 0;
    bool win;
    if (!any) win = in_check;  // mate, or stalemate
    else if (can_take_new) win = false;
    else if (piece >= 2 && can_take_bishop) win = false;
    else if (piece == 3) win = !SameColour(wb, H8);
    else win = true;
    if (win && piece < 2) heavy_win = true;
    if (win && piece >= 2) minor_win = true;
  }
  return heavy_win || minor_win;
}

// White moves; f(new_wk, new_wb, new_p) with new_p 0 h6, 1 h7, 2 promoted.
template <typename F>
void KbpkWhiteMoves(int wk, int bk, int wb, int p, F f) {
  int wp = p == 0 ? H6 : H7;
  uint64_t own = Bit(wk) | Bit(wb) | Bit(wp);
  uint64_t kt = king_steps[wk] & ~king_steps[bk] & ~own & ~Bit(bk);
  for (int t = 0; t < 64; ++t)
    if (kt & Bit(t)) f(t, wb, p);
  uint64_t bt = BishopAttacks(wb, own | Bit(bk)) & ~own & ~Bit(bk);
  for (int t = 0; t < 64; ++t)
    if (bt & Bit(t)) f(wk, t, p);
  int up = wp + 8;
  if (up != wk && up != bk && up != wb) f(wk, wb, p + 1);
}

void SolveKbpk() {
  for (int side = 0; side < 2; ++side)
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int wb = 0; wb < 64; ++wb)
          for (int p = 0; p < 2; ++p) {
            int wp = p == 0 ? H6 : H7;
            uint8_t& e = kbpk[KbpkIndex(side, wk, bk, wb, p)];
            if (wk == bk || wk == wb || wk == wp || bk == wb || bk == wp || wb == wp || Dist(wk, bk) == 1) {
              e = ILLEGAL;
              continue;
            }
            bool check = KbpkBlackInCheck(wk, bk, wb, wp);
            if (side == WHITE && check) {
              e = ILLEGAL;
              continue;
            }
            bool any = false;
            if (side == WHITE)
              KbpkWhiteMoves(wk, bk, wb, p, [&](int, int, int) { any = true; });
            else
              KbpkBlackMoves(wk, bk, wb, wp, [&](int, int) { any = true; });
            if (!any) e = (side == BLACK && check) ? WIN : DRAW;
            else e = UNKNOWN;
          }

  // Promotions are terminal; cache their results per (white king, black king, bishop).
  std::vector<int8_t> promo(64 * 64 * 64, -1);
  auto promotion = [&](int wk, int bk, int wb) {
    int8_t& r = promo[(wk * 64 + bk) * 64 + wb];
    if (r < 0) r = KbpkPromotionWins(wk, bk, wb) ? 1 : 0;
    return r == 1;
  };

  for (bool changed = true; changed;) {
    changed = false;
    for (int side = 0; side < 2; ++side)
      for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
          for (int wb = 0; wb < 64; ++wb)
            for (int p = 0; p < 2; ++p) {
              uint8_t& e = kbpk[KbpkIndex(side, wk, bk, wb, p)];
              if (e != UNKNOWN) continue;
              int wp = p == 0 ? H6 : H7;
              if (side == WHITE) {
                bool win = false, open = false;
                KbpkWhiteMoves(wk, bk, wb, p, [&](int nwk, int nwb, int np) {
                  if (win) return;
                  if (np == 2) {
                    if (promotion(nwk, bk, nwb)) win = true;
                    return;
                  }
                  uint8_t r = kbpk[KbpkIndex(BLACK, nwk, bk, nwb, np)];
                  if (r == WIN) win = true;
                  if (r == UNKNOWN) open = true;
                });
                if (win) e = WIN;
                else if (!open) e = DRAW;
              } else {
                bool draw = false, open = false;
                KbpkBlackMoves(wk, bk, wb, wp, [&](int nbk, int what) {
                  if (draw) return;
                  if (what == 2) {  // king and bishop cannot mate
                    draw = true;
                    return;
                  }
                  uint8_t r;
                  if (what == 1)  // the pawn ending, White to move
                    r = KpkWins(WHITE, wk, nbk, wp) ? WIN : DRAW;
                  else
                    r = kbpk[KbpkIndex(WHITE, wk, nbk, wb, p)];
                  if (r == DRAW) draw = true;
                  if (r == UNKNOWN) open = true;
                });
                if (draw) e = DRAW;
                else if (!open) e = WIN;
              }
              if (e != UNKNOWN) changed = true;
            }
  }
  for (auto& e : kbpk)
    if (e == UNKNOWN) e = DRAW;
}

// The engine's bit order: square s is bit 63 - s.
uint64_t EngineBit(int sq) { return uint64_t{1} << (63 - sq); }

bool WriteTables(const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) {
    std::fprintf(stderr, "gen_bitbases: cannot write %s\n", path);
    return false;
  }
  std::fprintf(out,
               "// Generated at build time by tools/gen_bitbases.cpp; do not edit.\n"
               "#include \"eval/kbpk.h\"\n#include \"eval/kpk.h\"\n\n");
  std::fprintf(out, "const uint64_t KPK_[64][64][2] = {\n");
  for (int wk = 0; wk < 64; ++wk) {
    std::fprintf(out, "  {\n");
    for (int bk = 0; bk < 64; ++bk) {
      uint64_t w[2] = {0, 0};
      for (int side = 0; side < 2; ++side)
        for (int wp = 8; wp < 56; ++wp)
          if (KpkWins(side, wk, bk, wp)) w[side] |= EngineBit(wp);
      std::fprintf(out, "    {0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL},\n", w[0], w[1]);
    }
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "const uint64_t KBPK_rank6_[64][64][2] = {\n");
  for (int wk = 0; wk < 64; ++wk) {
    std::fprintf(out, "  {\n");
    for (int bk = 0; bk < 64; ++bk) {
      uint64_t w[2] = {0, 0};
      for (int side = 0; side < 2; ++side)
        for (int wb = 0; wb < 64; ++wb)
          if (kbpk[KbpkIndex(side, wk, bk, wb, 0)] == WIN) w[side] |= EngineBit(wb);
      std::fprintf(out, "    {0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL},\n", w[0], w[1]);
    }
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n");
  bool ok = std::ferror(out) == 0;
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "gen_bitbases: error writing %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_bitbases OUTPUT.cpp\n");
    return 2;
  }
  InitSteps();
  SolveKpk();
  SolveKbpk();
  return WriteTables(argv[1]) ? 0 : 1;
}
