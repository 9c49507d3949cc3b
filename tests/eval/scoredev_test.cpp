// The development term counted set-wise must give what looking up every piece's move
// count gives, in every position of games played from the opening (where it matters).
#include <gtest/gtest.h>

#include <random>

#include "board/genmove.h"
#include "board/movelist.h"
#include "board/position.h"
#include "eval_fixture.h"

namespace {

int PopSquare(BitBoard *set) {
  const int sq = leadz(*set);
  *set &= bitboards.NotBitPosArray[sq];
  return sq;
}

// The term as one lookup per piece, the form it replaced.
int ScoreDevByPieces(const board_t *board, int side) {
  const BitBoard *own = board->b[side];
  int s = evals.undevelopedminor * nbits((own[bishop] & bitboards.bb[side]) | (own[knight] & bitboards.nn[side]));
  if (!board->castled[side] && board->GameCnt <= 37) {
    s += evals.notcastled;
    if (board->Mvboard[board->king[side]] > 0) s += evals.kingmoved;
    for (BitBoard set = own[rook]; set;)
      if (board->Mvboard[PopSquare(&set)] > 0) s += evals.rookmoved;
    if (own[queen] && board->Mvboard[leadz(own[queen])] > 0) s += evals.earlyqueenmove;
    for (BitBoard set = own[knight] | own[bishop]; set;)
      if (board->Mvboard[PopSquare(&set)] >= 2) s += evals.earlyminorrepeat;
    for (BitBoard set = own[pawn] & bitboards.bfile0167; set;)
      if (board->Mvboard[PopSquare(&set)] > 0) s += evals.earlywingpawnmove;
    for (BitBoard set = own[pawn] & bitboards.bfile2345; set;)
      if (board->Mvboard[PopSquare(&set)] >= 2) s += evals.earlycenterrepeat;
  }
  return s;
}

class ScoreDevTest : public EvalTest {};

TEST_F(ScoreDevTest, SetWiseCountAgreesWithThePieceByPieceLookups) {
  const char *starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      // Both sides may castle at once, and two queens after a promotion.
      "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 8",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
  };
  std::mt19937 rng(2024);
  int checked = 0, undeveloped = 0;
  for (const char *fen : starts) {
    for (int game = 0; game < 150; ++game) {
      board_t board;
      ASSERT_EQ(BoardFromFen(&board, fen, 0), 0) << fen;
      for (int ply = 0; ply < 60; ++ply) {
        for (int side : {white, black}) {
          evaldata_t ed{};
          const int got = ScoreDev(&board, side, &ed);
          ASSERT_EQ(got, ScoreDevByPieces(&board, side)) << fen << " game " << game << " ply " << ply;
          EXPECT_EQ(ed.score_dev[side], got);
          ++checked;
          undeveloped += !board.castled[side] && board.GameCnt <= 37;
        }
        // As the evaluation calls it: both sides through one record, which counts the moves once.
        evaldata_t shared{};
        for (int side : {black, white})
          ASSERT_EQ(ScoreDev(&board, side, &shared), ScoreDevByPieces(&board, side)) << fen << " shared, ply " << ply;
        movelist_t list;
        GenMoves(&board, &list);
        if (list.gencnt == 0) break;
        // Quiet moves of the pieces already out are the ones that raise the move counts.
        int move = list.moves[rng() % list.gencnt].move;
        undo_t undo;
        MoveMakeS(&board, &move, &undo);
      }
    }
  }
  // The opening window was actually exercised, not only the early return.
  EXPECT_GT(undeveloped, checked / 3);
}

}  // namespace
