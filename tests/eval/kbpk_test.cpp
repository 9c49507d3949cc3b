#include <gtest/gtest.h>

#include "../board/board_tables.h"
#include "board/attack.h"
#include "board/genmove.h"
#include "board/move.h"
#include "eval/kbpk.h"
#include "eval/kpk.h"

namespace {

int Sq(const char *name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

struct bitbase_case_t {
  const char *wk, *bk, *wb;
  int white_to_move, black_to_move;  // 1 won for White
  const char *why;
};

// White king, bishop and pawn h6 against the black king.
TEST(KbpkBitbase, ResultsKnownFromTheory) {
  const bitbase_case_t cases[] = {
      {"f6", "h8", "b1", 0, 0, "light bishop cannot drive the king from the dark corner"},
      {"c1", "h8", "d2", 1, 1, "the dark bishop controls h8"},
      {"f5", "g8", "d3", 0, 0, "the king in front of the pawn holds the corner"},
      {"a1", "h8", "e4", 0, 0, "the king already in the corner, White's king far away"},
      {"g5", "a1", "f1", 1, 1, "the defending king is out of the pawn's square"},
      {"h5", "e8", "c4", 1, 1, "the bishop on c4 cuts the king off from f7 and g8"},
      {"g5", "e7", "c4", 1, 1, "the bishop cuts off f7 and g8, the pawn guards g7"},
      {"g6", "f8", "e2", 1, 0, "White to move plays h7 and queens; Black to move reaches g8"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(KBPK_rank6_raw(Sq(c.wk), Sq(c.bk), Sq(c.wb), 0), c.white_to_move) << c.why;
    EXPECT_EQ(KBPK_rank6_raw(Sq(c.wk), Sq(c.bk), Sq(c.wb), 1), c.black_to_move) << c.why;
  }
}

// Placements that cannot occur are never marked as won: a king or the bishop
// on the pawn's square, two pieces on one square, touching kings, and the
// black king in check with White to move.
TEST(KbpkBitbase, IllegalPlacementsAreEmpty) {
  BoardTestTables();
  for (int side = 0; side < 2; ++side)
    for (int sq = 0; sq < 64; ++sq) {
      EXPECT_EQ(KBPK_rank6_[H6][sq][side], 0u);
      EXPECT_EQ(KBPK_rank6_[sq][H6][side], 0u);
      EXPECT_EQ(KBPK_rank6_[sq][sq][side], 0u);
      for (int other = 0; other < 64; ++other) {
        uint64_t bishops = KBPK_rank6_[sq][other][side];
        EXPECT_EQ(KBPK_rank6_raw(sq, other, H6, side), 0);
        EXPECT_EQ(KBPK_rank6_raw(sq, other, sq, side), 0);
        EXPECT_EQ(KBPK_rank6_raw(sq, other, other, side), 0);
        if (distance[sq][other] > 1) continue;
        EXPECT_EQ(bishops, 0u) << "touching kings " << algbr[sq] << " " << algbr[other];
      }
    }
  // The pawn on h6 checks g7; the light bishop on c4 checks g8.
  EXPECT_EQ(KBPK_rank6_raw(Sq("a1"), Sq("g7"), Sq("b1"), 0), 0);
  EXPECT_EQ(KBPK_rank6_raw(Sq("e5"), Sq("g8"), Sq("c4"), 0), 0);
}

// White king, bishop and pawn h6 against the black king, side to move.
board_t KbpkBoard(int wk, int bk, int wb, int side) {
  board_t board;
  BoardInit(&board);
  BoardPut(&board, king, white, wk);
  BoardPut(&board, king, black, bk);
  BoardPut(&board, bishop, white, wb);
  BoardPut(&board, pawn, white, H6);
  board.side = static_cast<short>(side);
  BoardUpdateMaterial(&board);
  BoardUpdatePST(&board);
  BoardUpdateHashKey(&board);
  board.phase = Material[board.material_index].phase;
  board.in_check = AttackToSq(&board, board.king[side], side ^ 1);
  board.xin_check = AttackToSq(&board, board.king[side ^ 1], side);
  return board;
}

// The solver has its own move logic; here the engine's move generator checks
// it one ply deep. With Black to move every reply stays inside the table (or
// reaches the pawn bitbase by taking the bishop, or a draw by taking the
// pawn), so an entry is a win exactly when every reply wins (mate included).
// With White to move, king and bishop moves keep the pawn on h6: a drawn entry
// must not have one that wins.
TEST(KbpkBitbase, ConsistentWithTheEngineMoveGenerator) {
  BoardTestTables();
  long checked = 0;
  for (int wk = 0; wk < 64; ++wk)
    for (int bk = 0; bk < 64; ++bk)
      for (int wb = 0; wb < 64; ++wb) {
        if (wk == bk || wk == wb || bk == wb || wk == H6 || bk == H6 || wb == H6 || distance[wk][bk] <= 1) continue;
        for (int side = 0; side < 2; ++side) {
          board_t board = KbpkBoard(wk, bk, wb, side);
          if (board.xin_check) continue;  // the side not to move in check
          movelist_t list;
          GenMoves(&board, &list);
          bool any_win = false, all_win = true;
          for (int i = 0; i < list.gencnt; ++i) {
            int move = list.moves[i].move;
            int to = MoveTo(move);
            bool pawn_move = MoveFrom(move) == H6;
            if (side == white && pawn_move) continue;
            int win;
            if (side == black && to == H6)
              win = 0;  // king and bishop cannot mate
            else if (side == black && to == wb)
              win = KPK_raw(wk, to, H6, 0);
            else if (side == black)
              win = KBPK_rank6_raw(wk, to, wb, 0);
            else if (MoveFrom(move) == wk)
              win = KBPK_rank6_raw(to, bk, wb, 1);
            else
              win = KBPK_rank6_raw(wk, bk, to, 1);
            any_win = any_win || win;
            all_win = all_win && win;
          }
          int entry = KBPK_rank6_raw(wk, bk, wb, side);
          if (side == black) {
            int expected = list.gencnt == 0 ? board.in_check : all_win;
            ASSERT_EQ(entry, expected) << "K" << algbr[wk] << " B" << algbr[wb] << " Ph6 against K" << algbr[bk]
                                       << ", Black to move";
          } else if (!entry) {
            ASSERT_FALSE(any_win) << "K" << algbr[wk] << " B" << algbr[wb] << " Ph6 against K" << algbr[bk]
                                  << ", White to move";
          }
          ++checked;
        }
      }
  EXPECT_GT(checked, 350000);
}

board_t Fen(const char *fen) { return BoardTestFen(fen); }

// Ending material and piece-square balance from the bishop side's view.
int Balance(const board_t &b, int winner) { return winner == white ? b.E + b.PSTE : -(b.E + b.PSTE); }

struct score_case_t {
  const char *fen;
  int flags;
  int score;     // from the side to move's view, or the offset added to the balance
  bool balance;  // score is the winner's ending balance plus the offset, signed by who moves
  int winner;
  const char *why;
};

TEST(ScoreKBPK, WrongRookPawn) {
  const score_case_t cases[] = {
      {"7k/8/5K1P/8/8/8/8/1B6 w - - 0 1", EG_EXACT, 0, false, white, "defending king in the corner"},
      {"7k/8/5K1P/8/8/8/8/1B6 b - - 0 1", EG_EXACT, 0, false, white, "defending king in the corner"},
      {"4k3/8/7P/7K/2B5/8/8/8 w - - 0 1", EG_EXACT, 50, true, white, "bitbase win, sixth rank"},
      {"4k3/8/7P/7K/2B5/8/8/8 b - - 0 1", EG_EXACT, 50, true, white, "bitbase win, sixth rank"},
      {"5k2/8/6KP/8/8/8/4B3/8 b - - 0 1", EG_EXACT, 0, false, white, "bitbase draw: Black reaches g8"},
      {"5k2/8/6KP/8/8/8/4B3/8 w - - 0 1", EG_EXACT, 50, true, white, "bitbase win: h7 first"},
      // The same win on the a-file (mirrored) and for Black (rotated).
      {"3k4/8/P7/K7/5B2/8/8/8 w - - 0 1", EG_EXACT, 50, true, white, "a-pawn, dark bishop"},
      {"8/8/8/5b2/k7/p7/8/3K4 b - - 0 1", EG_EXACT, 50, true, black, "Black's a-pawn on a3"},
      {"8/8/8/5b2/k7/p7/8/3K4 w - - 0 1", EG_EXACT, 50, true, black, "Black's a-pawn on a3"},
      // Pawn further back, defending king out of reach: M - 10 D + 70.
      {"8/8/6K1/8/7P/8/8/k2B4 w - - 0 1", EG_EXACT, -40 + 70, true, white, "pawn runs"},
      // A black pawn in front blocks: the defending king nearer than White's: 5 L.
      {"8/8/5k2/7p/7P/8/2B5/K7 w - - 0 1", EG_UPPER, 10, false, white, "blocked, king near"},
      {"8/8/5k2/7p/7P/8/2B5/K7 b - - 0 1", EG_LOWER, -10, false, white, "blocked, king near"},
  };
  for (const auto &c : cases) {
    board_t board = Fen(c.fen);
    int flags = 0;
    int score = ScoreKBPK(&board, &flags);
    int expected = c.score;
    if (c.balance) {
      expected = Balance(board, c.winner) + c.score;
      if (board.side != c.winner) expected = -expected;
    }
    EXPECT_EQ(flags, c.flags) << c.fen << ": " << c.why;
    EXPECT_EQ(score, expected) << c.fen << ": " << c.why;
  }
}

TEST(ScoreKBPK, NotApplicable) {
  const char *fens[] = {
      "7k/8/7P/8/8/8/3B4/2K5 w - - 0 1",   // the right bishop
      "7k/8/6PP/8/8/8/2B5/2K5 w - - 0 1",  // pawns on two files
      "7k/8/6P1/8/8/8/2B5/2K5 w - - 0 1",  // not a rook pawn
      "7k/8/7P/8/8/8/2B5/2KN4 w - - 0 1",  // a knight as well
      "7k/8/7P/8/8/8/2B5/2K4n w - - 0 1",  // the defender has a piece
      "7k/8/8/8/8/8/2B5/2K5 w - - 0 1",    // no pawn
  };
  for (const char *fen : fens) {
    board_t board = Fen(fen);
    int flags = 0;
    ScoreKBPK(&board, &flags);
    EXPECT_EQ(flags, EG_NONE) << fen;
  }
}

}  // namespace
