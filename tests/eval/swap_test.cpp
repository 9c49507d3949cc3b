#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../board/move_test_util.h"
#include "board/attack.h"
#include "eval/eval.h"
#include "eval/swap.h"

namespace {

struct swap_case_t {
  const char *fen;
  const char *lan;
  int swapoff;
};

TEST(SwapOff, ExchangeOutcomes) {
  const swap_case_t cases[] = {
      // A pawn takes an undefended knight.
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 350},
      // A queen takes a pawn defended by a pawn.
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 100 - 1100},
      // A rook takes a rook defended by a rook behind it; with a second own
      // rook behind the capturer (an x-ray) the exchange wins the rook.
      {"3r2k1/8/8/3r4/8/8/8/3R2K1 w - - 0 1", "d1d5", 0},
      {"3r2k1/8/8/3r4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 550},
      // The defender's x-ray: a queen behind the defending rook.
      {"3q2k1/3r4/8/3r4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 0},
      // A bishop behind a pawn joins the exchange once the pawn has captured.
      {"4k3/8/2r5/3p4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 100},
      // Nothing to take: the mover only risks itself.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 0},
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", -550},
      // A capturing promotion counts the new queen, not the piece taken.
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1000},
      {"1n6/P1k5/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1000 - 1100},
      // En passant wins a pawn.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
      // Black captures too.
      {"4k3/8/8/3n4/4P3/8/8/4K3 b - - 0 1", "d5e3", 0},
      {"4k3/8/8/3n4/4P3/3P4/8/4K3 b - - 0 1", "d5e3", 0},
      {"4k3/8/8/3n4/4P3/8/8/4K3 b - - 0 1", "d5f4", 0},
  };
  for (const swap_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    const int move = MoveByLan(board, c.lan);
    ASSERT_NE(move, 0) << c.fen << " " << c.lan;
    EXPECT_EQ(SwapOff(&board, move), c.swapoff) << c.fen << " " << c.lan;
  }
}

TEST(SwapOffSignExNaive, ReturnsAsSoonAsTheAnswerIsKnown) {
  // The pawn may be lost, but the knight was worth more: 350 - 100.
  const board_t pxn = BoardTestFen("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(SwapOffSignExNaive(&pxn, MoveByLan(pxn, "e4d5"), 0, 0), 250);
  const board_t qxp = BoardTestFen("4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_LT(SwapOffSignExNaive(&qxp, MoveByLan(qxp, "d1d6"), 0, 0), 0);
  // A capture worth less than the threshold fails at once.
  EXPECT_EQ(SwapOffSignExNaive(&pxn, MoveByLan(pxn, "e4d5"), 400, 0), 350);
}

TEST(SwapOffSignExNaive, PieceAlreadyOnTheSquare) {
  // The white knight has arrived on d5: attacked by a pawn it is lost.
  const board_t attacked = BoardTestFen("4k3/8/4p3/3N4/8/8/8/4K3 b - - 0 1");
  EXPECT_LT(SwapOffSignExNaive(&attacked, MoveWord(E4, D5), 0, 1), 0);
  const board_t safe = BoardTestFen("4k3/8/8/3N4/8/8/8/4K3 b - - 0 1");
  EXPECT_GE(SwapOffSignExNaive(&safe, MoveWord(E4, D5), 0, 1), 0);
  // Attacked by a rook and defended by a pawn, the knight holds.
  const board_t defended = BoardTestFen("3rk3/8/8/3N4/4P3/8/8/4K3 b - - 0 1");
  EXPECT_GE(SwapOffSignExNaive(&defended, MoveWord(C3, D5), 0, 1), 0);
}

// A reference exchange on a copy of the bitboards: each side captures with
// its least valuable attacker, attackers recomputed from the real occupancy
// (so x-rays appear by themselves), and either side may stop.
int Value(int kind) { return evals.Value[kind]; }

void Lift(board_t *b, int sq) {
  const int colour = (b->friends[white] & bitboards.BitPosArray[sq]) ? white : black;
  b->b[colour][b->cboard[sq]] &= ~bitboards.BitPosArray[sq];
  b->friends[colour] &= ~bitboards.BitPosArray[sq];
  b->blocker &= ~bitboards.BitPosArray[sq];
  b->cboard[sq] = 0;
}

void Put(board_t *b, int sq, int colour, int kind) {
  b->b[colour][kind] |= bitboards.BitPosArray[sq];
  b->friends[colour] |= bitboards.BitPosArray[sq];
  b->blocker |= bitboards.BitPosArray[sq];
  b->cboard[sq] = kind;
}

// What `side` can gain by capturing on t from here, stopping when it pays.
int Gain(board_t b, int t, int side) {
  const BitBoard attackers = AttackToSqBitBoard(&b, t, side);
  if (!attackers) return 0;
  int from = -1;
  for (int kind = pawn; kind <= king && from < 0; kind++)
    if (attackers & b.b[side][kind]) from = leadz(attackers & b.b[side][kind]);
  const int victim = b.cboard[t];
  const int kind = b.cboard[from];
  Lift(&b, t);
  Lift(&b, from);
  Put(&b, t, side, kind);
  return std::max(0, Value(victim) - Gain(b, t, side ^ 1));
}

int ReferenceSwap(const board_t &board, int move) {
  board_t b = board;
  const int t = MoveTo(move), f = MoveFrom(move);
  const int victim = b.cboard[t];
  const int kind = b.cboard[f];
  Lift(&b, t);
  Lift(&b, f);
  Put(&b, t, board.side, kind);
  return Value(victim) - Gain(b, t, board.side ^ 1);
}

// Every plain capture of the WAC positions without a king in reach: the exact exchange equals the
// reference, and the threshold form agrees with it about every threshold.
TEST(SwapOff, AgreesWithAReferenceExchangeOnTheWacSuite) {
  int captures = 0;
  for (const std::string &fen : WacFens()) {
    const board_t board = BoardTestFen(fen.c_str());
    movelist_t moves;
    GenPseudoCaptures(&board, &moves);
    for (int i = 0; i < moves.gencnt; i++) {
      const int move = moves.moves[i].move;
      if (MovePromotion(move) || (move & ENPASSANT)) continue;
      // A king that captures uncovers nothing in the exchange's rules, since
      // whatever follows its own capture cannot happen; leave kings out.
      const int t = MoveTo(move);
      const BitBoard kings = board.b[white][king] | board.b[black][king];
      if ((AttackToSqBitBoard(&board, t, white) | AttackToSqBitBoard(&board, t, black)) & kings) continue;
      const int exact = SwapOff(&board, move);
      EXPECT_EQ(exact, ReferenceSwap(board, move)) << fen << " " << Lan(nullptr, move);
      for (int threshold : {-1000, -550, -250, -100, 0, 1, 100, 250, 350, 550, 1100}) {
        const int v = SwapOffSignExNaive(&board, move, threshold, 0);
        EXPECT_EQ(v >= threshold, exact >= threshold)
            << fen << " " << Lan(nullptr, move) << " threshold " << threshold << " exact " << exact << " got " << v;
      }
      captures++;
    }
  }
  EXPECT_GT(captures, 500);
}

TEST(AddXrayPiece, FindsTheSliderBehind) {
  // Looking from d5 through d2: the rook on d1 is white's; through d7 the queen on d8 black's.
  const board_t board = BoardTestFen("3q2k1/3r4/8/3r4/8/8/3R4/3R2K1 w - - 0 1");
  BitBoard w = 0, b = 0;
  AddXrayPiece(&board, D5, D2, white, &w, &b);
  EXPECT_EQ(w, bitboards.BitPosArray[D1]);
  EXPECT_EQ(b, 0u);
  w = b = 0;
  AddXrayPiece(&board, D5, D7, black, &b, &w);
  EXPECT_EQ(b, bitboards.BitPosArray[D8]);
  EXPECT_EQ(w, 0u);
  // A null set drops the piece; a bishop does not slide along a file.
  AddXrayPiece(&board, D5, D7, white, &w, nullptr);
  EXPECT_EQ(w, 0u);
  const board_t bishop_behind = BoardTestFen("3b2k1/3r4/8/3r4/8/8/8/6K1 w - - 0 1");
  b = 0;
  AddXrayPiece(&bishop_behind, D5, D7, black, &b, nullptr);
  EXPECT_EQ(b, 0u);
  // Squares not on a line: nothing.
  AddXrayPiece(&board, D5, E7, black, &b, &w);
  EXPECT_EQ(b | w, 0u);
}

}  // namespace
