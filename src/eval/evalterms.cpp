// The terms of the positional evaluation, one function per term and side.
#include <emmintrin.h>

#include <cstdint>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/magic.h"
#include "board/move.h"
#include "eval/eval.h"
#include "eval/evaldata.h"
#include "board/material.h"
#include "eval/ptable.h"
#include "eval/swap.h"

namespace {

inline int FileOf(int sq) { return sq & 7; }
inline int RankOf(int sq) { return sq >> 3; }

// Removes the lowest square of a non-empty set and returns it.
inline int PopSquare(BitBoard *set) {
  const int sq = leadz(*set);
  *set &= bitboards.NotBitPosArray[sq];
  return sq;
}

// Blend of an opening and an ending value by the position's phase256.
inline int Taper(const board_t *board, int opening, int ending) {
  const int p = Material[board->material_index].phase256;
  return ((255 - p) * opening + p * ending) / 256;
}

// The square a pawn of side on sq moves to, or -1 off the board (a set-up
// position may hold a pawn on its last rank).
inline int AheadOf(int side, int sq) {
  const int to = side == white ? sq + 8 : sq - 8;
  return to >= 0 && to < 64 ? to : -1;
}

// The square in front of a pawn as a set, empty off the board.
inline BitBoard AheadBit(int side, int sq) {
  const int to = AheadOf(side, sq);
  return to < 0 ? 0 : Bit(to);
}

// The squares directly in front of side's pawns (one rank up for White).
inline BitBoard PawnFronts(int side, BitBoard pawns) { return side == white ? pawns >> 8 : pawns << 8; }

// Pawns minus the extra pawns of isolated files, from the pawns alone.
int RealPawns(const board_t *board, int side) {
  const BitBoard pawns = board->b[side][pawn];
  int extra = 0;
  for (int f = 0; f < 8; f++) {
    const int n = nbits(pawns & bitboards.FileBit[f]);
    if (n > 1 && !(pawns & bitboards.IsolaniMask[f])) extra += n - 1;
  }
  return nbits(pawns) - extra;
}

// The part of the pawn term that depends only on the pawns and the phase.
int PawnStructure(const board_t *board, int side, evaldata_t *evaldata) {
  const int xside = side ^ 1;
  const BitBoard own = board->b[side][pawn];
  const BitBoard enemy = board->b[xside][pawn];
  const BitBoard all_pawns = own | enemy;
  BitBoard passed = 0, weak = 0, attacked = 0, backward = 0;
  // Own pawns with an enemy pawn right in front.
  const BitBoard blocked = own & PawnFronts(xside, enemy);
  int s = 0;
  int per_file[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  for (BitBoard set = own; set;) {
    const int sq = PopSquare(&set);
    const BitBoard attacks = bitboards.MoveArray[ptype[side]][sq];
    attacked |= attacks;
    // The rear pawn of a doubled pair is not passed.
    if (!(enemy & bitboards.PassedPawnMask[side][sq]) && !(own & bitboards.Front[side][sq])) {
      passed |= Bit(sq);
      s += Taper(board, evals.passerO[side][RankOf(sq)], evals.passerE[side][RankOf(sq)]);
    }
    // Backward: no pawn behind on the next files can support it, it cannot
    // advance freely, and the enemy guards its advance more than we cover it.
    if (!(own & bitboards.Supporters[side][sq]) && !(all_pawns & AheadBit(side, sq))) {
      const int guards = nbits(enemy & bitboards.Guards[side][sq]);
      if (guards > 0 && guards > nbits(own & bitboards.Neighbours[sq])) {
        s += evals.backward_pawn + evals.backward_pawn_phase * board->phase;
        backward |= Bit(sq);
        weak |= backward;
      }
    }
    // The base of a chain that is itself attacking: it will be exchanged off.
    if ((attacks & enemy) && (attacks & own)) s += evals.pawnbaseattack;
    per_file[FileOf(sq)]++;
  }

  int extra = 0;
  for (int f = 0; f < 8; f++) {
    const int n = per_file[f];
    if (n == 0) continue;
    if (n > 1) s += evals.doubled_pawn;
    if (!(own & bitboards.IsolaniMask[f])) {
      extra += n - 1;
      if (enemy & bitboards.FileBit[f])
        s += evals.isolated_pawn_normal + (n - 1) * evals.isolated_doubled_pawn_normal;
      else
        s += evals.isolated_pawn_open + (n - 1) * evals.isolated_doubled_pawn_open;
      weak |= own & bitboards.FileBit[f];
    }
  }

  if (nbits(own) == 8) s += evals.eight_pawns;
  if ((enemy & bitboards.stonewall[xside]) == bitboards.stonewall[xside]) s += evals.stonewall;

  evaldata->passed[side] = passed;
  evaldata->weak[side] = weak;
  evaldata->backward[side] = backward;
  evaldata->attacked[side] = attacked;
  evaldata->blocked[side] = blocked;
  evaldata->real_pawns[side] = nbits(own) - extra;
  return s;
}

// Square s at bit s becomes square s at bit 63 - s, the board's convention.
inline uint64_t ReverseBits(uint64_t x) {
  x = __builtin_bswap64(x);
  x = ((x >> 1) & UINT64_C(0x5555555555555555)) | ((x & UINT64_C(0x5555555555555555)) << 1);
  x = ((x >> 2) & UINT64_C(0x3333333333333333)) | ((x & UINT64_C(0x3333333333333333)) << 2);
  return ((x >> 4) & UINT64_C(0x0f0f0f0f0f0f0f0f)) | ((x & UINT64_C(0x0f0f0f0f0f0f0f0f)) << 4);
}

// The squares with a move count above 0 and above 1, sixteen counts per step (SSE2, which
// every x86 target of the engine has).
inline void MovedSquares(const int mvboard[64], BitBoard *moved, BitBoard *moved_twice) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
  uint64_t once = 0, twice = 0;
  for (int q = 0; q < 4; ++q) {
    const __m128i *p = reinterpret_cast<const __m128i *>(mvboard + 16 * q);
    const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
    const __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
    const __m128i gt0 = _mm_packs_epi16(_mm_packs_epi32(_mm_cmpgt_epi32(a, zero), _mm_cmpgt_epi32(b, zero)),
                                        _mm_packs_epi32(_mm_cmpgt_epi32(c, zero), _mm_cmpgt_epi32(d, zero)));
    const __m128i gt1 = _mm_packs_epi16(_mm_packs_epi32(_mm_cmpgt_epi32(a, one), _mm_cmpgt_epi32(b, one)),
                                        _mm_packs_epi32(_mm_cmpgt_epi32(c, one), _mm_cmpgt_epi32(d, one)));
    once |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(gt0))) << (16 * q);
    twice |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(gt1))) << (16 * q);
  }
  *moved = ReverseBits(once);
  *moved_twice = ReverseBits(twice);
}

