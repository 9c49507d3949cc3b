/*
 * Keeps a position record consistent: the piece bitboards are the source, and the update functions
 * rebuild occupancy, the mailbox, material and piece-square sums, the material index and the hash
 * keys from them. They can be called singly, but some lean on others: the phase needs a current
 * material index, and the keys need final castling flags and en passant square. Castling rights
 * are checked against the actual king and rooks and dropped when unusable. Repetitions are counted
 * by comparing the current key with the stacked keys since the last irreversible move.
 */
#include "board/board.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/material.h"
#include "board/pst.h"
#include "base/log.h"

namespace {

int RankOf(int sq) { return sq >> 3; }

// Where the rook square of CASTLE_RIGHTS[right] is kept.
int8_t *CastleRookSlot(board_t *board, int right) {
  // The order must match CASTLE_RIGHTS and CastleRookSquare (K, Q, k, q), as all three are indexed
  // by the same right.
  int8_t *squares[4] = {&board->wkrc, &board->wqrc, &board->bkrc, &board->bqrc};
  return squares[right];
}

// A castling right is usable when the colour's only king stands on its first
// rank and an own rook stands on the rook square on the right side of it.
bool CastlingRightUsable(const board_t *board, int right) {
  const castle_right_t &r = CASTLE_RIGHTS[right];
  const int rc = CastleRookSquare(board, right);
  // The king's square is read from board->king, not from the bitboard, so the two must agree
  // before this is called.
  if (nbits(board->b[r.colour][king]) != 1) return false;
  const int k = board->king[r.colour];
  if (RankOf(k) != rank1[r.colour]) return false;
  // The range test comes first because rc may still be -1, and it is used as a table index just
  // below.
  if (rc < 0 || rc > 63 || RankOf(rc) != rank1[r.colour]) return false;
  if (!(board->b[r.colour][rook] & bitboards.BitPosArray[rc])) return false;
  return r.wing == 0 ? rc > k : rc < k;
}

}  // namespace

// Zero is a real square (a1), so the square fields that can be unset need -1 after the clearing.
void BoardInit(board_t *board) {
  std::memset(board, 0, sizeof(*board));
  board->ep = -1;
  board->wqrc = board->wkrc = board->bqrc = board->bkrc = -1;
}

// The record holds no pointers, so the byte copy is fully independent of its source. The two
// records must not overlap.
void BoardCopy(board_t *dst_board, const board_t *src_board) {
  std::memcpy(dst_board, src_board, sizeof(*dst_board));
}

// blocker is built from both friends sets, so it is written last. Attack queries work from the
// occupancy, so refresh it after any direct change to b.
void BoardUpdateFriends(board_t *board) {
  for (int c = white; c <= black; c++) {
    BitBoard all = 0;
    for (int kind = pawn; kind <= king; kind++) all |= board->b[c][kind];
    board->friends[c] = all;
  }
  board->blocker = board->friends[white] | board->friends[black];
}

void BoardUpdateCBoard(board_t *board) {
  // Only occupied squares are written below, so squares that have become empty must be cleared
  // first.
  std::memset(board->cboard, 0, sizeof(board->cboard));
  for (int kind = pawn; kind <= king; kind++) {
    for (BitBoard b = board->b[white][kind] | board->b[black][kind]; b; b &= b - 1) {
      // b & (b - 1) clears the lowest bit, which is the highest square here; any order will do.
      const int sq = 63 - __builtin_ctzll(b);
      board->cboard[sq] = kind;
    }
  }
}

void BoardUpdateMvboard(board_t *board) { std::memset(board->Mvboard, 0, sizeof(board->Mvboard)); }

// The loops stop at queen, which leaves kings out of every sum. O and E count white's pieces as
// positive and black's as negative, while material and pmaterial stay separate per colour. The
// totals are narrowed to short and have to fit.
void BoardUpdateMaterial(board_t *board) {
  int o = 0, e = 0;
  for (int c = white; c <= black; c++) {
    int material = 0, pmaterial = 0;
    for (int kind = pawn; kind <= queen; kind++) {
      const int n = nbits(board->b[c][kind]);
      material += n * PieceValues.Value[kind];
      if (kind != pawn) pmaterial += n * PieceValues.Value[kind];
      o += (c == white ? n : -n) * PieceValues.ValueO[kind];
      e += (c == white ? n : -n) * PieceValues.ValueE[kind];
    }
    board->material[c] = static_cast<short>(material);
    board->pmaterial[c] = static_cast<short>(pmaterial);
  }
  board->O = static_cast<short>(o);
  board->E = static_cast<short>(e);
}

