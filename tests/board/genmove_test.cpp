// Move generation: perft counts, the fixed move order, each generator's
// contract and the stalemate test.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/position.h"
#include "genmove_test_util.h"

using namespace genmove_test;

namespace {

struct perft_case_t {
  const char *name;
  const char *fen;
  int frc;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

const perft_case_t PERFT_CASES[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, {20, 400, 8902, 197281, 4865609}},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0, {48, 2039, 97862, 4085603}},
    {"rook_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0, {14, 191, 2812, 43238, 674624}},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0, {6, 264, 9467, 422333}},
    {"promotions_mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 0,
     {6, 264, 9467, 422333}},
    {"talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0, {44, 1486, 62379, 2103487}},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 0,
     {46, 2079, 89890, 3894594}},
    // En passant captures whose landing square blocks a bishop's or a rook's check.
    {"ep_blocks_bishop", "8/8/8/1k6/3Pp3/8/8/3K1B2 b - d3 0 1", 0, {6, 72, 441, 5321}},
    {"ep_blocks_rook", "8/8/8/8/3Pp3/k6R/8/3K4 b - d3 0 1", 0, {6, 107, 539, 9077, 51689}},
    // The position with the most legal moves known.
    {"max_moves", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 0, {218, 99, 19073, 85043}},
    // Fischer Random Chess.
    {"frc1", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 1, {21, 528, 12189, 326672}},
    {"frc2", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 1, {21, 807, 18002, 667366}},
    {"frc3", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 1, {20, 479, 10471, 273318}},
    {"frc4", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 1, {22, 593, 13440, 382958}},
    {"frc5", "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", 1, {28, 1120, 31058, 1171749}},
    {"frc6", "qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", 1, {29, 899, 26578, 824055}},
    {"frc7", "q1bnrkr1/ppppp2p/2n2p2/4b1p1/2NP4/8/PPP1PPPP/QNB1RRKB w ge - 1 9", 1, {30, 860, 24566, 732757}},
    {"frc8", "qbn1brkr/ppp1p1p1/2n4p/3p1p2/P7/6PP/QPPPPP2/1BNNBRKR w HFhf - 0 9", 1, {25, 635, 17054, 465806}},
    {"frc9", "qnnbbrkr/1p2ppp1/2pp3p/p7/1P5P/2NP4/P1P1PPP1/Q1NBBRKR w HFhf - 0 9", 1, {24, 572, 15243, 384260}},
    {"frc10", "qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", 1, {28, 811, 23175, 679699}},
    // Kings that already stand on a castling destination, or next to their rook.
    {"frc_king_on_g1", "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", 1, {24, 479, 10954, 237166}},
    {"frc_king_on_b1", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 1, {24, 479, 11099, 242723}},
    // Castling would let the queen on a1 see the king once the rook leaves b1.
    {"frc_rook_shields", "8/8/8/8/8/8/8/qRK4k w B - 0 1", 1, {4, 27, 302, 5496}},
};

class GenPerft : public ::testing::TestWithParam<perft_case_t> {};

TEST_P(GenPerft, LegalGeneratorCountsMatch) {
  const perft_case_t &c = GetParam();
  board_t board = BoardTestFen(c.fen, c.frc);
  for (size_t d = 0; d < c.counts.size(); d++) {
    EXPECT_EQ(PerftLegal(&board, static_cast<int>(d + 1)), c.counts[d]) << c.name << " depth " << d + 1;
  }
}

// The pseudo-legal lists with rejection after the move give the same counts
// (to one ply less, as every leaf is made here).
TEST_P(GenPerft, PseudoLegalGeneratorCountsMatch) {
  const perft_case_t &c = GetParam();
  board_t board = BoardTestFen(c.fen, c.frc);
  const size_t depth = c.counts.size() < 3 ? c.counts.size() : 3;
  for (size_t d = 0; d < depth; d++) {
    EXPECT_EQ(PerftPseudo(&board, static_cast<int>(d + 1)), c.counts[d]) << c.name << " depth " << d + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, GenPerft, ::testing::ValuesIn(PERFT_CASES),
                         [](const ::testing::TestParamInfo<perft_case_t> &info) { return std::string(info.param.name); });

// Too slow for the default run: --gtest_also_run_disabled_tests.
TEST(GenPerftDeep, DISABLED_StartDepth6) {
  board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(PerftLegal(&board, 6), 119060324u);
}

TEST(GenPseudoMoves, StartPositionOrder) {
  board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  movelist_t list;
  GenPseudoMoves(&board, &list);
  const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3",
                                             "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4",
                                             "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
  EXPECT_EQ(Coords(list), expected);
  // Black's pushes are listed by ascending to-square as well.
  board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  GenPseudoMoves(&board, &list);
  const std::vector<std::string> black = {"b8a6", "b8c6", "g8f6", "g8h6", "a7a6", "b7b6", "c7c6",
                                          "d7d6", "e7e6", "f7f6", "g7g6", "h7h6", "a7a5", "b7b5",
                                          "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5"};
  EXPECT_EQ(Coords(list), black);
}

// Pieces come in the order knights, king, bishops, rooks, queens, then pawns
// (pushes, double pushes, captures by 7, by 9), then castling.
TEST(GenPseudoMoves, PieceGroupOrder) {
  board_t board = BoardTestFen("4k3/8/8/3p1p2/4P3/8/8/RN1QK2R w K - 0 1");
  movelist_t list;
  GenPseudoMoves(&board, &list);
  const std::vector<std::string> got = Coords(list);
  auto index = [&](const std::string &m) {
    for (size_t i = 0; i < got.size(); i++)
      if (got[i] == m) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(index("e1g1"), 0);
  EXPECT_LT(index("b1d2"), index("e1e2"));   // knight before king
  EXPECT_LT(index("e1e2"), index("a1a2"));   // king before rook
  EXPECT_LT(index("h1h2"), index("d1d2"));   // rooks before queen
  EXPECT_LT(index("d1d2"), index("e4e5"));   // queen before pawns
  EXPECT_LT(index("e4e5"), index("e4d5"));   // push before capture by 7
  EXPECT_LT(index("e4d5"), index("e4f5"));   // capture by 7 before by 9
  EXPECT_EQ(index("e1g1"), static_cast<int>(got.size()) - 1);  // castling last
  EXPECT_LT(index("a1a2"), index("h1h2"));   // from-squares ascending
}

TEST(GenPseudoMoves, PromotionsQueenKnightRookBishop) {
  board_t board = BoardTestFen("7r/6P1/8/8/8/8/8/K1k5 w - - 0 1");
  movelist_t all, captures, quiet;
  GenPseudoMoves(&board, &all);
  GenPseudoCaptures(&board, &captures);
  GenPseudoNonCaptures(&board, &quiet);
  const std::vector<std::string> promotions = {"g7g8q", "g7g8n", "g7g8r", "g7g8b",
                                               "g7h8q", "g7h8n", "g7h8r", "g7h8b"};
  std::vector<std::string> pawn_moves;
  for (const std::string &m : Coords(all))
    if (m.rfind("g7", 0) == 0) pawn_moves.push_back(m);
  EXPECT_EQ(pawn_moves, promotions);
  std::vector<std::string> capture_pawn_moves;
  for (const std::string &m : Coords(captures))
    if (m.rfind("g7", 0) == 0) capture_pawn_moves.push_back(m);
  EXPECT_EQ(capture_pawn_moves, promotions);
  for (const std::string &m : Coords(quiet)) EXPECT_NE(m.rfind("g7", 0), 0u) << m;
}

TEST(GenPseudoMoves, EnPassantOnlyWithEpSquare) {
  const char *with_ep = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const char *without = "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1";
  movelist_t list;
  board_t board = BoardTestFen(with_ep);
  GenPseudoCaptures(&board, &list);
  ASSERT_EQ(list.gencnt, 1);
  EXPECT_EQ(list.moves[0].move, MoveWord(E5, D6, 0, ENPASSANT));
  board = BoardTestFen(without);
  GenPseudoMoves(&board, &list);
  for (const std::string &m : Coords(list)) EXPECT_NE(m, "e5d6");
}

// Captures and non-captures split the pseudo-legal moves exactly, and the
// check evasions are exactly the legal moves in check, over many positions.
TEST(Generators, ContractsOverWacAndPlayouts) {
  const std::vector<board_t> boards = WacAndPlayouts(30);
  ASSERT_GT(boards.size(), 3000u);
  int in_check = 0;
  for (const board_t &b : boards) {
    board_t board = b;
    char fen[FEN_SIZE];
    BoardToFen(&board, fen, sizeof(fen));
    movelist_t all, captures, quiet;
    GenPseudoMoves(&board, &all);
    GenPseudoCaptures(&board, &captures);
    GenPseudoNonCaptures(&board, &quiet);
    std::vector<std::string> both = Coords(captures);
    for (const std::string &m : Coords(quiet)) both.push_back(m);
    EXPECT_EQ(Sorted(both), Sorted(Coords(all))) << fen;
    for (int i = 0; i < captures.gencnt; i++) {
      const int m = captures.moves[i].move;
      EXPECT_TRUE(board.cboard[MoveTo(m)] != empty || (m & ENPASSANT) || MovePromotion(m)) << fen;
      EXPECT_FALSE(board.friends[board.side] & bitboards.BitPosArray[MoveTo(m)]) << fen;
    }
    for (int i = 0; i < quiet.gencnt; i++) {
      const int m = quiet.moves[i].move;
      EXPECT_TRUE((m & CASTLING) || (board.cboard[MoveTo(m)] == empty && !MovePromotion(m))) << fen;
    }
    // A list never holds a move twice.
    const std::vector<std::string> listed = Coords(all);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << fen;

    movelist_t legal_from_pseudo = all;
    MoveListFilter(&board, &legal_from_pseudo);
    movelist_t escapes;
    GenPseudoCheckEscapes(&board, &escapes);
    if (board.in_check) {
      ++in_check;
      movelist_t legal_escapes = escapes;
      MoveListFilter(&board, &legal_escapes);
      EXPECT_EQ(Sorted(Coords(legal_escapes)), Sorted(Coords(legal_from_pseudo))) << fen;
    } else {
      EXPECT_EQ(escapes.gencnt, 0) << fen;
    }

    // The filter agrees with making each move and looking at the king.
    std::vector<std::string> by_making;
    for (int i = 0; i < all.gencnt; i++) {
      int m = all.moves[i].move;
      undo_t undo;
      MoveMakeS(&board, &m, &undo);
      if (!board.xin_check) by_making.push_back(Coord(m));
      MoveUnMakeS(&board, &undo);
    }
    EXPECT_EQ(Sorted(by_making), Sorted(Coords(legal_from_pseudo))) << fen;

    EXPECT_EQ(GenStalemateCheck(&board), !board.in_check && legal_from_pseudo.gencnt == 0) << fen;
  }
  EXPECT_GT(in_check, 50);
}

// Every surviving move of the filter carries the captured-piece bits that
// making it would write.
TEST(MoveListFilter, WritesCapturedPieceBits) {
  board_t board = BoardTestFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  movelist_t list;
  GenMoves(&board, &list);
  for (int i = 0; i < list.gencnt; i++) {
    int m = list.moves[i].move & MOVEMASK;
    undo_t undo;
    MoveMakeS(&board, &m, &undo);
    MoveUnMakeS(&board, &undo);
    EXPECT_EQ(list.moves[i].move, m) << Coord(m);
  }
}

TEST(MoveListFilter, ReplacesRemovedEntriesByTheLast) {
  // The pinned knight's two moves go; the king's moves from the end take their places.
  board_t board = BoardTestFen("4r3/8/8/8/8/8/4N3/4K3 w - - 0 1");
  movelist_t list;
  list.gencnt = 0;
  const int moves[] = {MoveWord(E2, C3), MoveWord(E2, G3), MoveWord(E1, D1), MoveWord(E1, F1)};
  for (int i = 0; i < 4; i++) list.moves[i] = {moves[i], i};
  list.gencnt = 4;
  MoveListFilter(&board, &list);
  ASSERT_EQ(list.gencnt, 2);
  EXPECT_EQ(list.moves[0].move, MoveWord(E1, F1));
  EXPECT_EQ(list.moves[0].score, 3);
  EXPECT_EQ(list.moves[1].move, MoveWord(E1, D1));
}

struct castling_case_t {
  const char *fen;
  int frc;
  std::vector<std::string> castling;  // king from-to of the castling moves, in list order
};

TEST(GenPseudoMoves, CastlingRules) {
  const castling_case_t cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, {"e8g8", "e8c8"}},
      // Out of check: never.
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", 0, {}},
      // Through an attacked square (f1, d1): not.
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", 0, {"e1c1"}},
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", 0, {"e1g1"}},
      // An attacked rook or b1 square does not matter.
      {"4k3/8/8/8/8/1r5r/8/R3K2R w KQ - 0 1", 0, {"e1g1", "e1c1"}},
      // A piece in the way.
      {"4k3/8/8/8/8/8/8/RN2K1nR w KQ - 0 1", 0, {}},
      // Fischer Random: king f1, rook g1; king g1, rook h1; king b1, rook a1.
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 1, {"f1g1"}},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", 1, {"g1g1"}},
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", 1, {"b1c1"}},
      // g1 attacked: the king may not land there.
      {"4k1r1/8/8/8/8/8/8/5KR1 w G - 0 1", 1, {}},
  };
  for (const castling_case_t &c : cases) {
    board_t board = BoardTestFen(c.fen, c.frc);
    movelist_t list;
    GenPseudoMoves(&board, &list);
    std::vector<std::string> castling;
    for (int i = 0; i < list.gencnt; i++)
      if (list.moves[i].move & CASTLING) castling.push_back(Coord(list.moves[i].move));
    EXPECT_EQ(castling, c.castling) << c.fen;
    movelist_t quiet;
    GenPseudoNonCaptures(&board, &quiet);
    std::vector<std::string> quiet_castling;
    for (int i = 0; i < quiet.gencnt; i++)
      if (quiet.moves[i].move & CASTLING) quiet_castling.push_back(Coord(quiet.moves[i].move));
    EXPECT_EQ(quiet_castling, c.castling) << c.fen;
  }
}

