// King, bishop and rook pawns against king and pawns with the wrong bishop.
// The sixth-rank bitbase is generated at build time (tools/gen_bitbases.cpp).
#include "eval/kbpk.h"

#include <bit>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/weights.h"

namespace {

// Highest square of a non-empty set (the most advanced white pawn).
inline int HighestSquare(BitBoard b) { return 63 - std::countr_zero(b); }

// The winner's most advanced pawn is the one nearest its last rank: for White
// the highest square, for Black the lowest. (Square s is bit 63 - s, so the
// highest square is the least significant set bit.)
inline int LeadingPawn(BitBoard pawns, int winner) {
  return winner == white ? HighestSquare(pawns) : leadz(pawns);
}

inline bool OnLightSquare(int sq) { return (bitboards.WhiteSquares & bitboards.BitPosArray[sq]) != 0; }

// Ending material and piece-square balance from the winner's point of view.
inline int EndingBalance(const board_t *board, int winner) {
  int m = board->E + board->PSTE;
  return winner == white ? m : -m;
}

}  // namespace

int ScoreKBPK(const board_t *board, int *flags) {
  *flags = EG_NONE;
  // The bishop side may be either side; the kind of bound follows who is to move.
  int winner = -1;
  for (int s = 0; s < 2; ++s) {
    int side = board->side ^ s;  // side to move first
    if (board->pmaterial[side] == evals.ValueB && nbits(board->b[side][bishop]) == 1 && board->b[side][pawn] &&
        board->pmaterial[side ^ 1] == 0) {
      winner = side;
      break;
    }
  }
  if (winner < 0) return 0;
  int loser = winner ^ 1;
  BitBoard pawns = board->b[winner][pawn];
  int file;
  if (!(pawns & ~bitboards.FileBit[A_FILE]))
    file = A_FILE;
  else if (!(pawns & ~bitboards.FileBit[H_FILE]))
    file = H_FILE;
  else
    return 0;
  int promo = winner == white ? 56 + file : file;
  int bsq = leadz(board->b[winner][bishop]);
  bool bishop_light = OnLightSquare(bsq);
  // The right bishop controls the queening square: nothing special to say.
  if (bishop_light == OnLightSquare(promo)) return 0;

  int kind = board->material[loser] == 0 ? EG_EXACT : board->side == winner ? EG_UPPER : EG_LOWER;
  *flags = kind;
  int lk = board->king[loser];
  int L = distance[promo][lk];
  // The defending king in the corner holds the draw.
  if (L <= 1) return 0;

  int P = LeadingPawn(pawns, winner);
  int W = distance[promo][board->king[winner]];
  int D = distance[promo][P];
  int t = board->side == winner ? 1 : 0;
  int M = EndingBalance(board, winner);

  // The loser's pawn on the file nearest the queening square, if any.
  BitBoard blockers = board->b[loser][pawn] & bitboards.FileBit[file];
  int score;
  if (blockers) {
    int B = LeadingPawn(blockers, winner);  // nearest the winner's last rank
    bool in_front = winner == white ? B > P : B < P;
    if (in_front) {
      if (L <= W - t + 1) {
        score = 5 * L;
      } else {
        score = M / 3 + L;
        BitBoard colour = bishop_light ? bitboards.WhiteSquares : bitboards.BlackSquares;
        if (blockers & colour)
          score += 20;
        else if (B - P >= 9 || P - B >= 9)
          score += 15;
      }
      return EgClampScore(t ? score : -score);
    }
  }
  // A rook pawn on its sixth rank: the bitbase knows.
  if ((P >> 3) == (winner == white ? 5 : 2)) return ScoreKBPK_rank6(board);
  if (L > D - t + 1)
    score = M - 10 * D + 70;
  else if (L <= W - t + 1)
    score = 5 * L;
  else
    score = M - 10 * D;
  return EgClampScore(t ? score : -score);
}

int ScoreKBPK_rank6(const board_t *board) {
  int winner;
  if (board->b[white][bishop] && !board->b[black][bishop])
    winner = white;
  else if (board->b[black][bishop] && !board->b[white][bishop])
    winner = black;
  else
    return 0;
  BitBoard pawns = board->b[winner][pawn];
  if (!pawns) return 0;
  // Rotate a Black winner to White, then mirror an a-pawn onto the h-file.
  auto norm = [winner](int sq) { return winner == white ? sq : 63 - sq; };
  int wk = norm(board->king[winner]);
  int bk = norm(board->king[winner ^ 1]);
  int wb = norm(leadz(board->b[winner][bishop]));
  int wp = norm(LeadingPawn(pawns, winner));
  if (wp == A6) {
    auto mirror = [](int sq) { return (sq & 56) + 7 - (sq & 7); };
    wk = mirror(wk);
    bk = mirror(bk);
    wb = mirror(wb);
    wp = H6;
  }
  if (wp != H6) return 0;
  int stm = board->side ^ winner;  // 0: the winner is to move
  if (!KBPK_rank6_raw(wk, bk, wb, stm)) return 0;
  int score = EndingBalance(board, winner) + 50;
  return EgClampScore(stm == 0 ? score : -score);
}