// How good an outpost sq is for a minor piece of side: 0 when it is none or
// an enemy pawn can still chase the piece away, 1 when it is safe, 2 when an
// own pawn also protects it.
int OutpostGrade(const board_t *board, int side, int sq, const evaldata_t *evaldata) {
  if (!MinorOutpost[side][sq]) return 0;
  const BitBoard chasers = bitboards.PassedPawnMask[side][sq] & bitboards.IsolaniMask[FileOf(sq)];
  if (board->b[side ^ 1][pawn] & chasers) return 0;
  return (evaldata->attacked[side] & Bit(sq)) ? 2 : 1;
}

// A king on its first rank with every second-rank step taken by its own pawns
// can be mated there.
int BackRankWeak(const board_t *board, int side) {
  const int k = board->king[side];
  if (RankOf(k) != rank1[side]) return 0;
  const BitBoard escapes = bitboards.MoveArray[king][k] & bitboards.RankBit[rank2[side]] & ~board->b[side][pawn];
  return escapes ? 0 : evals.king_back_rank_weak;
}

// Mobility, centre control and attacks on the enemy king's zone of one piece
// controlling the squares controlled (xcontrolled: seen through its own sliders).
inline void AddControl(int side, int piece, BitBoard controlled, BitBoard xcontrolled, BitBoard king_zone,
                       int phase256, evaldata_t *evaldata) {
  const int mob = nbits(controlled);
  const int cc = nbits(controlled & bitboards.boxes[0]);
  const int aek = nbits(xcontrolled & king_zone);
  if (aek > 0) {
    evaldata->score_k_attack_nb[side] += 1;
    evaldata->score_k_attack[side] += aek * evals.attackenemyking[piece];
  }
  const int centre = evals.centercontrol[piece] * cc;
  const int opening = evals.mobilityO[piece] * mob + centre, ending = evals.mobilityE[piece] * mob + centre;
  const int v = ((255 - phase256) * opening + phase256 * ending) / 256;
  evaldata->ctl[side][piece] += (v + 8) / 16;
}

}  // namespace

