#include "eval/swap.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "eval/weights.h"

namespace {

// Fields of the move word.
constexpr int EN_PASSANT_BIT = 0x400000;
inline int ToSq(int move) { return move & 0x3f; }
inline int FromSq(int move) { return (move >> 6) & 0x3f; }
inline int PromoKind(int move) { return (move >> 12) & 0x7; }

// The highest square of a non-empty set.
inline int HighestSquare(BitBoard b) { return 63 - __builtin_ctzll(b); }

// The least valuable piece of colour in set (lowest square among several of
// that kind), or -1 when the set is empty.
inline int LeastValuable(const board_t *board, BitBoard set, int colour) {
  if (!set) return -1;
  for (int kind = pawn; kind <= king; kind++) {
    const BitBoard of_kind = set & board->b[colour][kind];
    if (of_kind) return leadz(of_kind);
  }
  return -1;
}

// What the first capture of `move` wins: a promotion gains the promoted
// piece over the pawn (a piece it captures is not counted), en passant a pawn.
inline int FirstGain(const board_t *board, int move) {
  const int promo = PromoKind(move);
  if (promo) return evals.Value[promo] - evals.ValueP;
  if (move & EN_PASSANT_BIT) return evals.ValueP;
  return evals.Value[board->cboard[ToSq(move)]];
}

int SwapOffEx(const board_t *board, int move, int move_already_made) {
  const int t = ToSq(move);
  const int f = FromSq(move);
  // SwapOff always asks before the move is made; the worker keeps the flag
  // for symmetry with the threshold test.
  (void)move_already_made;
  const int us = (board->friends[white] & Bit(f)) ? white : black;
  const int them = us ^ 1;

  BitBoard ours = AttackToSqBitBoard(board, t, us) & ~Bit(f);
  BitBoard theirs = AttackToSqBitBoard(board, t, them);
  if (xray[board->cboard[f]]) AddXrayPiece(board, t, f, us, &ours, &theirs);

  // At most 32 pieces can take part, plus the first capture.
  int swaplist[40];
  const int promo = PromoKind(move);
  swaplist[0] = FirstGain(board, move);
  int lastval = -evals.Value[promo ? promo : board->cboard[f]];
  int n = 1;

  for (;;) {
    const int a = LeastValuable(board, theirs, them);
    if (a < 0) break;
    theirs &= ~Bit(a);
    if (xray[board->cboard[a]]) AddXrayPiece(board, t, a, them, &theirs, &ours);
    swaplist[n] = swaplist[n - 1] + lastval;
    n++;
    lastval = evals.Value[board->cboard[a]];

    const int b = LeastValuable(board, ours, us);
    if (b < 0) break;
    ours &= ~Bit(b);
    if (xray[board->cboard[b]]) AddXrayPiece(board, t, b, us, &ours, &theirs);
    swaplist[n] = swaplist[n - 1] + lastval;
    n++;
    lastval = -evals.Value[board->cboard[b]];
  }

  // Either side may stop capturing: minimax back from the last capture.
  for (int i = n - 1; i > 0; i--) {
    if (i & 1) {
      if (swaplist[i] < swaplist[i - 1]) swaplist[i - 1] = swaplist[i];
    } else {
      if (swaplist[i] > swaplist[i - 1]) swaplist[i - 1] = swaplist[i];
    }
  }
  return swaplist[0];
}

}  // namespace

void AddXrayPiece(const board_t *board, int to_sq, int x_sq, int side, BitBoard *side_attack,
                  BitBoard *xside_attack) {
  const int d = directions[to_sq][x_sq];
  if (d < 0) return;
  const BitBoard beyond = bitboards.Ray[x_sq][d] & board->blocker;
  if (!beyond) return;
  const int sq = to_sq < x_sq ? leadz(beyond) : HighestSquare(beyond);
  const int kind = board->cboard[sq];
  if (kind == queen || (kind == rook && d >= 4) || (kind == bishop && d <= 3)) {
    BitBoard *set = (board->friends[side] & Bit(sq)) ? side_attack : xside_attack;
    if (set) *set |= Bit(sq);
  }
}

int SwapOff(const board_t *board, int move) { return SwapOffEx(board, move, 0); }

int SwapOffSignExNaive(const board_t *board, int move, int threshold, int move_already_made) {
  const int t = ToSq(move);
  const int f = FromSq(move);
  int us, score, lastval, last;
  if (!move_already_made) {
    us = (board->friends[white] & Bit(f)) ? white : black;
    score = FirstGain(board, move);
    const int promo = PromoKind(move);
    lastval = evals.Value[promo ? promo : board->cboard[f]];
    last = f;
  } else {
    us = (board->friends[white] & Bit(t)) ? white : black;
    score = 0;
    lastval = evals.Value[board->cboard[t]];
    last = -1;
  }
  const int them = us ^ 1;

  if (score < threshold) return score;
  // Our piece on the to-square is lost.
  int result = score - lastval;
  if (result >= threshold) return result;

  BitBoard theirs = AttackToSqBitBoard(board, t, them);
  BitBoard ours = 0;
  bool ours_known = false;

  for (;;) {
    if (last >= 0) {
      if (ours_known) ours &= ~Bit(last);
      if (xray[board->cboard[last]])
        AddXrayPiece(board, t, last, them, &theirs, ours_known ? &ours : nullptr);
    }

    const int a = LeastValuable(board, theirs, them);
    if (a < 0) return score;
    // What we hold if we take their capturer back.
    score = result + evals.Value[board->cboard[a]];
    if (score < threshold) return score;

    if (!ours_known) {
      ours = AttackToSqBitBoard(board, t, us);
      if (!move_already_made) {
        ours &= ~Bit(f);
        if (xray[board->cboard[f]]) AddXrayPiece(board, t, f, us, &ours, nullptr);
      }
      ours_known = true;
    }
    theirs &= ~Bit(a);
    if (xray[board->cboard[a]]) AddXrayPiece(board, t, a, us, &ours, &theirs);

    const int b = LeastValuable(board, ours, us);
    if (b < 0) return result;
    // What we hold if they take our recapturer back.
    result = score - evals.Value[board->cboard[b]];
    if (result >= threshold) return result;
    last = b;
  }
}
