#include "board/perft.h"

#include <bit>
#include <cassert>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/genmove.h"
#include "board/magic.h"
#include "board/move.h"
#include "board/notation.h"
#include "search/ttable.h"
#include "shell/input.h"
#include "shell/log.h"

namespace {

inline int Count(BitBoard b) { return nbits(b); }

// Whether side's king would be attacked on ksq by the enemy pieces in
// `alive`, with the occupancy occ.
inline bool Attacked(const board_t *board, int side, int ksq, BitBoard occ, BitBoard alive) {
  const BitBoard *e = board->b[side ^ 1];
  if ((e[knight] & alive & bitboards.MoveArray[knight][ksq]) ||
      (e[pawn] & alive & bitboards.MoveArray[ptype[side]][ksq]) ||
      (e[king] & bitboards.MoveArray[king][ksq]))
    return true;
  if ((e[bishop] | e[queen]) & alive & MagicBishopAttack(ksq, occ)) return true;
  return ((e[rook] | e[queen]) & alive & MagicRookAttack(ksq, occ)) != 0;
}

// Whether a pseudo-legal en passant or castling move leaves the mover's king attacked.
bool SpecialMoveIllegal(const board_t *board, int move) {
  const int side = board->side;
  const int from = MoveFrom(move), to = MoveTo(move);
  BitBoard occ = board->blocker & ~Bit(from);
  if (move & CASTLING) {
    const bool kingside = (to & 4) != 0;
    const int rf = side == white ? (kingside ? board->wkrc : board->wqrc)
                                 : (kingside ? board->bkrc : board->bqrc);
    occ = (occ & ~Bit(rf)) | Bit(to) | Bit(kingside ? to - 1 : to + 1);
    return Attacked(board, side, to, occ, ~BitBoard(0));
  }
  const BitBoard victim = Bit(side == white ? to - 8 : to + 8);
  occ = (occ & ~victim) | Bit(to);
  return Attacked(board, side, board->king[side], occ, ~victim);
}

// Legal moves of a pawn set to the targets, promotions counted four times.
inline int PawnTargets(BitBoard targets, BitBoard last_rank) {
  return Count(targets & ~last_rank) + 4 * Count(targets & last_rank);
}

// The number of legal moves, counted from the attack sets without listing
// the moves: what the last ply of perft needs. A position in check is left
// to the evasion generator.
int CountLegalMoves(const board_t *board) {
  if (board->in_check) {
    movelist_t movelist;
    GenPseudoCheckEscapes(board, &movelist);
    MoveListFilter(board, &movelist);
    return movelist.gencnt;
  }
  const int side = board->side, xside = side ^ 1;
  const BitBoard *own = board->b[side];
  const BitBoard *enemy = board->b[xside];
  const BitBoard occ = board->blocker;
  const BitBoard empty = ~occ;
  const BitBoard not_own = ~board->friends[side];
  const BitBoard enemies = board->friends[xside];
  const int ksq = board->king[side];

  // Pieces pinned against the king may only move along the pin.
  BitBoard pinned = 0;
  BitBoard snipers = ((enemy[bishop] | enemy[queen]) & MagicBishopAttack(ksq, enemies)) |
                     ((enemy[rook] | enemy[queen]) & MagicRookAttack(ksq, enemies));
  while (snipers) {
    const int s = leadz(snipers);
    snipers &= bitboards.NotBitPosArray[s];
    const BitBoard between = bitboards.FromToRay[ksq][s] & occ & bitboards.NotBitPosArray[s];
    if (between && !(between & (between - 1))) pinned |= between & board->friends[side];
  }

  int count = 0;
  for (BitBoard b = own[knight] & ~pinned; b; b &= b - 1)
    count += Count(bitboards.MoveArray[knight][63 - std::countr_zero(b)] & not_own);
  for (BitBoard b = (own[bishop] | own[queen]) & ~pinned; b; b &= b - 1)
    count += Count(MagicBishopAttack(63 - std::countr_zero(b), occ) & not_own);
  for (BitBoard b = (own[rook] | own[queen]) & ~pinned; b; b &= b - 1)
    count += Count(MagicRookAttack(63 - std::countr_zero(b), occ) & not_own);

  // Pawns that are not pinned, by whole-set shifts (square s is bit 63 - s:
  // one rank up is a right shift by 8).
  const BitBoard pawns = own[pawn] & ~pinned;
  const BitBoard file_a = bitboards.FileBit[0], file_h = bitboards.FileBit[7];
  BitBoard push, push2, cap_a, cap_h, last;
  if (side == white) {
    push = (pawns >> 8) & empty;
    push2 = ((push & bitboards.RankBit[2]) >> 8) & empty;
    cap_a = ((pawns & ~file_a) >> 7) & enemies;
    cap_h = ((pawns & ~file_h) >> 9) & enemies;
    last = bitboards.RankBit[7];
  } else {
    push = (pawns << 8) & empty;
    push2 = ((push & bitboards.RankBit[5]) << 8) & empty;
    cap_a = ((pawns & ~file_a) << 9) & enemies;
    cap_h = ((pawns & ~file_h) << 7) & enemies;
    last = bitboards.RankBit[0];
  }
  count += PawnTargets(push, last) + Count(push2) + PawnTargets(cap_a, last) + PawnTargets(cap_h, last);

  // Pinned pieces: their moves that stay on the line from the king through them.
  for (BitBoard b = pinned; b; b &= b - 1) {
    const int sq = 63 - std::countr_zero(b);
    const BitBoard line = bitboards.Ray[ksq][directions[ksq][sq]];
    switch (board->cboard[sq]) {
      case bishop: count += Count(MagicBishopAttack(sq, occ) & not_own & line); break;
      case rook: count += Count(MagicRookAttack(sq, occ) & not_own & line); break;
      case queen: count += Count(MagicQueenAttack(sq, occ) & not_own & line); break;
      case pawn: {
        const int ahead = side == white ? sq + 8 : sq - 8;
        BitBoard targets = bitboards.MoveArray[ptype[side]][sq] & enemies;
        if (empty & Bit(ahead)) {
          targets |= Bit(ahead);
          const int ahead2 = side == white ? sq + 16 : sq - 16;
          if ((sq >> 3) == rank2[side] && (empty & Bit(ahead2))) targets |= Bit(ahead2);
        }
        count += PawnTargets(targets & line, last);
        break;
      }
      default: break;  // a pinned knight cannot move
    }
  }

  // En passant: the capture removes two pieces from a line, so test it whole.
  const int ep = board->ep;
  if (ep >= 0 && ep <= 63 && (ep >> 3) == rank6[side] && !(occ & Bit(ep)) &&
      (enemy[pawn] & Bit(side == white ? ep - 8 : ep + 8))) {
    for (BitBoard b = bitboards.MoveArray[ptype[xside]][ep] & own[pawn]; b; b &= b - 1) {
      const int from = 63 - std::countr_zero(b);
      if (!SpecialMoveIllegal(board, MoveWord(from, ep, 0, ENPASSANT))) count++;
    }
  }

  // King steps to squares the enemy does not attack once the king has left.
  const BitBoard occ_no_king = occ & bitboards.NotBitPosArray[ksq];
  for (BitBoard b = bitboards.MoveArray[king][ksq] & not_own; b; b &= b - 1) {
    const int to = 63 - std::countr_zero(b);
    if (!Attacked(board, side, to, occ_no_king, ~Bit(to))) count++;
  }

  // Castling, as the generator allows it, and with the king safe on arrival
  // (in Fischer Random the rook may have shielded it).
  // Without the right there is nothing to validate, which is most positions.
  const int base = side == white ? 0 : 56;
  const short rights[2] = {side == white ? WKINGCASTLE : BKINGCASTLE, side == white ? WQUEENCASTLE : BQUEENCASTLE};
  const int targets[2] = {base + G1, base + C1};
  for (int i = 0; i < 2; ++i) {
    if (!(board->flag & rights[i])) continue;
    const int move = MoveWord(ksq, targets[i], 0, CASTLING);
    if (MoveValidate(board, move) == MV_OK && !SpecialMoveIllegal(board, move)) count++;
  }
  return count;
}

}  // namespace