const score_piece_fn_t ScorePiece[7] = {nullptr, ScoreP, ScoreN, ScoreB, ScoreR, ScoreQ, ScoreK};

int ScoreDev(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard *own = board->b[side];
  int s = evals.undevelopedminor * nbits((own[bishop] & bitboards.bb[side]) | (own[knight] & bitboards.nn[side]));
  if (!board->castled[side] && board->GameCnt <= 37) {
    // The squares whose piece has moved, and moved twice, counted set-wise instead of
    // looking each piece up, once for both sides.
    if (!evaldata->moved_known) {
      MovedSquares(board->Mvboard, &evaldata->moved, &evaldata->moved_twice);
      evaldata->moved_known = true;
    }
    const BitBoard moved = evaldata->moved, moved_twice = evaldata->moved_twice;
    s += evals.notcastled;
    if (moved & Bit(board->king[side])) s += evals.kingmoved;
    s += evals.rookmoved * nbits(own[rook] & moved);
    if (own[queen] && (moved & Bit(leadz(own[queen])))) s += evals.earlyqueenmove;
    s += evals.earlyminorrepeat * nbits((own[knight] | own[bishop]) & moved_twice);
    s += evals.earlywingpawnmove * nbits(own[pawn] & bitboards.bfile0167 & moved);
    s += evals.earlycenterrepeat * nbits(own[pawn] & bitboards.bfile2345 & moved_twice);
  }
  evaldata->score_dev[side] = s;
  return s;
}

int ScoreP(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard own = board->b[side][pawn];
  if (!own) return 0;
  const int xside = side ^ 1;
  const int eking = board->king[xside];

  int s;
  ptable_slot_t *slot = PTableGet(evaldata->ptable, board, side);
  if (PTableSlotMatches(slot, board)) {
    s = slot->score;
    evaldata->passed[side] = slot->passed;
    evaldata->weak[side] = slot->weak;
    evaldata->backward[side] = slot->backward;
    evaldata->attacked[side] = slot->attacked;
    evaldata->blocked[side] = slot->blocked;
    evaldata->real_pawns[side] = slot->real_pawns;
  } else {
    s = PawnStructure(board, side, evaldata);
    slot->pkey = static_cast<uint32_t>(board->PawnHashKey >> 32);
    slot->passed = evaldata->passed[side];
    slot->weak = evaldata->weak[side];
    slot->backward = evaldata->backward[side];
    slot->attacked = evaldata->attacked[side];
    slot->blocked = evaldata->blocked[side];
    slot->real_pawns = evaldata->real_pawns[side];
    slot->score = s;
    slot->phase = board->phase;
  }

  const BitBoard empty_fronts = PawnFronts(side, own) & ~board->blocker;
  s += evals.pawn_mobility * nbits(empty_fronts);

  // In a pure pawn ending every healthy extra pawn may decide the race.
  if (Material[board->material_index].flags & PAWN_ENDING) {
    const int mine = evaldata->real_pawns[side], theirs = RealPawns(board, xside);
    if (mine > theirs) s += evals.pawn_endgame_bonus;
    if (mine < theirs) s -= evals.pawn_endgame_bonus;
  }

  const BitBoard passed = evaldata->passed[side];
  // Passers that can step forward without losing material.
  for (BitBoard set = passed; set;) {
    const int sq = PopSquare(&set);
    const int to = AheadOf(side, sq);
    if (to < 0 || (board->blocker & Bit(to))) continue;
    if (SwapOffSignExNaive(board, MoveWord(sq, to), 0, 0) >= 0)
      s += Taper(board, evals.free_passerO[side][RankOf(sq)], evals.free_passerE[side][RankOf(sq)]);
  }

  // Two connected passers on the sixth or seventh cost a lone rook or bishop its life.
  const BitBoard near = passed & bitboards.brank67[side];
  const int xpieces = board->pmaterial[xside];
  if (near && (xpieces == evals.ValueR || (xpieces == evals.ValueN && !board->b[xside][knight]))) {
    const int kf = FileOf(eking), kr = RankOf(eking);
    const bool king_in_front = side == white ? kr >= 4 : kr <= 3;
    for (int i = 1; i < 8; i++) {
      if (!(near & bitboards.FileBit[i - 1]) || !(near & bitboards.FileBit[i])) continue;
      if (king_in_front && kf >= i - 2 && kf <= i) continue;
      s += evals.connectedpp;
    }
  }

  // A d- or e-pawn on its start square that cannot move shuts in the bishop.
  if (own & bitboards.d2e2[side] & PawnFronts(xside, board->blocker)) s += evals.blockedpawn;

  // Against a bare king (pawns aside) a passer outside the king's square queens.
  if (passed && board->pmaterial[xside] == 0) {
    const BitBoard king_reach = board->side == side ? Bit(eking) : bitboards.MoveArray[king][eking];
    for (BitBoard set = passed; set;) {
      const int sq = PopSquare(&set);
      if (!(king_reach & bitboards.SquarePawnMask[side][sq]))
        s += evals.Quad[side][RankOf(sq)] * evals.ValueQ / evals.pfactor;
    }
  }

  // Kings on opposite wings: pawns storm the enemy king.
  if (abs(FileOf(board->king[white]) - FileOf(board->king[black])) > 3 && board->phase <= 5) {
    const int kf = FileOf(eking);
    for (BitBoard set = own & (bitboards.FileBit[kf] | bitboards.IsolaniMask[kf]); set;)
      s += evals.pawn_storm + evals.pawn_storm_distance * distance[PopSquare(&set)][eking];
  }

  evaldata->score_p[side] = s;
  return s;
}

