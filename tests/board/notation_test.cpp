#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "move_test_util.h"

namespace {

// ---------------------------------------------------------------------------
// SAN and coordinate output
// ---------------------------------------------------------------------------

struct san_case_t {
  const char *fen;
  const char *lan;
  const char *san;
};

TEST(MoveToSAN, WritesStandardNotation) {
  const san_case_t cases[] = {
      {START_FEN, "g1f3", "Nf3"},
      {START_FEN, "e2e4", "e4"},
      // Promotion with check, and an under-promotion without.
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
      // Pawn captures, en passant included.
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", "axb8=Q+"},
      // Back-rank mate.
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
      // A piece capture with check.
      {"4k3/8/8/8/8/8/4r3/4R1K1 w - - 0 1", "e1e2", "Rxe2+"},
      // Castling never carries a check sign.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O"},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", "O-O-O"},
      // One rival: the file when it differs, else the rank.
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},
      // Three knights: b1 shares its file with b3 and its rank with f1.
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "b1d2", "Nb1d2"},
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "f1d2", "Nfd2"},
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "b3d2", "N3d2"},
      // Queens on a1, a5 and e1 all reaching c3.
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "a1c3", "Qa1c3"},
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "a5c3", "Q5c3"},
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "e1c3", "Qec3"},
      // A capture by one of two rooks.
      {"4k3/8/8/8/8/8/6K1/R2n3R w - - 0 1", "a1d1", "Raxd1"},
      {"4k3/8/8/8/8/8/6K1/R2n3R w - - 0 1", "h1d1", "Rhxd1"},
  };
  for (const san_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    const int move = MoveByLan(board, c.lan);
    ASSERT_NE(move, 0) << c.fen << " " << c.lan;
    EXPECT_EQ(San(board, move), c.san) << c.fen << " " << c.lan;
  }
}

TEST(MoveToSAN, SpecialWordsAndUnplayableMoves) {
  const board_t board = BoardTestFen(START_FEN);
  EXPECT_EQ(San(board, 0), "nomove");
  EXPECT_EQ(San(board, NULLMOVE), "null");
  // A word that is no move in the position is not made; it is shown as squares.
  EXPECT_EQ(San(board, MoveWord(E4, E5)), "e4e5");
  EXPECT_EQ(San(board, MoveWord(A1, A5)), "a1a5");
}

TEST(MoveToSAN, LeavesTheBoardUnchanged) {
  const board_t board = BoardTestFen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
  const board_t before = board;
  movelist_t legal;
  GenMoves(&board, &legal);
  for (int i = 0; i < legal.gencnt; i++) San(board, legal.moves[i].move);
  EXPECT_EQ(BoardIsEqual(&board, &before), 0);
}

TEST(MoveToLAN, CoordinatesPromotionAndFischerRandomCastling) {
  const board_t board = BoardTestFen("4k3/1P6/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(Lan(&board, MoveByLan(board, "b7b8q")), "b7b8q");
  EXPECT_EQ(Lan(&board, MoveByLan(board, "b7b8n")), "b7b8n");
  EXPECT_EQ(Lan(nullptr, 0), "nomove");
  EXPECT_EQ(Lan(nullptr, NULLMOVE), "null");

  const int castle = MoveWord(E1, G1, 0, CASTLING);
  EXPECT_EQ(Lan(&board, castle), "e1g1");
  EXPECT_EQ(Lan(nullptr, castle), "e1g1");
  // Under Fischer Random rules castling is written as king takes own rook.
  const board_t frc = BoardTestFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 1);
  ASSERT_TRUE(frc.flag & FISCHERANDOM);
  EXPECT_EQ(Lan(&frc, castle), "e1h1");
  // A king already on its castling square: g1 with the rook on h1.
  const board_t frc2 = BoardTestFen("1r4k1/8/8/8/8/8/8/1R4KR w KQ - 0 1", 1);
  EXPECT_EQ(Lan(&frc2, MoveWord(G1, G1, 0, CASTLING)), "g1h1");
  EXPECT_EQ(Lan(&frc2, MoveWord(G1, C1, 0, CASTLING)), "g1b1");
  EXPECT_STREQ(AlgbrMove(&frc2, MoveWord(G1, G1, 0, CASTLING)), "g1h1");
}

// ---------------------------------------------------------------------------
// Reading moves
// ---------------------------------------------------------------------------

struct read_case_t {
  const char *fen;
  const char *text;
  const char *lan;  // "" when the text denotes no move
};

std::string Read(const board_t &board, const char *text) {
  int move = -1;
  const int result = MoveFromString(&board, &move, text);
  EXPECT_EQ(result, move);
  return move ? Lan(nullptr, move) : "";
}

