#include <gtest/gtest.h>

#include "../board/board_tables.h"
#include "eval/kppp_k.h"
#include "eval/kppp_kpp_.h"
#include "eval/krkp.h"
#include "eval/krpkr.h"

namespace {

using scorer_t = int (*)(const board_t *, int *);

struct case_t {
  const char *fen;
  int flags;
  int score;  // ignored for EG_NONE
  const char *why;
};

void Check(scorer_t scorer, const case_t *cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const case_t &c = cases[i];
    board_t board = BoardTestFen(c.fen);
    int flags = 0;
    int score = scorer(&board, &flags);
    EXPECT_EQ(flags, c.flags) << c.fen << ": " << c.why;
    if (c.flags != EG_NONE) {
      EXPECT_EQ(score, c.score) << c.fen << ": " << c.why;
    }
  }
}

TEST(ScoreKPPP_K, PawnsAgainstBareKing) {
  const case_t cases[] = {
      // Doubled pawns blockaded by the king in front: a draw whoever moves.
      {"8/3k4/3P4/3P4/8/8/8/4K3 w - - 0 1", EG_EXACT, 0, "king on d7 before d6/d5"},
      {"8/3k4/3P4/3P4/8/8/8/4K3 b - - 0 1", EG_EXACT, 0, "king on d7 before d6/d5"},
      {"4k3/8/8/8/3p4/3p4/3K4/8 w - - 0 1", EG_EXACT, 0, "Black's d4/d3 against d2"},
      {"4k3/8/8/8/3p4/3p4/3K4/8 b - - 0 1", EG_EXACT, 0, "Black's d4/d3 against d2"},
      // Two squares in front: a draw only with the defender to move.
      {"3k4/8/3P4/3P4/8/8/8/4K3 b - - 0 1", EG_EXACT, 0, "king on d8, Black to move"},
      {"3k4/8/3P4/3P4/8/8/8/4K3 w - - 0 1", EG_NONE, 0, "king on d8, White to move"},
      // Diagonally in front with White's king beside the pawn, White to move.
      {"2k5/8/2KP4/3P4/8/8/8/8 w - - 0 1", EG_EXACT, 0, "c8 against Kc6"},
      {"4k3/8/3PK3/3P4/8/8/8/8 w - - 0 1", EG_EXACT, 0, "e8 against Ke6"},
      {"4k3/8/3PK3/3P4/8/8/8/8 b - - 0 1", EG_NONE, 0, "e8 against Ke6, Black to move"},
      // Pawns on two files: a queen less 50 plus the leading pawn's rank.
      {"4k3/8/8/8/8/8/P6P/4K3 w - - 0 1", EG_EXACT, 1051, "a2 and h2"},
      {"4k3/8/8/8/8/8/P6P/4K3 b - - 0 1", EG_EXACT, -1051, "a2 and h2"},
      {"4k3/p7/8/8/8/5p2/8/4K3 b - - 0 1", EG_EXACT, 1055, "Black's f3 and a7"},
      // Rook pawns: the bitbase decides with the leading pawn.
      {"k7/8/8/8/8/P7/P7/4K3 w - - 0 1", EG_EXACT, 0, "a-pawns, king in the corner"},
      {"8/8/8/8/8/P7/P7/4K2k w - - 0 1", EG_EXACT, 1052, "a-pawns, king far away"},
      // Anything else on the inner files is not known.
      {"4k3/8/8/8/8/3P4/3P4/4K3 w - - 0 1", EG_NONE, 0, "d3/d2"},
      {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", EG_NONE, 0, "a single pawn"},
      {"4k3/3p4/8/8/8/3P4/3P4/4K3 w - - 0 1", EG_NONE, 0, "the defender has a pawn"},
  };
  Check(ScoreKPPP_K, cases, std::size(cases));
}

TEST(ScoreKPPP_KPP_, RookPawnsTheDefenderStops) {
  const case_t cases[] = {
      // a4/a3 against the king in the corner: at most a draw for White.
      {"k7/7p/8/8/P7/P7/8/4K3 w - - 0 1", EG_UPPER, 0, "White to move"},
      {"k7/7p/8/8/P7/P7/8/4K3 b - - 0 1", EG_LOWER, 0, "Black to move"},
      {"3k4/8/7p/7p/8/8/P7/7K b - - 0 1", EG_UPPER, 0, "Black's h-pawns, rotated"},
      // The leading pawn wins against a bare king: no bound, so the winner's
      // evaluation is not capped.
      {"8/7p/8/8/P7/P7/8/K5k1 w - - 0 1", EG_NONE, 0, "winning rook pawn"},
      {"k7/7p/8/8/8/8/P2P4/4K3 w - - 0 1", EG_NONE, 0, "pawns on two files"},
      {"k7/7p/8/8/8/8/P6P/4K3 w - - 0 1", EG_NONE, 0, "rook pawns on both wings"},
      {"k7/7p/8/8/8/8/P7/4K3 w - - 0 1", EG_NONE, 0, "equal pawn counts"},
      {"k7/7p/8/8/P7/P7/8/4KN2 w - - 0 1", EG_NONE, 0, "a piece on the board"},
  };
  Check(ScoreKPPP_KPP_, cases, std::size(cases));
}

TEST(ScoreKRPKR, RookAndPawnAgainstRook) {
  const case_t cases[] = {
      {"4k3/8/8/4P3/8/8/r7/R3K3 w - - 0 1", EG_EXACT, 0, "defending king on the pawn's file in front"},
      {"4k3/8/8/4P3/8/8/r7/R3K3 b - - 0 1", EG_EXACT, 0, "defending king on the pawn's file in front"},
      // e4 (rank index 3) with the king on f6: 1 + 3 <= 5, taxicab(f6, e8) = 3.
      {"8/8/5k2/8/4P3/8/r7/R3K3 w - - 0 1", EG_SCALE, 3, "king near the queening path"},
      // The same for Black: e5 against the king on f3, taxicab(f3, e1) = 3.
      {"r3k3/8/8/4p3/8/5K2/8/R7 b - - 0 1", EG_SCALE, 3, "Black's pawn, king near"},
      // A king behind the pawn does not count.
      {"7r/8/8/8/4P3/8/6k1/R3K3 w - - 0 1", EG_NONE, 0, "king behind the pawn"},
      // Rook pawn with the king far away: halved.
      {"7k/8/8/8/P7/8/r7/R3K3 w - - 0 1", EG_SCALE, 8, "a-pawn, king far"},
      {"k7/8/8/8/4P3/8/r7/R3K3 w - - 0 1", EG_NONE, 0, "centre pawn, king far"},
      {"4k3/8/8/4P3/8/8/r7/RR2K3 w - - 0 1", EG_NONE, 0, "two rooks"},
  };
  Check(ScoreKRPKR, cases, std::size(cases));
}

TEST(ScoreKRKP, RookAgainstPawn) {
  const case_t cases[] = {
      // c2 is six steps advanced, the king on h8 six squares away: a = 12.
      {"7K/8/8/8/4k3/8/2p5/7R w - - 0 1", EG_SCALE, 2, "far king, advanced pawn"},
      {"8/8/8/8/4k3/2K5/2p5/7R w - - 0 1", EG_SCALE, 10, "king next to the pawn: a = 7"},
      // Black's rook against White's pawn on c3 (two steps), king on c4: a = 3.
      {"7r/8/8/8/2k5/2P5/8/7K b - - 0 1", EG_SCALE, 15, "pawn far back, king next to it"},
      {"7K/8/8/8/4k3/8/2pp4/7R w - - 0 1", EG_NONE, 0, "two pawns"},
      {"7K/8/8/8/4k3/8/2p5/6RR w - - 0 1", EG_NONE, 0, "two rooks"},
  };
  Check(ScoreKRKP, cases, std::size(cases));
}

}  // namespace