int ScoreK1(const board_t *board, int side, evaldata_t *evaldata) {
  const int k = board->king[side];
  const int kf = FileOf(k);
  const BitBoard own_pawns = board->b[side][pawn];
  int s = 0;

  if (board->phase > 5) {
    // In the ending the king belongs in front of the pawns, passers above all.
    for (int c = white; c <= black; c++) {
      for (BitBoard set = board->b[c][pawn]; set;) {
        const int sq = PopSquare(&set);
        const int front = AheadOf(c, sq);
        if (front < 0) continue;
        const int d = distance[k][front];
        s -= evals.dist_penalty[d];
        if (evaldata->passed[c] & Bit(sq)) s += evals.king_passer_distance * d;
      }
    }
    s += BackRankWeak(board, side);
  } else {
    s = evals.pawncover[nbits(own_pawns & bitboards.PawnCover[side][k])];

    if (board->castled[side]) {
      const int r = rank2[side] * 8;
      BitBoard shield = 0;
      if (kf >= F_FILE) shield = Bit(r + F_FILE) | Bit(r + G_FILE) | Bit(r + H_FILE);
      if (kf <= D_FILE) shield = Bit(r + A_FILE) | Bit(r + B_FILE) | Bit(r + C_FILE);
      if (shield && (own_pawns & shield) != shield) s += evals.rupture;
    }

    // A rook shut in by its own king.
    const BitBoard rooks = board->b[side][rook];
    if (kf >= F_FILE) {
      const BitBoard mask = side == white ? bitboards.mask_kr_trapped_w[7 - kf] : bitboards.mask_kr_trapped_b[7 - kf];
      if (rooks & mask) s += evals.rooktrapped;
    } else if (kf <= C_FILE) {
      const BitBoard mask = side == white ? bitboards.mask_qr_trapped_w[kf] : bitboards.mask_qr_trapped_b[kf];
      if (rooks & mask) s += evals.rooktrapped;
    }

    // Attackers in the king's quarter of the board against its defenders.
    const BitBoard quarter = bitboards.boardhalf[side] & bitboards.boardside[kf <= D_FILE ? 1 : 0];
    const int a = nbits(board->friends[side ^ 1] & quarter);
    if (a > 0) {
      const BitBoard pieces = board->friends[side] & ~own_pawns & ~board->b[side][king];
      const int d = nbits(pieces & quarter);
      if (a > d) s += (a - d) * evals.king_defender_deficit;
    }

    s = s * evals.factor[board->phase] / 8;
    if (board->phase > 3) s += BackRankWeak(board, side);
  }

  evaldata->score_k_1[side] = s;
  evaldata->score_k[side] = s;
  return s;
}