TEST(GenPseudoCheckEscapes, DoubleCheckOnlyKingMoves) {
  // Rook e8 and knight d3 both check the king on e1.
  board_t board = BoardTestFen("4r2k/8/8/8/8/3n4/3Q4/4K3 w - - 0 1");
  ASSERT_TRUE(board.in_check);
  movelist_t list;
  GenPseudoCheckEscapes(&board, &list);
  ASSERT_GT(list.gencnt, 0);
  for (int i = 0; i < list.gencnt; i++) EXPECT_EQ(MoveFrom(list.moves[i].move), E1) << Coord(list.moves[i].move);
}

TEST(GenPseudoCheckEscapes, KingDoesNotRetreatAlongTheRookLine) {
  board_t board = BoardTestFen("4r2k/8/8/8/8/8/8/4K3 w - - 0 1");
  movelist_t list;
  GenPseudoCheckEscapes(&board, &list);
  EXPECT_EQ(Coords(list), (std::vector<std::string>{"e1d1", "e1f1", "e1d2", "e1f2"}));
}

TEST(GenPseudoCheckEscapes, OrderCapturesInterpositionsKingMoves) {
  // The bishop on b4 checks along c3-d2. Captures of the checker come first
  // (by from-square), then the interpositions square by square (d2, then c3;
  // on each square by from-square, the c-pawn's push among them), then the king.
  board_t board = BoardTestFen("4k3/8/8/3N4/1b6/P7/2P5/1N2K3 w - - 0 1");
  movelist_t list;
  GenPseudoCheckEscapes(&board, &list);
  EXPECT_EQ(Coords(list), (std::vector<std::string>{"a3b4", "d5b4", "b1d2", "b1c3", "c2c3", "d5c3", "e1d1",
                                                    "e1f1", "e1e2", "e1f2"}));
}