const char *AFTER_E4_D5 = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2";
const char *PROMOTION = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char *CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(MoveFromString, AcceptedForms) {
  const read_case_t cases[] = {
      {START_FEN, "Nf3", "g1f3"},
      {START_FEN, "g1f3", "g1f3"},
      {START_FEN, "nf3", "g1f3"},
      {START_FEN, "e4", "e2e4"},
      {START_FEN, "e3", "e2e3"},
      {START_FEN, "e2e4", "e2e4"},
      {START_FEN, " e2e4 ", "e2e4"},
      {START_FEN, "Pe4", "e2e4"},
      // The whole from-square, as written when neither file nor rank is unique.
      {START_FEN, "Ng1f3", "g1f3"},
      {AFTER_E4_D5, "exd5", "e4d5"},
      {AFTER_E4_D5, "ed5", "e4d5"},
      {AFTER_E4_D5, "ed", "e4d5"},
      {AFTER_E4_D5, "exd", "e4d5"},
      {AFTER_E4_D5, "Bb5+", "f1b5"},
      {AFTER_E4_D5, "Bb5", "f1b5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "ed", "e5d6"},
      {PROMOTION, "e8=Q", "e7e8q"},
      {PROMOTION, "e8Q", "e7e8q"},
      {PROMOTION, "e8q", "e7e8q"},
      {PROMOTION, "e8=Q+", "e7e8q"},
      {PROMOTION, "e7e8q", "e7e8q"},
      {PROMOTION, "e7e8Q", "e7e8q"},
      {PROMOTION, "e8=N", "e7e8n"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "axb8=R", "a7b8r"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "ab8q", "a7b8q"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "abq", "a7b8q"},
      {CASTLES, "O-O", "e1g1"},
      {CASTLES, "0-0", "e1g1"},
      {CASTLES, "o-o", "e1g1"},
      {CASTLES, "O-O-O", "e1c1"},
      {CASTLES, "o-o-o", "e1c1"},
      {CASTLES, "0-0-0+", "e1c1"},
      {CASTLES, "e1g1", "e1g1"},
      // King takes own rook is castling on that wing.
      {CASTLES, "e1h1", "e1g1"},
      {CASTLES, "e1a1", "e1c1"},
      // A lower-case b is always a file: bc4 is the pawn, Bc4 the bishop.
      {"4k3/8/8/8/2n5/1P6/8/4KB2 w - - 0 1", "bc4", "b3c4"},
      {"4k3/8/8/8/2n5/1P6/8/4KB2 w - - 0 1", "bxc4", "b3c4"},
      {"4k3/8/8/8/2n5/1P6/8/4KB2 w - - 0 1", "Bxc4", "f1c4"},
      {"4k3/8/8/8/2n5/1P6/8/4KB2 w - - 0 1", "Bc4", "f1c4"},
      // Disambiguation by file, rank or square.
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "Nfd2", "f1d2"},
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "N3d2", "b3d2"},
      {"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", "Nb1d2", "b1d2"},
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "Qa1c3", "a1c3"},
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "Q5c3", "a5c3"},
      {"8/7k/8/Q7/8/8/8/Q3Q2K w - - 0 1", "Qec3", "e1c3"},
      // Black to move: pushes and captures run downwards.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e5", "e7e5"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e6", "e7e6"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "dxe4", "d5e4"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
  };
  for (const read_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(Read(board, c.text), c.lan) << c.fen << " [" << c.text << "]";
  }
}

TEST(MoveFromString, FischerRandomKingTakesRook) {
  // King on f1 with the king-side rook on g1 and the queen-side rook on b1.
  const board_t board = BoardTestFen("1r3k1r/8/8/8/8/8/8/1R3KR1 w KQkq - 0 1", 1);
  const std::string kingside = Read(board, "f1g1");
  ASSERT_NE(kingside, "");
  int move = 0;
  MoveFromString(&board, &move, "f1g1");
  EXPECT_TRUE(move & CASTLING);
  EXPECT_EQ(MoveTo(move), G1);
  MoveFromString(&board, &move, "f1b1");
  EXPECT_TRUE(move & CASTLING);
  EXPECT_EQ(MoveTo(move), C1);
  MoveFromString(&board, &move, "O-O");
  EXPECT_TRUE((move & CASTLING) && MoveTo(move) == G1);
  // What the engine writes it reads back.
  EXPECT_EQ(Lan(&board, move), "f1g1");
}