int BishopTrapped(const board_t *board, int side) {
  const BitBoard bishops = board->b[side][bishop];
  if (!bishops) return 0;
  const BitBoard enemy_pawns = board->b[side ^ 1][pawn];
  // A bishop that took the pawn on a7/h7 (a2/h2) is caught by b6/g6 (b3/g3).
  struct trap_t {
    int bishop_sq, pawn_sq;
  };
  static constexpr trap_t TRAPS[2][2] = {{{A7, B6}, {H7, G6}}, {{A2, B3}, {H2, G3}}};
  int s = 0;
  for (const trap_t &t : TRAPS[side]) {
    if ((bishops & Bit(t.bishop_sq)) && (enemy_pawns & Bit(t.pawn_sq)) &&
        SwapOff(board, MoveWord(t.bishop_sq, t.pawn_sq)) < 0)
      s += evals.bishoptrapped;
  }
  return s;
}

int DoubleQR7(const board_t *board, int side) {
  const int xside = side ^ 1;
  const BitBoard heavy = (board->b[side][rook] | board->b[side][queen]) & bitboards.brank7[side];
  if (nbits(heavy) < 2) return 0;
  if ((Bit(board->king[xside]) & bitboards.brank8[side]) || (board->b[xside][pawn] & bitboards.brank7[side]))
    return evals.rooks7rank;
  return 0;
}

void CTL(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard *own = board->b[side];
  attack_t &attack = evaldata->attack;
  attack.b[side][pawn] = evaldata->attacked[side];
  attack.b[side][king] = bitboards.MoveArray[king][board->king[side]];
  attack.b[side][0] = attack.b[side][pawn] | attack.b[side][king];

  // Sliders see through their own sliders of the same line type.
  const BitBoard occ = board->blocker;
  const BitBoard diag_occ = occ & ~(own[queen] | own[bishop]);
  const BitBoard line_occ = occ & ~(own[queen] | own[rook]);

  // Read once for all the pieces.
  const int phase256 = Material[board->material_index].phase256;
  const BitBoard king_zone = bitboards.DistMap[board->king[side ^ 1]][1];
  auto add = [&](int kind, BitBoard controlled, BitBoard xcontrolled) {
    attack.b[side][kind] |= controlled;
    attack.b[side][0] |= controlled;
    AddControl(side, kind, controlled, xcontrolled, king_zone, phase256, evaldata);
  };
  for (BitBoard set = own[queen]; set;) {
    const int sq = PopSquare(&set);
    add(queen, MagicQueenAttack(sq, occ), MagicBishopAttack(sq, diag_occ) | MagicRookAttack(sq, line_occ));
  }
  for (BitBoard set = own[rook]; set;) {
    const int sq = PopSquare(&set);
    add(rook, MagicRookAttack(sq, occ), MagicRookAttack(sq, line_occ));
  }
  for (BitBoard set = own[bishop]; set;) {
    const int sq = PopSquare(&set);
    add(bishop, MagicBishopAttack(sq, occ), MagicBishopAttack(sq, diag_occ));
  }
  for (BitBoard set = own[knight]; set;) {
    const int sq = PopSquare(&set);
    const BitBoard controlled = bitboards.MoveArray[knight][sq];
    add(knight, controlled, controlled);
  }
}

void CTL_(const board_t *board, int side, int piece, BitBoard controlled, BitBoard xcontrolled,
          evaldata_t *evaldata) {
  AddControl(side, piece, controlled, xcontrolled, bitboards.DistMap[board->king[side ^ 1]][1],
             Material[board->material_index].phase256, evaldata);
}