uint64_t Perft(board_t *board, int d, uint64_t *nodes, int hash) {
  ++*nodes;
  if (d <= 0) return 1;

  uint64_t count = 0;
  // Counting the last ply costs less than a table probe, so it is not cached.
  if (d == 1) hash = 0;
  if (hash && TTablePerftGet(&TTable, board, static_cast<uint8_t>(d), &count)) return count;

  if (d == 1) {
    // The last ply is counted in bulk: only the number of legal moves is
    // needed, no move is made or even listed.
    count = static_cast<uint64_t>(CountLegalMoves(board));
  } else {
    movelist_t movelist;
    if (board->in_check)
      GenPseudoCheckEscapes(board, &movelist);
    else
      GenPseudoMoves(board, &movelist);
    undo_t undo;
    for (int i = 0; i < movelist.gencnt; i++) {
      int move = movelist.moves[i].move;
      MoveMakeS(board, &move, &undo);
#ifdef QEL_DEBUG
      assert(BoardValidate(board) == 0);
#endif
      if (!board->xin_check) count += Perft(board, d - 1, nodes, hash);
      MoveUnMakeS(board, &undo);
    }
  }

  if (hash) TTablePerftPut(&TTable, board, static_cast<uint8_t>(d), count);
  return count;
}

void PerftDiv(board_t *board, movelist_t *movelist, int d, int hash, uint64_t *counts) {
  GenMoves(board, movelist);
  uint64_t nodes = 0;
  undo_t undo;
  for (int i = 0; i < movelist->gencnt; i++) {
    int move = movelist->moves[i].move;
    MoveMakeS(board, &move, &undo);
    const uint64_t count = Perft(board, d - 1, &nodes, hash);
    MoveUnMakeS(board, &undo);
    // The score field is 32 bits wide; the exact count goes to counts.
    movelist->moves[i].score = count > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    if (counts) counts[i] = count;
  }
}