TEST(GenPseudoCheckEscapes, EnPassantAgainstTheCheckingPawn) {
  // Black's d7-d5 checks the king on e4; exd6 e.p. removes the checker.
  board_t board = BoardTestFen("4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
  ASSERT_TRUE(board.in_check);
  movelist_t list;
  GenPseudoCheckEscapes(&board, &list);
  bool found = false;
  for (int i = 0; i < list.gencnt; i++)
    if (list.moves[i].move == MoveWord(E5, D6, 0, ENPASSANT)) found = true;
  EXPECT_TRUE(found);
  GenMoves(&board, &list);
  found = false;
  for (int i = 0; i < list.gencnt; i++)
    if ((list.moves[i].move & MOVEMASK) == MoveWord(E5, D6, 0, ENPASSANT)) found = true;
  EXPECT_TRUE(found);
}

TEST(GenPseudoCheckEscapes, EnPassantBlockingASliderCheck) {
  board_t board = BoardTestFen("8/8/8/1k6/3Pp3/8/8/3K1B2 b - d3 0 1");
  ASSERT_TRUE(board.in_check);
  movelist_t list;
  GenMoves(&board, &list);
  bool found = false;
  for (int i = 0; i < list.gencnt; i++)
    if ((list.moves[i].move & MOVEMASK) == MoveWord(E4, D3, 0, ENPASSANT)) found = true;
  EXPECT_TRUE(found);
}

TEST(GenPseudoCheckEscapes, InterpositionOnTheBackRanks) {
  // The check runs along the first (last) rank: interposition squares there
  // have no pawn square behind them on the board.
  const char *fens[] = {"8/8/8/8/8/8/8/K5rk w - - 0 1", "KR5k/8/8/8/8/8/8/8 b - - 0 1",
                        "8/8/8/8/8/8/PP6/K5rk w - - 0 1", "k5RK/pp6/8/8/8/8/8/8 b - - 0 1"};
  for (const char *fen : fens) {
    board_t board = BoardTestFen(fen);
    ASSERT_TRUE(board.in_check) << fen;
    movelist_t escapes, legal;
    GenPseudoCheckEscapes(&board, &escapes);
    MoveListFilter(&board, &escapes);
    GenPseudoMoves(&board, &legal);
    MoveListFilter(&board, &legal);
    EXPECT_EQ(Sorted(Coords(escapes)), Sorted(Coords(legal))) << fen;
  }
}

TEST(GenPseudoQuietChecks, DirectChecksOnly) {
  struct case_t {
    const char *fen;
    std::vector<std::string> checks;
  };
  const case_t cases[] = {
      // g2-g4 checks the king on f5; h2-h4 against a king on a6 does not.
      {"8/8/8/5k2/8/8/6P1/K7 w - - 0 1", {"g2g4"}},
      {"8/8/k7/8/8/8/7P/K7 w - - 0 1", {}},
      // Knight, bishop, rook and queen checks, no captures, no king moves.
      {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", {"e4d6", "e4f6"}},
      {"4k3/8/8/8/8/8/2B5/4K3 w - - 0 1", {"c2a4", "c2g6"}},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8"}},
      // Castling whose rook lands on the checking file.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {"h1f1", "h1h8", "e1g1"}},
  };
  for (const case_t &c : cases) {
    board_t board = BoardTestFen(c.fen);
    movelist_t list;
    GenPseudoQuietChecks(&board, &list);
    EXPECT_EQ(Coords(list), c.checks) << c.fen;
  }
  // Over many positions, each quiet check checks and captures nothing.
  for (const board_t &b : WacAndPlayouts(10, 99)) {
    board_t board = b;
    movelist_t list;
    GenPseudoQuietChecks(&board, &list);
    for (int i = 0; i < list.gencnt; i++) {
      int m = list.moves[i].move;
      EXPECT_EQ(MovePromotion(m), 0);
      if (!(m & CASTLING)) {
        EXPECT_EQ(board.cboard[MoveTo(m)], empty);
        EXPECT_NE(board.cboard[MoveFrom(m)], king);
      }
      undo_t undo;
      MoveMakeS(&board, &m, &undo);
      EXPECT_TRUE(board.in_check) << Coord(m);
      MoveUnMakeS(&board, &undo);
    }
  }
}

TEST(GenStalemateCheck, Positions) {
  struct case_t {
    const char *fen;
    int frc;
    int stalemate;
  };
  const case_t cases[] = {
      {"7k/5Q2/8/8/8/8/8/K7 b - - 0 1", 0, 1},
      {"7k/5Q2/8/8/8/8/8/K7 w - - 0 1", 0, 0},
      // Checkmate is no stalemate.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, 0},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0, 1},
      // Only the pinned rook can move, along its pin.
      {"r6k/8/8/8/4b3/8/R6r/K7 w - - 0 1", 0, 0},
      // The only other piece is a knight pinned against its king.
      {"k7/n1Q5/1K6/8/8/8/8/R7 b - - 0 1", 0, 1},
      // The only legal move is an en passant capture.
      {"8/8/8/8/4pP2/4P3/7p/5K1k b - f3 0 1", 0, 0},
      // The only pseudo-legal move, an en passant capture, would open the rank to the king.
      {"1R6/2B5/8/8/k2Pp2Q/4P3/8/2B4K b - d3 0 1", 0, 1},
      // Fischer Random: castling is the only legal move.
      {"k3r3/8/8/8/8/6p1/6P1/5KRB w G - 0 1", 1, 0},
  };
  for (const case_t &c : cases) {
    board_t board = BoardTestFen(c.fen, c.frc);
    EXPECT_EQ(GenStalemateCheck(&board), c.stalemate) << c.fen;
    movelist_t legal;
    GenMoves(&board, &legal);
    EXPECT_EQ(c.stalemate, !board.in_check && legal.gencnt == 0) << c.fen;
  }
}

// A position with more pseudo-legal moves than a list holds fills the list and
// stops; nothing behind the list is written.
TEST(Generators, NeverOverrunTheList) {
  // Twenty queens with 261 moves among them.
  board_t board = BoardTestFen("1Q1Q1Q1k/Q5QQ/Q1Q1Q3/Q6Q/Q6Q/Q6Q/3Q3Q/KQ3QQ1 w - - 0 1");
  struct guarded_t {
    movelist_t list;
    unsigned char guard[64];
  } g;
  std::memset(g.guard, 0xa5, sizeof(g.guard));
  GenPseudoMoves(&board, &g.list);
  EXPECT_EQ(g.list.gencnt, MAXMOVES);
  GenPseudoCaptures(&board, &g.list);
  EXPECT_LE(g.list.gencnt, MAXMOVES);
  GenPseudoNonCaptures(&board, &g.list);
  EXPECT_EQ(g.list.gencnt, MAXMOVES);
  GenMoves(&board, &g.list);
  EXPECT_LE(g.list.gencnt, MAXMOVES);
  for (unsigned char c : g.guard) ASSERT_EQ(c, 0xa5);
}

}  // namespace