// King on b8 beside its queen-side rook on a8: the king step b8-c8 and
// O-O-O (king to c8, rook to d8) share both squares. The illegal Ka7 is
// replaced in the legal list by the castling move, which then stands before
// Kc8; a king step typed as SAN or coordinates must still be the step, and
// castling is only what is written as castling.
TEST(MoveFromString, FischerRandomKingStepBesideCastling) {
  const board_t board = BoardTestFen("rk6/8/8/8/8/8/8/RK6 b Qq - 0 1", 1);
  for (const char *text : {"Kc8", "b8c8", "Kb8c8"}) {
    int move = 0;
    MoveFromString(&board, &move, text);
    EXPECT_EQ(move & MOVEMASK, MoveWord(B8, C8)) << text;
  }
  for (const char *text : {"O-O-O", "b8a8"}) {
    int move = 0;
    MoveFromString(&board, &move, text);
    EXPECT_EQ(move & MOVEMASK, MoveWord(B8, C8, 0, CASTLING)) << text;
  }
}

TEST(MoveFromString, RejectsWhatIsNoLegalMove) {
  const read_case_t cases[] = {
      // No pawn behind: the square two ranks behind a2 is off the board.
      {START_FEN, "a2", ""},
      {START_FEN, "a1", ""},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "h8", ""},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "a7", ""},
      // A rank or file without a destination.
      {START_FEN, "N1", ""},
      {START_FEN, "Nb", ""},
      {START_FEN, "N", ""},
      {START_FEN, "Ng", ""},
      {START_FEN, "Nz3", ""},
      {START_FEN, "N9f3", ""},
      // Ill-formed squares.
      {START_FEN, "e9", ""},
      {START_FEN, "i2i4", ""},
      {START_FEN, "e2e9", ""},
      {START_FEN, "e2i4", ""},
      {START_FEN, "", ""},
      {START_FEN, "e", ""},
      {START_FEN, "x", ""},
      {START_FEN, "+", ""},
      {START_FEN, "#", ""},
      {START_FEN, "Z9", ""},
      {START_FEN, "O-O", ""},
      {START_FEN, "O-O-O-O", ""},
      {START_FEN, "OO", ""},
      {START_FEN, "e2e5", ""},
      {START_FEN, "e4e5", ""},
      {START_FEN, "Ke2", ""},
      // A pawn capture onto the first rank would start behind the board.
      {"4k3/8/8/8/8/8/8/3nK3 w - - 0 1", "ed1", ""},
      {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", "ed8", ""},
      // Files that are not neighbours.
      {AFTER_E4_D5, "eb", ""},
      {AFTER_E4_D5, "ee", ""},
      // Promotion missing or not a piece.
      {PROMOTION, "e8", ""},
      {PROMOTION, "e7e8", ""},
      {PROMOTION, "e8K", ""},
      {PROMOTION, "e8P", ""},
      {PROMOTION, "e7e8z", ""},
      // Castling with a right but an occupied path, or without a right.
      {START_FEN, "e1g1", ""},
      {START_FEN, "e1h1", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1h1", ""},
      // Texts far longer than any move.
      {START_FEN, "e2e4e2e4e2e4e2e4e2e4e2e4", ""},
  };
  for (const read_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(Read(board, c.text), c.lan) << c.fen << " [" << c.text << "]";
  }
  const board_t board = BoardTestFen(START_FEN);
  int move = 5;
  EXPECT_EQ(MoveFromString(&board, &move, nullptr), 0);
  EXPECT_EQ(move, 0);
  const char bytes[] = {'\xff', '\x80', 'e', '\x01', '4', 0};
  EXPECT_EQ(Read(board, bytes), "");
}