void PerftDivShow(board_t *board, const movelist_t *movelist, const uint64_t *counts) {
  for (int i = 0; i < movelist->gencnt; i++) {
    char san[SAN_SIZE];
    MoveToSAN(board, movelist->moves[i].move, san);
    const uint64_t count =
        counts ? counts[i] : static_cast<uint64_t>(movelist->moves[i].score < 0 ? 0 : movelist->moves[i].score);
    Output("%s%s=%" PRIu64, i ? "  " : "", san, count);
  }
  Output("\n");
}

double PerftMCUniformOnce(board_t *board, int full_depth, int depth, uint64_t *nodes) {
  // A waiting line ends the estimate; the caller discards this sample.
  if (InputLook()) return 0;
  ++*nodes;
  movelist_t movelist;
  GenMoves(board, &movelist);
  if (depth <= 0) return 1;
  if (depth == 1 || movelist.gencnt == 0) return movelist.gencnt;

  undo_t undo;
  if (full_depth <= 0) {
    // Follow one random path and multiply its branching factors.
    int move = MoveListPickUniform(&movelist)->move;
    MoveMakeS(board, &move, &undo);
    const double sample = movelist.gencnt * PerftMCUniformOnce(board, 0, depth - 1, nodes);
    MoveUnMakeS(board, &undo);
    return sample;
  }

  double sum = 0;
  for (int i = 0; i < movelist.gencnt; i++) {
    int move = movelist.moves[i].move;
    MoveMakeS(board, &move, &undo);
    sum += PerftMCUniformOnce(board, full_depth - 1, depth - 1, nodes);
    MoveUnMakeS(board, &undo);
    // Once a line waits the sample is void; stop without peeking at it again.
    if (input_status == 1) return 0;
  }
  return sum;
}