int ScoreN(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard knights = board->b[side][knight];
  if (!knights) return 0;
  int s = evals.pinnedknight * nbits(knights & evaldata->pinned) + evaldata->ctl[side][knight];
  for (BitBoard set = knights; set;) {
    const int sq = PopSquare(&set);
    if (bitboards.rings[3] & Bit(sq)) s += evals.knightonrim;
    s += OutpostGrade(board, side, sq, evaldata) * evals.outpostknight;
  }
  evaldata->score_n[side] = s;
  return s;
}

int ScoreB(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard bishops = board->b[side][bishop];
  if (!bishops) return 0;
  int s = evals.pinnedbishop * nbits(bishops & evaldata->pinned) + evaldata->ctl[side][bishop];
  const int k = board->king[side];
  for (BitBoard set = bishops; set;) {
    const int sq = PopSquare(&set);
    s += OutpostGrade(board, side, sq, evaldata) * evals.outpostbishop;
    // A fianchettoed bishop in front of its castled king.
    bool fianchetto = false;
    if (side == white) {
      fianchetto = (sq == G2 && (k == F1 || k == G1 || k == H1)) || (sq == B2 && (k == A1 || k == B1 || k == C1));
    } else {
      fianchetto = (sq == G7 && (k == F8 || k == G8 || k == H8)) || (sq == B7 && (k == A8 || k == B8 || k == C8));
    }
    if (fianchetto) s += evals.fianchetto;
  }
  if (nbits(bishops) >= 2) s += evals.doubledbishops;
  evaldata->score_b[side] = s;
  return s;
}

int ScoreR(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard rooks = board->b[side][rook];
  if (!rooks) return 0;
  const int xside = side ^ 1;
  const BitBoard own_pawns = board->b[side][pawn], enemy_pawns = board->b[xside][pawn];
  const int eking = board->king[xside];
  const BitBoard wpassed = evaldata->passed[white], bpassed = evaldata->passed[black];
  int s = evals.pinnedrook * nbits(rooks & evaldata->pinned) + evaldata->ctl[side][rook];

  for (BitBoard set = rooks; set;) {
    const int sq = PopSquare(&set);
    const int f = FileOf(sq);
    const BitBoard file = bitboards.FileBit[f];
    const BitBoard up = bitboards.Ray[sq][7], down = bitboards.Ray[sq][4];

    if (board->phase <= 6 && !(own_pawns & file)) {
      s += evals.rookhalffile;
      if (f == F_FILE && FileOf(eking) >= E_FILE) s += evals.rookliberated;
      if (!(enemy_pawns & file)) s += evals.rookopenfile;
    }
    // Rooks belong behind passed pawns, of either colour.
    if (board->phase > 6 && (wpassed & file & bitboards.boardhalf[black])) {
      if (nbits(wpassed & up) == 1)
        s += evals.rookbehindpp;
      else if (wpassed & down)
        s += evals.rookinfrontpp;
    }
    if (bpassed & file & bitboards.boardhalf[white]) {
      if (nbits(bpassed & down) == 1)
        s += evals.rookbehindpp;
      else if (bpassed & up)
        s += evals.rookinfrontpp;
    }
    if (RankOf(sq) == rank7[side] &&
        (RankOf(eking) == rank8[side] || (enemy_pawns & bitboards.RankBit[rank7[side]])))
      s += evals.rook7rank;
  }
  evaldata->score_r[side] = s;
  return s;
}

int ScoreQ(const board_t *board, int side, evaldata_t *evaldata) {
  const BitBoard queens = board->b[side][queen];
  if (!queens) return evals.queen_not_present;
  const int s = evals.pinnedqueen * nbits(queens & evaldata->pinned) + evaldata->ctl[side][queen];
  evaldata->score_q[side] = s;
  return s;
}

int ScoreK(const board_t *board, int side, evaldata_t *evaldata) {
  const int xside = side ^ 1;
  // Without a queen an attack on the king rarely gets through.
  if (!board->b[xside][queen]) return evaldata->score_k[side];
  int attackers = evaldata->score_k_attack_nb[xside];
  if (attackers > 15) attackers = 15;
  const int ks = -(evaldata->score_k_attack[xside] * evals.KingAttackWeight[attackers] / 256);
  evaldata->score_ks[side] = ks;
  evaldata->score_k[side] += ks;
  return evaldata->score_k[side];
}