// Refreshes the index only. phase is derived from it in BoardUpdateWeightSums and keeps its old
// value until that runs.
int BoardUpdateMaterialIndex(board_t *board) {
  int counts[2][8] = {};
  for (int c = white; c <= black; c++)
    for (int kind = pawn; kind <= queen; kind++) counts[c][kind] = nbits(board->b[c][kind]);
  board->material_index = MaterialToIndex(counts);
  return board->material_index;
}

// Kings are included here, unlike in the material sums. No sign is applied per colour, so the
// white minus black balance rests on the signs already in the Pst entries.
void BoardUpdatePST(board_t *board) {
  int o = 0, e = 0;
  for (int c = white; c <= black; c++) {
    for (int kind = pawn; kind <= king; kind++) {
      for (BitBoard b = board->b[c][kind]; b; b &= b - 1) {
        const int sq = 63 - __builtin_ctzll(b);
        o += Pst[kind][c][sq][0];
        e += Pst[kind][c][sq][1];
      }
    }
  }
  board->PSTO = static_cast<short>(o);
  board->PSTE = static_cast<short>(e);
}

void BoardUpdateWeightSums(board_t *board) {
  BoardUpdateMaterial(board);
  BoardUpdatePST(board);
  // Reads material_index as it stands: after a change of pieces, call BoardUpdateMaterialIndex
  // first.
  board->phase = Material[board->material_index].phase;
}

// Builds both keys from nothing by XOR, so the order of the pieces does not matter. Castling
// flags, en passant and side to move enter HashKey only; PawnHashKey depends on the pawns alone.
void BoardUpdateHashKey(board_t *board) {
  HashType key = 0, pawnkey = 0;
  for (int c = white; c <= black; c++) {
    for (int kind = pawn; kind <= king; kind++) {
      for (BitBoard b = board->b[c][kind]; b; b &= b - 1) {
        const int sq = 63 - __builtin_ctzll(b);
        key ^= hashcode[c][kind][sq];
        if (kind == pawn) pawnkey ^= hashcode[c][kind][sq];
      }
    }
  }
  if (board->ep >= 0 && board->ep < 64) key ^= ephash[board->ep];
  if (board->flag & WKINGCASTLE) key ^= WKCastlehash;
  if (board->flag & WQUEENCASTLE) key ^= WQCastlehash;
  if (board->flag & BKINGCASTLE) key ^= BKCastlehash;
  if (board->flag & BQUEENCASTLE) key ^= BQCastlehash;
  // The side key marks white to move, not black, which is the Polyglot convention.
  if (board->side == white) key ^= Sidehash;
  board->HashKey = key;
  board->PawnHashKey = pawnkey;
}

// With the king on e1 (4) and rooks on f1 (5) and h1 (7), wing 0 picks 7. The outermost rook
// decides alone: if it is not on the wanted side of the king, no other rook on that rank can be.
int OuterMostRook(BitBoard rook, int side, int wing, int king) {
  if (king < 0 || king > 63 || RankOf(king) != rank1[side]) return -1;
  rook &= bitboards.RankBit[rank1[side]];
  // Must come before the scans: __builtin_ctzll is undefined for 0, and leadz would return 48 for
  // an empty set.
  if (!rook) return -1;
  if (wing == 0) {
    // The highest square is the least significant bit.
    const int sq = 63 - __builtin_ctzll(rook);
    return sq > king ? sq : -1;
  }
  const int sq = leadz(rook);
  return sq < king ? sq : -1;
}

