#include <gtest/gtest.h>

#include <string>

#include "../board/board_tables.h"
#include "eval/kpk.h"
#include "board/position.h"

#ifdef QEL_HAVE_GAVIOTATB
#include <gtb-probe.h>
#endif

namespace {

#ifdef QEL_HAVE_GAVIOTATB
// The bitbase against Gaviota's king-and-pawn tablebase, every placement with
// the pawn on ranks 2-7 and either side to move. The tablebase marks illegal
// placements itself; every position it scores must agree.
TEST(KpkBitbase, AgreesWithGaviotaTablebase) {
  const char **paths = tbpaths_init();
  paths = tbpaths_add(paths, "/usr/share/gaviotatb/gtb4");
  tb_init(0, tb_CP4, paths);
  tbcache_init(4 << 20, 0);
  ASSERT_TRUE(tb_availability() & 1u) << "kpk.gtb.cp4 not found (package gaviotatb)";

  long legal = 0;
  int mismatches = 0;
  for (int side = 0; side < 2; ++side)
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int wp = 8; wp < 56; ++wp) {
          if (wk == bk || wk == wp || bk == wp) continue;
          unsigned wsq[3] = {static_cast<unsigned>(wk), static_cast<unsigned>(wp), tb_NOSQUARE};
          unsigned bsq[2] = {static_cast<unsigned>(bk), tb_NOSQUARE};
          unsigned char wpc[3] = {tb_KING, tb_PAWN, tb_NOPIECE};
          unsigned char bpc[2] = {tb_KING, tb_NOPIECE};
          unsigned info = tb_UNKNOWN;
          if (!tb_probe_WDL_hard(static_cast<unsigned>(side), tb_NOSQUARE, tb_NOCASTLE, wsq, bsq, wpc, bpc, &info))
            continue;
          if (info == tb_FORBID) continue;
          ++legal;
          int expected = info == tb_WMATE ? 1 : 0;
          if (KPK_raw(wk, bk, wp, side) != expected && ++mismatches <= 10)
            ADD_FAILURE() << "K" << algbr[wk] << " P" << algbr[wp] << " against K" << algbr[bk]
                          << (side == 0 ? " white" : " black") << " to move: bitbase " << KPK_raw(wk, bk, wp, side)
                          << ", tablebase " << expected;
        }
  EXPECT_EQ(mismatches, 0);
  // Nearly every placement is legal; a handful would mean the probes failed.
  EXPECT_GT(legal, 300000);

  tbcache_done();
  tb_done();
  tbpaths_done(paths);
}
#endif

struct kpk_case_t {
  const char *fen;
  int score;  // from the side to move's view
};

TEST(ScoreKPK, ExactScoresFromTheBitbase) {
  const kpk_case_t cases[] = {
      // The defending king in front of the pawn with the opposition: a draw either way.
      {"8/4k3/4P3/4K3/8/8/8/8 w - - 0 1", 0},
      {"8/4k3/4P3/4K3/8/8/8/8 b - - 0 1", 0},
      // The attacking king in front of its pawn on the sixth: won either way,
      // a queen less 100 plus the pawn's rank index.
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1004},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -1004},
      // The black king takes the new queen on a8.
      {"8/Pk6/8/8/8/8/8/7K w - - 0 1", 0},
      // The same rook pawn with the defender out of reach.
      {"8/P7/8/8/8/7k/8/7K w - - 0 1", 1006},
      // Black pawns: the board rotated by 180 degrees.
      {"8/8/8/8/3p4/3k4/8/3K4 b - - 0 1", 1004},
      {"8/8/8/8/3p4/3k4/8/3K4 w - - 0 1", -1004},
      {"8/8/8/8/3k4/3p4/3K4/8 w - - 0 1", 0},
  };
  for (const auto &c : cases) {
    board_t board = BoardTestFen(c.fen);
    int flags = 0;
    EXPECT_EQ(ScoreKPK(&board, &flags), c.score) << c.fen;
    EXPECT_EQ(flags, EG_EXACT) << c.fen;
  }
}

TEST(ScoreKPK, OtherMaterialIsNotScored) {
  const char *others[] = {
      "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1",  // a pawn each
      "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1",   // two pawns
      "4k3/8/8/8/8/8/4N3/4K3 w - - 0 1",    // a knight
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",      // bare kings
  };
  for (const char *fen : others) {
    board_t board = BoardTestFen(fen);
    int flags = 0;
    ScoreKPK(&board, &flags);
    EXPECT_EQ(flags, EG_NONE) << fen;
  }
}

TEST(BoardFromPieces, BuildsACompletePosition) {
  BoardTestTables();
  struct case_t {
    int side, wk, bk, wp;
    int in_check, xin_check;
    int piece;  // kind on wp
  };
  const case_t cases[] = {
      {0, E1, E8, E2, 0, 0, pawn},
      {1, E1, E5, D4, 1, 0, pawn},   // the pawn checks the black king
      {1, A1, C8, B8, 1, 0, rook},   // eighth rank: the promoted piece, here checking
      {0, H1, H3, -1, 0, 0, empty},  // no third piece
  };
  for (const auto &c : cases) {
    board_t board;
    BoardFromPieces(&board, c.side, c.wk, c.bk, c.wp);
    EXPECT_EQ(BoardValidate(&board), 0);
    EXPECT_EQ(board.side, c.side);
    EXPECT_EQ(board.in_check, c.in_check);
    EXPECT_EQ(board.xin_check, c.xin_check);
    if (c.wp >= 0) {
      EXPECT_EQ(board.cboard[c.wp], c.piece);
    }
    int wk = -2, bk = -2, wp = -2;
    BoardToPieces(&board, &wk, &bk, &wp);
    EXPECT_EQ(wk, c.wk);
    EXPECT_EQ(bk, c.bk);
    EXPECT_EQ(wp, c.wp);
  }
}

// The key of a position from pieces equals the key of the same position from FEN.
TEST(BoardFromPieces, KeyMatchesFen) {
  board_t fen = BoardTestFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  board_t pieces;
  BoardFromPieces(&pieces, black, E1, E8, E2);
  EXPECT_EQ(pieces.HashKey, fen.HashKey);
  EXPECT_EQ(pieces.material[white], fen.material[white]);
  EXPECT_EQ(pieces.PSTE, fen.PSTE);
}

}  // namespace