TEST(MoveFromString, AmbiguousMovesAreReportedAndRejected) {
  // Knights on d2 and g1 both reach f3.
  const board_t board = BoardTestFen("4k3/8/8/8/8/8/3N4/4K1N1 w - - 0 1");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(board, "Nf3"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Ambiguous move: Nf3 Nf3\n");

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(board, "Nxf3+"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Ambiguous move: Nxf3+ Nf3\n");

  // Disambiguated, it is read.
  EXPECT_EQ(Read(board, "Ngf3"), "g1f3");
  EXPECT_EQ(Read(board, "Ndf3"), "d2f3");

  // Two white pawns can take on d5.
  const board_t pawns = BoardTestFen("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(pawns, "ed"), "e4d5");
  EXPECT_EQ(Read(pawns, "cd"), "c4d5");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  // Two pawns on one file, both able to take towards the next file.
  const board_t doubled = BoardTestFen("4k3/8/3n4/3pP3/4P3/8/8/4K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(doubled, "ed"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Ambiguous move: ed ed\n");
  EXPECT_EQ(Read(doubled, "ed6"), "e5d6");
}

TEST(MoveFromString, PieceTakesPieceReportsEveryPair) {
  // The queen on a1 reaches the knight on c3 but not the one on h6.
  const board_t board = BoardTestFen("4k3/8/7n/8/8/2n5/8/Q3K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  const std::string got = Read(board, "QxN");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Y  N  ");
  EXPECT_EQ(got, "a1c3");

  // Two queens that can both take the knight.
  const board_t two = BoardTestFen("4k3/8/8/8/8/2n5/8/Q1Q1K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(two, "QxN"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Y  Y  Ambiguous move: QxN QN\n");

  // No pair: nothing matches.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(board, "QxR"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // A third letter must be a piece letter and the last character.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Read(board, "QxNe"), "");
  EXPECT_EQ(Read(board, "QNNN"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Every legal move's SAN and coordinate text is read back as that move, in
// every position of the WAC suite.
TEST(MoveFromString, ReadsBackEveryMoveOfTheWacSuite) {
  const std::vector<std::string> fens = WacFens();
  ASSERT_GT(fens.size(), 250u);
  for (const std::string &fen : fens) {
    const board_t board = BoardTestFen(fen.c_str());
    movelist_t legal;
    GenMoves(&board, &legal);
    for (int i = 0; i < legal.gencnt; i++) {
      const int move = legal.moves[i].move;
      const std::string san = San(board, move);
      const std::string lan = Lan(&board, move);
      int back = 0;
      MoveFromString(&board, &back, san.c_str());
      EXPECT_EQ(back, move) << fen << " " << san;
      MoveFromString(&board, &back, lan.c_str());
      EXPECT_EQ(back, move) << fen << " " << lan;
    }
  }
}

// The suite's best moves are SAN texts of legal moves that the engine writes
// the same way, check signs aside.
TEST(MoveFromString, ReadsTheWacBestMoves) {
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd");
  std::string line;
  int read = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t bm = line.find(" bm ");
    if (bm == std::string::npos) continue;
    size_t at = 0;
    for (int field = 0; field < 4; field++) at = line.find(' ', at + 1);
    const board_t board = BoardTestFen((line.substr(0, at) + " 0 1").c_str());
    const std::string moves = line.substr(bm + 4, line.find(';', bm) - bm - 4);
    std::istringstream words(moves);
    std::string word;
    while (words >> word) {
      int move = 0;
      MoveFromString(&board, &move, word.c_str());
      EXPECT_NE(move, 0) << line;
      if (!move) continue;
      std::string san = San(board, move), given = word;
      for (std::string *s : {&san, &given})
        while (!s->empty() && (s->back() == '+' || s->back() == '#')) s->pop_back();
      EXPECT_EQ(san, given) << line;
      read++;
    }
  }
  EXPECT_GT(read, 250);
}

// Replays the games of a PGN file by their SAN moves; the engine writes each
// move as it stands in the file (check signs aside).
TEST(MoveFromString, ReplaysPgnGames) {
  for (const char *name : {"London1851.pgn", "WorldChamp1886.pgn", "Capablanca.pgn"}) {
    std::ifstream in(std::string(QEL_TEST_DATA) + "/pgn/" + name);
    ASSERT_TRUE(in) << name;
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // Drop tag pairs, comments and variations.
    std::string body;
    int depth = 0;
    bool in_comment = false, in_tag = false;
    for (size_t i = 0; i < text.size(); i++) {
      const char c = text[i];
      if (in_comment) {
        if (c == '}') in_comment = false;
        continue;
      }
      if (in_tag) {
        if (c == ']') in_tag = false;
        continue;
      }
      if (c == '{') in_comment = true;
      else if (c == '[') {
        in_tag = true;
        body += "\n*\n";  // a new game starts at its tags
      } else if (c == '(') depth++;
      else if (c == ')') depth--;
      else if (depth == 0) body += c;
    }
    std::istringstream words(body);
    std::string word;
    board_t board = BoardTestFen(START_FEN);
    bool playing = false;
    int moves = 0, games = 0;
    while (words >> word) {
      if (word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2") {
        if (playing) games++;
        board = BoardTestFen(START_FEN);
        playing = false;
        continue;
      }
      const size_t dot = word.find_last_of('.');
      if (dot != std::string::npos) word = word.substr(dot + 1);
      if (word.empty() || word[0] == '$' || isdigit(static_cast<unsigned char>(word[0]))) continue;
      while (!word.empty() && (word.back() == '!' || word.back() == '?')) word.pop_back();
      int move = 0;
      MoveFromString(&board, &move, word.c_str());
      ASSERT_NE(move, 0) << name << " game " << games + 1 << " move " << word;
      std::string san = San(board, move), given = word;
      for (std::string *s : {&san, &given})
        while (!s->empty() && (s->back() == '+' || s->back() == '#')) s->pop_back();
      if (given.find('x') == std::string::npos && san.find('x') != std::string::npos)
        san.erase(san.find('x'), 1);
      if (san != given) {
        // Older scores spell out more than needed; the short form must still be read.
        int again = 0;
        MoveFromString(&board, &again, san.c_str());
        EXPECT_EQ(again, move) << name << " " << word << " written " << san;
      }
      MoveMake(&board, move);
      playing = true;
      moves++;
    }
    EXPECT_GT(moves, 500) << name;
  }
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

TEST(MoveLookAlike, SortsMovesFromCommands) {
  const struct {
    const char *text;
    int expected;
  } cases[] = {
      {"e4", 1},     {"e2e4", 1},  {"Nf3", 1},   {"Nxf3", 1},  {"N1d2", 1}, {"Kxe2", 1},
      {"Qh5", 1},    {"Bb5", 1},   {"Rd1", 1},   {"exd5", 1},  {"O-O", 1},  {"0-0-0", 1},
      {"o-o", 1},    {"new", 0},   {"quit", 0},  {"Px", 0},    {"N", 0},    {"", 0},
      {"e", 0},      {"i4", 0},    {"e9", 0},    {"O", 0},     {"Oo", 0},   {"force", 0},
      {"hint", 0},   {"bk", 0},    {"go", 0},    {"Nz", 0},    {"xboard", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(MoveLookAlike(c.text), c.expected) << c.text;
  EXPECT_EQ(MoveLookAlike(nullptr), 0);
}

TEST(PieceId, LettersToKinds) {
  const std::string letters = "BKNPQRknpqr";
  const int kinds[] = {bishop, king, knight, pawn, queen, rook, king, knight, pawn, queen, rook};
  for (size_t i = 0; i < letters.size(); i++) EXPECT_EQ(piece_id(letters[i]), kinds[i]) << letters[i];
  for (int c : {int('b'), int('a'), int('h'), int('x'), int('O'), int('0'), int(' '), 0, 200, -1}) EXPECT_EQ(piece_id(c), 0) << c;
}

TEST(IsInMoveList, MatchesSquaresAndPromotionLetter) {
  const board_t board = BoardTestFen("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  movelist_t legal;
  GenMoves(&board, &legal);
  for (char letter : {'q', 'Q', 'n', 'N', 'r', 'b', 'B'}) {
    const leaf *p = IsInMoveList(&legal, A7, B8, letter);
    ASSERT_NE(p, nullptr) << letter;
    EXPECT_EQ(notation[MovePromotion(p->move)], toupper(letter));
  }
  EXPECT_EQ(IsInMoveList(&legal, A7, B8, ' '), nullptr);
  EXPECT_EQ(IsInMoveList(&legal, A7, B8, 'k'), nullptr);
  EXPECT_NE(IsInMoveList(&legal, E1, E2, ' '), nullptr);
  EXPECT_EQ(IsInMoveList(&legal, E1, E2, 'q'), nullptr);
  EXPECT_EQ(IsInMoveList(&legal, E1, E3, ' '), nullptr);
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

struct validate_case_t {
  const char *fen;
  int move;
  int code;
};

TEST(MoveValidate, ReasonCodes) {
  const char *blocked = "4k3/8/8/8/8/8/4P3/R3K2R w KQ - 0 1";
  const validate_case_t cases[] = {
      {START_FEN, MoveWord(G1, F3), 0},
      {START_FEN, MoveWord(E2, E4), 0},
      {START_FEN, MoveWord(E4, E5), MV_FROM_EMPTY},
      {START_FEN, MoveWord(E7, E5), MV_NOT_OURS},
      {START_FEN, MoveWord(D1, D2), MV_OWN_DESTINATION},
      {START_FEN, MoveWord(G1, F3, queen), MV_NOT_PAWN_FLAGS},
      {START_FEN, MoveWord(G1, F3, 0, ENPASSANT), MV_NOT_PAWN_FLAGS},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MoveWord(E5, D6, 0, ENPASSANT), 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MoveWord(E5, F6, 0, ENPASSANT), MV_EP_SQUARE},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", MoveWord(E5, D6, 0, ENPASSANT), MV_EP_SQUARE},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", MoveWord(E5, D6), MV_WHITE_PAWN},
      {blocked, MoveWord(A1, A2, 0, CASTLING), MV_NOT_KING_CASTLE},
      // Pawn pushes onto occupied squares.
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", MoveWord(E2, E3), MV_WHITE_PAWN},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", MoveWord(E2, E4), MV_WHITE_PAWN},
      {"4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", MoveWord(E7, E6), MV_BLACK_PAWN},
      {"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", MoveWord(E7, E5), MV_BLACK_PAWN},
      {"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", MoveWord(E7, E6), 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MoveWord(E2, D3), MV_WHITE_PAWN},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", MoveWord(E4, E6), MV_WHITE_PAWN},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MoveWord(E2, E3, queen), MV_WHITE_PROMO_EARLY},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MoveWord(B7, B8), MV_WHITE_PROMO_MISSING},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MoveWord(B7, B8, knight), 0},
      {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", MoveWord(E2, E1), MV_BLACK_PROMO_MISSING},
      {"4k3/4p3/8/8/8/8/8/K7 b - - 0 1", MoveWord(E7, E6, rook), MV_BLACK_PROMO_EARLY},
      {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", MoveWord(E2, E1, queen), 0},
      // King steps and castling.
      {blocked, MoveWord(E1, F1), 0},
      {blocked, MoveWord(E1, E3), MV_WHITE_KING},
      {blocked, MoveWord(E1, G1, 0, CASTLING), 0},
      {blocked, MoveWord(E1, C1, 0, CASTLING), 0},
      {blocked, MoveWord(E1, G1), MV_WHITE_KING},
      {blocked, MoveWord(E1, B1, 0, CASTLING), MV_WHITE_KING},
      {"4k3/8/8/8/8/8/4P3/R3K2R w Q - 0 1", MoveWord(E1, G1, 0, CASTLING), MV_WHITE_KING},
      {"4k3/8/8/8/8/8/4P3/RN2K2R w KQ - 0 1", MoveWord(E1, C1, 0, CASTLING), MV_WHITE_KING},
      {"4k3/8/8/8/8/8/4P3/R3K1NR w KQ - 0 1", MoveWord(E1, G1, 0, CASTLING), MV_WHITE_KING},
      // Through an attacked square, out of check; an attacked rook square does not matter.
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", MoveWord(E1, G1, 0, CASTLING), MV_WHITE_KING},
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", MoveWord(E1, G1, 0, CASTLING), MV_WHITE_KING},
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", MoveWord(E1, C1, 0, CASTLING), 0},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", MoveWord(E8, G8, 0, CASTLING), 0},
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", MoveWord(E8, G8, 0, CASTLING), MV_BLACK_KING},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", MoveWord(E8, E6), MV_BLACK_KING},
      // Piece patterns and blocked lines.
      {START_FEN, MoveWord(G1, G3), MV_PATTERN},
      {START_FEN, MoveWord(C1, C3), MV_PATTERN},
      {START_FEN, MoveWord(C1, E3), MV_BLOCKED},
      {START_FEN, MoveWord(A1, A3), MV_BLOCKED},
      {START_FEN, MoveWord(D1, H5), MV_BLOCKED},
      {blocked, MoveWord(H1, H8), 0},
      {blocked, MoveWord(A1, H8), MV_PATTERN},
      // Words that are no move at all.
      {START_FEN, 0, MV_BAD_WORD},
      {START_FEN, NULLMOVE, MV_BAD_WORD},
      {START_FEN, MoveWord(G1, F3) | 0x80000, MV_BAD_WORD},
      {START_FEN, MoveWord(G1, F3) | 0x1000000, MV_BAD_WORD},
      {START_FEN, MoveWord(G1, F3) | (knight << 15), MV_BAD_WORD},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MoveWord(B7, B8, king), MV_BAD_WORD},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MoveWord(B7, B8, pawn), MV_BAD_WORD},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", MoveWord(B7, B8, 7), MV_BAD_WORD},
      // Captured-piece bits that match the board are accepted.
      {"4k3/8/8/8/8/2n5/8/Q3K3 w - - 0 1", MoveWord(A1, C3) | (knight << 15), 0},
      {"4k3/8/8/8/8/2n5/8/Q3K3 w - - 0 1", MoveWord(A1, C3) | (queen << 15), MV_BAD_WORD},
  };
  for (const validate_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(MoveValidate(&board, c.move), c.code) << c.fen << " move 0x" << std::hex << c.move;
    EXPECT_EQ(MoveIsPseudoLegal(&board, c.move), c.code == 0 ? 1 : 0);
  }
}

TEST(MoveValidate, KillerMoveBlockedLater) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const int killer = MoveWord(A1, A8);
  EXPECT_EQ(MoveValidate(&board, killer), 0);
  board = BoardTestFen("4k3/8/8/8/p7/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(MoveValidate(&board, killer), MV_BLOCKED);
}

// MoveValidate accepts exactly the moves the generator produces, over every
// word of squares, promotion kind and flags, in positions of the WAC suite.
TEST(MoveValidate, AgreesWithTheGenerator) {
  const std::vector<std::string> fens = WacFens();
  for (size_t n = 0; n < fens.size(); n += 7) {
    const board_t board = BoardTestFen(fens[n].c_str());
    movelist_t pseudo;
    GenPseudoMoves(&board, &pseudo);
    for (int from = 0; from < 64; from++) {
      if (!(board.friends[board.side] & bitboards.BitPosArray[from])) continue;
      for (int to = 0; to < 64; to++) {
        for (int promotion : {0, 2, 3, 4, 5}) {
          for (int flags : {0, CASTLING, ENPASSANT}) {
            const int move = MoveWord(from, to, promotion, flags);
            const int generated = MoveListContains(&pseudo, move);
            EXPECT_EQ(MoveValidate(&board, move) == 0, generated == 1)
                << fens[n] << " " << Lan(nullptr, move) << " flags 0x" << std::hex << flags;
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Move classes and search predicates
// ---------------------------------------------------------------------------

struct fake_pick_t {
  movelist_t movelist;
};

TEST(MoveClassifier, ClassBits) {
  const struct {
    const char *fen;
    const char *lan;
    unsigned classes;
  } cases[] = {
      {START_FEN, "g1f3", 0},
      // Black's d-, e- and f-pawns stand in front of e4.
      {START_FEN, "e2e4", 0},
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", MC_PASSER},
      {"4k3/8/8/1P6/8/8/8/4K3 w - - 0 1", "b5b6", MC_PAWN6 | MC_PASSER},
      {"4k3/8/1P6/8/8/8/8/4K3 w - - 0 1", "b6b7", MC_PAWN7 | MC_PASSER},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", MC_PROMOTION},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", MC_CAPTURE | MC_PROMOTION},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", MC_CAPTURE | MC_PAWN6 | MC_PASSER},
      {"4k3/8/2p5/1P6/8/8/8/4K3 w - - 0 1", "b5c6", MC_CAPTURE | MC_PAWN6 | MC_PASSER},
      {"4k3/2p5/8/1P6/8/8/8/4K3 w - - 0 1", "b5b6", MC_PAWN6},
      // Taking the last piece on the board leaves a pawn ending.
      {"4k3/4p3/8/8/8/8/3nP3/4K3 w - - 0 1", "e1d2", MC_CAPTURE | MC_PAWNENDING},
      {"4k3/4p3/8/8/8/2n5/4P3/Q3K3 w - - 0 1", "a1c3", MC_CAPTURE},
      {"4k3/4p3/8/8/8/2n5/4P3/Q3K3 b - - 0 1", "c3a2", 0},
      {"4k3/4p3/8/8/8/2p5/4P3/Q3K3 w - - 0 1", "a1c3", MC_CAPTURE},
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    fake_pick_t pick;
    GenMoves(&board, &pick.movelist);
    leaf l = {MoveByLan(board, c.lan), 0};
    ASSERT_NE(l.move, 0) << c.fen << " " << c.lan;
    EXPECT_EQ(MoveClassifier(&board, &pick, &l), c.classes) << c.fen << " " << c.lan;
    EXPECT_EQ(MoveClassifierAlt(&board, &l), c.classes) << c.fen << " " << c.lan;
  }
}

TEST(MoveClassifier, OnlyReplyToACheck) {
  // The rook checks along the a-file; the white king covers b7, so Kb8 is all.
  const board_t check = BoardTestFen("k7/8/2K5/8/8/8/8/R7 b - - 0 1");
  fake_pick_t pick;
  GenMoves(&check, &pick.movelist);
  ASSERT_EQ(pick.movelist.gencnt, 1);
  leaf only = pick.movelist.moves[0];
  EXPECT_EQ(MoveClassifier(&check, &pick, &only), MC_ONEREPLY);
  EXPECT_EQ(MoveClassifierAlt(&check, &only), MC_ONEREPLY);
  // The same move counts as no single reply when the node has more moves.
  pick.movelist.gencnt = 2;
  EXPECT_EQ(MoveClassifier(&check, &pick, &only), 0u);
}

TEST(MovePredicates, GeometryOfMovePairs) {
  // Setting up a position brings up the ray tables the predicates read.
  const board_t board = BoardTestFen("4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1");
  // The second move moves the piece the first one moved.
  EXPECT_EQ(MoveConnected(MoveWord(G1, F3), MoveWord(F3, E5)), 1);
  // The second move runs through the square the first one vacated.
  EXPECT_EQ(MoveConnected(MoveWord(E2, E4), MoveWord(F1, A6)), 1);
  EXPECT_EQ(MoveConnected(MoveWord(E2, E4), MoveWord(D1, H5)), 1);
  EXPECT_EQ(MoveConnected(MoveWord(E2, E4), MoveWord(D1, E2)), 1);
  EXPECT_EQ(MoveConnected(MoveWord(E2, E4), MoveWord(F1, G2)), 0);
  EXPECT_EQ(MoveConnected(MoveWord(E2, E4), MoveWord(G8, F6)), 0);
  EXPECT_EQ(MoveConnected(MoveWord(D2, D4), MoveWord(C1, G5)), 1);
  EXPECT_EQ(MoveConnected(MoveWord(D2, D4), MoveWord(C1, D2)), 1);
  EXPECT_EQ(MoveConnected(MoveWord(D2, D4), MoveWord(G1, F3)), 0);

  const int threat = MoveWord(B4, E1);  // the bishop takes on e1 (a line threat)
  EXPECT_EQ(MoveAvoidThreat(&board, threat, MoveWord(D2, D3)), 0);
  EXPECT_EQ(MoveAvoidThreat(&board, MoveWord(B4, D2), MoveWord(E1, E2)), 0);
  EXPECT_EQ(MoveAvoidThreat(&board, MoveWord(B4, D2), MoveWord(D2, D3)), 1);  // the target moves away
  EXPECT_EQ(MoveAvoidThreat(&board, MoveWord(B4, E1), MoveWord(D2, D3)), 0);
  EXPECT_EQ(MoveAvoidThreat(&board, MoveWord(B4, E1), MoveWord(E1, D1)), 1);
  const board_t line = BoardTestFen("4k3/8/8/8/1b6/8/8/4K1N1 w - - 0 1");
  EXPECT_EQ(MoveAvoidThreat(&line, MoveWord(B4, E1), MoveWord(G1, E2)), 0);
  EXPECT_EQ(MoveAvoidThreat(&line, MoveWord(B4, E1), MoveWord(G1, F3)), 0);
  const board_t block = BoardTestFen("4k3/8/8/8/1b6/8/8/1N2K3 w - - 0 1");
  EXPECT_EQ(MoveAvoidThreat(&block, MoveWord(B4, E1), MoveWord(B1, D2)), 1);  // blocks
  EXPECT_EQ(MoveAvoidThreat(&block, MoveWord(B4, E1), MoveWord(B1, C3)), 1);
  EXPECT_EQ(MoveAvoidThreat(&block, MoveWord(B4, E1), MoveWord(B1, A3)), 0);
  // A pawn's threat is met on its target square.
  const board_t pawn_threat = BoardTestFen("4k3/8/8/8/8/3p4/8/2N1K3 w - - 0 1");
  EXPECT_EQ(MoveAvoidThreat(&pawn_threat, MoveWord(D3, E2), MoveWord(C1, E2)), 1);
  const board_t knight_threat = BoardTestFen("4k3/8/8/8/8/3n4/8/2N1K3 w - - 0 1");
  EXPECT_EQ(MoveAvoidThreat(&knight_threat, MoveWord(D3, E1), MoveWord(C1, E2)), 0);

  const board_t fwd = BoardTestFen("4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1");
  EXPECT_EQ(MoveForwardCheck(&fwd, MoveWord(A1, A8)), 1);
  EXPECT_EQ(MoveForwardCheck(&fwd, MoveWord(A1, A7)), 0);
  EXPECT_EQ(MoveForwardCheck(&fwd, MoveWord(G1, F6)), 1);
  EXPECT_EQ(MoveForwardCheck(&fwd, MoveWord(G1, F3)), 0);

  const board_t gain = BoardTestFen("1n2k3/P7/8/3pP3/8/2r5/8/Q3K3 w - d6 0 1");
  EXPECT_EQ(MoveGain(&gain, MoveWord(A1, C3)), 550);
  EXPECT_EQ(MoveGain(&gain, MoveWord(A7, B8, queen)), 1000);
  EXPECT_EQ(MoveGain(&gain, MoveWord(A7, A8, knight)), 250);
  EXPECT_EQ(MoveGain(&gain, MoveWord(E5, D6, 0, ENPASSANT)), 100);
  EXPECT_EQ(MoveGain(&gain, MoveWord(A1, A4)), 0);
}

}  // namespace