// Changes flag and the rook squares, both of which other fields depend on; since the rights are
// part of HashKey, compute the key after this.
void BoardUpdateCastlingRooks(board_t *board) {
  for (int right = 0; right < 4; right++) {
    const castle_right_t &r = CASTLE_RIGHTS[right];
    if (!(board->flag & r.bit)) continue;
    int8_t *rc = CastleRookSlot(board, right);
    // Only an unknown square is looked up. One that is already set is kept, so a right can name an
    // inner rook when several stand on that side.
    if (*rc == -1) *rc = static_cast<int8_t>(OuterMostRook(board->b[r.colour][rook], r.colour, r.wing, board->king[r.colour]));
    // A right that names no own rook beside a king on its first rank would let
    // castling conjure a rook from nothing: drop it.
    if (!CastlingRightUsable(board, right)) {
      OutputConsole("Correcting invalid castling rights '%c'!\n", r.letter);
      board->flag = static_cast<short>(board->flag & ~r.bit);
    }
  }
}

// Only adds a bit, so the square should be empty beforehand. The material and piece-square sums
// and phase are not refreshed, and the move counters of the whole board are reset, so this suits
// set-up rather than play.
void BoardPut(board_t *board, int kind, int colour, int square) {
  board->b[colour][kind] |= bitboards.BitPosArray[square];
  if (kind == king) board->king[colour] = static_cast<short>(square);
  BoardUpdateFriends(board);
  BoardUpdateCBoard(board);
  BoardUpdateMvboard(board);
  BoardUpdateMaterialIndex(board);
  BoardUpdateHashKey(board);
}

int BoardRepeatEx(const board_t *board, int ply) {
  int lower = board->Game50;
  // The later of the two limits wins: no position before the last irreversible move can recur, and
  // the caller may ask for a shorter look back.
  if (board->GameCnt - ply > lower) lower = board->GameCnt - ply;
  if (board->GameCnt - 4 < lower) return 0;
  int count = 0;
  // Only positions with the same side to move, at least four plies back.
  for (int i = board->GameCnt - 4; i >= lower; i -= 2) {
    const int slot = i - board->Game50;
    // The bounds test skips plies that have no slot in the fixed-size stack, so a long run without
    // irreversible moves cannot read past it.
    if (slot >= 0 && slot < KEYSTACK_SIZE && board->stack[slot] == board->HashKey) count++;
  }
  return count;
}

int BoardRepeat(const board_t *board) {
  if (board->GameCnt - 4 < board->Game50) return 0;
  // This ply count makes the lower limit exactly Game50, so the whole reversible stretch is
  // searched.
  return BoardRepeatEx(board, board->GameCnt - board->Game50);
}

// The first difference in the order below decides the code, so a differing piece set hides all
// later ones. The history counts too: the whole key stack is compared, so the same position
// reached by different moves can be reported as different.
int BoardIsEqual(const board_t *first, const board_t *second) {
  const board_t *a = first, *b = second;
#define QEL_DIFFERS(field) (std::memcmp(&a->field, &b->field, sizeof(a->field)) != 0)
  if (QEL_DIFFERS(b)) return -1;
  if (QEL_DIFFERS(friends)) return -2;
  if (QEL_DIFFERS(material)) return -3;
  if (QEL_DIFFERS(pmaterial)) return -4;
  if (QEL_DIFFERS(O)) return -10;
  if (QEL_DIFFERS(E)) return -12;
  if (QEL_DIFFERS(castled)) return -5;
  if (QEL_DIFFERS(king)) return -6;
  if (QEL_DIFFERS(cboard)) return -7;
  if (QEL_DIFFERS(Mvboard)) return -8;
  if (QEL_DIFFERS(stack)) return -9;
  if (QEL_DIFFERS(ep)) return 1;
  if (QEL_DIFFERS(flag)) return 2;
  if (QEL_DIFFERS(blocker)) return 3;
  if (QEL_DIFFERS(side)) return 7;
  if (QEL_DIFFERS(Game50)) return 8;
  if (QEL_DIFFERS(GameCnt)) return 9;
  if (QEL_DIFFERS(HashKey)) return 10;
  if (QEL_DIFFERS(phase)) return 11;
  if (QEL_DIFFERS(PawnHashKey)) return 12;
  if (QEL_DIFFERS(in_check)) return 13;
  if (QEL_DIFFERS(xin_check)) return 14;
  if (QEL_DIFFERS(wkrc)) return 15;
  if (QEL_DIFFERS(wqrc)) return 16;
  if (QEL_DIFFERS(bkrc)) return 17;
  if (QEL_DIFFERS(bqrc)) return 18;
#undef QEL_DIFFERS
  return 0;
}

