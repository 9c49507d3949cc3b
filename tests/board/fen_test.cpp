#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/attack.h"
#include "board/position.h"
#include "board_tables.h"

namespace {

// Sends the default log to a file of its own so that the numbered FEN errors can be read back.
class FenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardTestTables();
    path_ = ::testing::TempDir() + "fen_test_" + std::to_string(::getpid()) + ".log";
    std::remove(path_.c_str());
    LogSetFile(&LogDefault, path_.c_str());
    LogSetState(&LogDefault, 1);
  }
  void TearDown() override {
    LogSetState(&LogDefault, 0);
    LogSetFile(&LogDefault, nullptr);
    std::remove(path_.c_str());
  }

  // The number of the last "BoardFromFen(): Error N" in the log, 0 when there is none.
  int LastFenError() {
    LogSetState(&LogDefault, 0);  // closes the file, so everything is on disk
    std::ifstream in(path_);
    std::string line;
    int code = 0;
    const std::string tag = "BoardFromFen(): Error ";
    while (std::getline(in, line)) {
      const size_t at = line.find(tag);
      if (at != std::string::npos) code = std::stoi(line.substr(at + tag.size()));
    }
    LogSetState(&LogDefault, 1);
    return code;
  }

  int Parse(const char *fen, int frc = 0) {
    std::remove(path_.c_str());
    const int rc = BoardFromFen(&board_, fen, frc);
    const int code = LastFenError();
    EXPECT_EQ(rc == FEN_SUCCESS, code == 0) << fen;
    return rc == FEN_SUCCESS ? 0 : code;
  }

  std::string path_;
  board_t board_;
};

TEST_F(FenTest, InitialPosition) {
  const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  ASSERT_EQ(Parse(start), 0);
  EXPECT_EQ(BoardTestToFen(board_), start);
  EXPECT_EQ(board_.HashKey, 0x463b96181691fc9cULL);
  EXPECT_EQ(board_.wkrc, H1);
  EXPECT_EQ(board_.wqrc, A1);
  EXPECT_EQ(board_.bkrc, H8);
  EXPECT_EQ(board_.bqrc, A8);
  EXPECT_EQ(board_.GameCnt, 0);
  EXPECT_EQ(board_.Game50, 0);
  EXPECT_EQ(board_.side, white);
  EXPECT_EQ(board_.ep, -1);
  EXPECT_EQ(board_.flag, WKINGCASTLE | WQUEENCASTLE | BKINGCASTLE | BQUEENCASTLE);
  EXPECT_EQ(board_.king[white], E1);
  EXPECT_EQ(board_.king[black], E8);
  EXPECT_EQ(board_.material[white], 8 * 100 + 2 * 350 + 2 * 350 + 2 * 550 + 1100);
  EXPECT_EQ(board_.pmaterial[black], 2 * 350 + 2 * 350 + 2 * 550 + 1100);
  EXPECT_EQ(board_.O, 0);
  EXPECT_EQ(board_.E, 0);
  EXPECT_EQ(board_.PSTO, 0);  // the tables are mirrored, so the sums cancel
  EXPECT_EQ(board_.material_index, 236195);
  EXPECT_EQ(board_.phase, 1);
  EXPECT_EQ(board_.cboard[D1], queen);
  EXPECT_EQ(board_.cboard[E4], empty);
  EXPECT_EQ(board_.in_check, 0);
  EXPECT_EQ(BoardValidate(&board_), 0);
  EXPECT_EQ(BoardCheckPlayable(&board_), PLAYABLE_OK);
}

// The key test positions published with the Polyglot book format.
TEST_F(FenTest, PolyglotKeys) {
  struct {
    const char *fen;
    uint64_t key;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Parse(c.fen), 0) << c.fen;
    EXPECT_EQ(board_.HashKey, c.key) << c.fen;
    EXPECT_EQ(BoardValidate(&board_), 0) << c.fen;
    // The printed FEN sets up the same position.
    board_t again;
    ASSERT_EQ(BoardFromFen(&again, BoardTestToFen(board_).c_str(), 0), FEN_SUCCESS);
    EXPECT_EQ(again.HashKey, c.key) << c.fen;
  }
}

TEST_F(FenTest, EnPassantKeptOnlyWhenACaptureIsPossible) {
  // After 1.e4 no black pawn stands on d4 or f4: the square is dropped.
  ASSERT_EQ(Parse("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
  EXPECT_EQ(board_.ep, -1);
  EXPECT_EQ(BoardTestToFen(board_), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");

  // With a black pawn on d4 it is kept and its file key enters the key.
  const char *with_ep = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3";
  const char *without = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3";
  ASSERT_EQ(Parse(without), 0);
  const HashType plain = board_.HashKey;
  ASSERT_EQ(Parse(with_ep), 0);
  EXPECT_EQ(board_.ep, E3);
  EXPECT_EQ(board_.HashKey, plain ^ ephash[E3]);
  EXPECT_EQ(ephash[E3], Random64[772 + E_FILE]);
  EXPECT_EQ(BoardTestToFen(board_), with_ep);
  EXPECT_EQ(BoardValidate(&board_), 0);

  // Fields that do not fit the position are dropped, so a capture never removes a phantom pawn.
  struct {
    const char *fen;
    int ep;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", D6},   // consistent
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", -1},    // no black pawn in front of d6
      {"4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", -1},   // the pawn in front is white
      {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", -1}, // d7, where the pawn came from, is occupied
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", -1}, // d6 itself is occupied
      {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", -1},   // black to move cannot capture on the sixth rank
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", E3},   // consistent, black to move
      {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", -1},   // white to move
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", -1},    // no white pawn on e4
      {"4k3/8/8/8/2p1P3/8/8/4K3 b - e3 0 1", -1},  // no black pawn next to e4
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Parse(c.fen), 0) << c.fen;
    EXPECT_EQ(board_.ep, c.ep) << c.fen;
    EXPECT_EQ(BoardValidate(&board_), 0) << c.fen;
  }
}

TEST_F(FenTest, Counters) {
  struct {
    const char *fen;
    int game_cnt;
    int game50;
    const char *printed_tail;  // nullptr: not checked
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b - - 12 40", 79, 67, " 12 40"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 150 60", 118, 18, " 100 60"},  // the clock saturates at 100
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 ", 0, 0, " 0 1"},            // nothing after the clock's space
      {"4k3/8/8/8/8/8/8/4K3 w - - 3 0", 0, -3, " 3 1"},          // full-move number 0 reads as 1
      {"4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"x\";", 0, 0, " 0 1"},  // EPD operations
      {"4k3/8/8/8/8/8/8/4K3 b - -", 1, 1, " 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 5 7\r\n", 12, 7, " 5 7"},
      // Absurd counters saturate instead of overflowing: Game50 stays at or below GameCnt.
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 99999999999999999999", 1999998, 1999898, nullptr},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Parse(c.fen), 0) << c.fen;
    EXPECT_EQ(board_.GameCnt, c.game_cnt) << c.fen;
    EXPECT_EQ(board_.Game50, c.game50) << c.fen;
    EXPECT_EQ(BoardValidate(&board_), 0) << c.fen;
    if (c.printed_tail) {
      const std::string fen = BoardTestToFen(board_);
      const std::string tail = c.printed_tail;
      EXPECT_EQ(fen.substr(fen.size() - tail.size()), tail) << c.fen;
    }
  }
  // The slots below the clock are cleared.
  ASSERT_EQ(Parse("4k3/8/8/8/8/8/8/4K3 b - - 12 40"), 0);
  for (int i = 0; i < 12; i++) EXPECT_EQ(board_.stack[i], 0u);
}

TEST_F(FenTest, NumberedErrors) {
  struct {
    const char *fen;
    int error;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", 0},   // trailing slash accepted
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", 1},  // a ninth rank
      {"9/8/8/8/8/8/8/8 w - - 0 1", 1},                                   // a digit overruns the rank
      {"pp7/8/8/8/8/8/8/8 w - - 0 1", 1},
      {"rnbqkbnr/ppp", 1},                                                // text ends in the placement
      {"", 1},
      {"8p/8/8/8/8/8/8/8 w - - 0 1", 2},                                  // a character after a full rank
      {"pppppppp1/8/8/8/8/8/8/8 w - - 0 1", 2},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", 3},
      {"4k3/8/8/8/8/8/8/4K3 ", 3},
      {"4k3/8/8/8/8/8/8/4K3 w", 4},
      {"4k3/8/8/8/8/8/8/4K3 w- - 0 1", 4},
      {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", 5},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq", 5},
      {"4k3/8/8/8/8/8/8/4K3 w -- - 0 1", 6},
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - e", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - i3 0 1", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - ", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0x 1", 9},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0", 10},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1x", 11},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 -1", 11},
      {" w - - 0 1", 0},                                                   // an empty placement
      {"k7/8/8/8/8 w - - 0 1", 0},                                        // fewer than eight ranks
      {"k2x4/8/8/8/8/8/8/7K w - - 0 1", 0},                               // an unknown letter is one empty square
  };
  for (const auto &c : cases) EXPECT_EQ(Parse(c.fen), c.error) << '"' << c.fen << '"';

  EXPECT_EQ(BoardFromFen(&board_, nullptr, 0), FEN_ERROR);

  ASSERT_EQ(Parse("k2x4/8/8/8/8/8/8/7K w - - 0 1"), 0);
  EXPECT_EQ(board_.cboard[E8], empty);
  EXPECT_EQ(BoardTestToFen(board_), "k7/8/8/8/8/8/8/7K w - - 0 1");
}

// Captures what OutputConsole prints in a console run.
std::string ConsoleOutputOf(const std::function<void()> &run) {
  const int console = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  ::testing::internal::CaptureStdout();
  run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  ProtocolSetConsole(&Protocol, console);
  return out;
}

TEST_F(FenTest, FischerRandomCastlingFields) {
  // File letters of the outermost rooks.
  ASSERT_EQ(Parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 1), 0);
  EXPECT_EQ(board_.flag, WKINGCASTLE | WQUEENCASTLE | BKINGCASTLE | BQUEENCASTLE | FISCHERANDOM);
  EXPECT_EQ(board_.wkrc, H1);
  EXPECT_EQ(board_.wqrc, A1);
  EXPECT_EQ(board_.bkrc, H8);
  EXPECT_EQ(board_.bqrc, A8);
  EXPECT_EQ(board_.HashKey, 0x463b96181691fc9cULL);  // the mode bit leaves the key alone
  // Outermost rooks are written with the usual letters.
  EXPECT_EQ(BoardTestToFen(board_), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

  // Kings on c1/c8: the b-file rooks are queen-side rooks.
  ASSERT_EQ(Parse("1rk5/8/8/8/8/8/8/1RK5 w Bb - 0 1", 1), 0);
  EXPECT_EQ(board_.flag, WQUEENCASTLE | BQUEENCASTLE | FISCHERANDOM);
  EXPECT_EQ(board_.wqrc, B1);
  EXPECT_EQ(board_.bqrc, B8);
  EXPECT_EQ(BoardValidate(&board_), 0);

  // An inner castling rook is named by its file, so that a re-parse finds the same rook.
  const char *inner = "r1k1r2r/8/8/8/8/8/8/R1K1R2R w EQeq - 0 1";
  ASSERT_EQ(Parse(inner, 1), 0);
  EXPECT_EQ(board_.wkrc, E1);
  EXPECT_EQ(board_.bkrc, E8);
  EXPECT_EQ(board_.wqrc, A1);
  EXPECT_EQ(BoardTestToFen(board_), inner);
  EXPECT_EQ(BoardValidate(&board_), 0);
  // Outside Fischer Random Chess the letters K, Q, k, q are always written.
  ASSERT_EQ(Parse(inner, 0), 0);
  EXPECT_EQ(BoardTestToFen(board_), "r1k1r2r/8/8/8/8/8/8/R1K1R2R w KQkq - 0 1");
}

TEST_F(FenTest, UnusableCastlingRightsAreDropped) {
  struct {
    const char *fen;
    int frc;
    short flag;             // rights that remain
    const char *messages;   // what the console shows
  } cases[] = {
      // K with no rook right of the king.
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 0, WQUEENCASTLE | BKINGCASTLE | BQUEENCASTLE,
       "Correcting invalid castling rights 'K'!\n"},
      // No rooks at all.
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, 0,
       "Correcting invalid castling rights 'K'!\nCorrecting invalid castling rights 'Q'!\n"
       "Correcting invalid castling rights 'k'!\nCorrecting invalid castling rights 'q'!\n"},
      // The king has left its first rank.
      {"r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", 0, BKINGCASTLE | BQUEENCASTLE,
       "Correcting invalid castling rights 'K'!\nCorrecting invalid castling rights 'Q'!\n"},
      // A file letter whose square holds no own rook (a knight on g1, a black rook on b1).
      {"4k3/8/8/8/8/8/8/1r2K1NR w G - 0 1", 1, 0, "Correcting invalid castling rights 'K'!\n"},
      {"4k3/8/8/8/8/8/8/1r2K2R w B - 0 1", 1, 0, "Correcting invalid castling rights 'Q'!\n"},
      // A rook named on the king's own file.
      {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", 1, 0, "Correcting invalid castling rights 'Q'!\n"},
  };
  for (const auto &c : cases) {
    int rc = FEN_ERROR;
    const std::string out = ConsoleOutputOf([&] { rc = BoardFromFen(&board_, c.fen, c.frc); });
    ASSERT_EQ(rc, FEN_SUCCESS) << c.fen;
    EXPECT_EQ(board_.flag & ~FISCHERANDOM, c.flag) << c.fen;
    EXPECT_EQ(out, c.messages) << c.fen;
    EXPECT_EQ(BoardValidate(&board_), 0) << c.fen;
  }
  // The key holds only the rights that survived.
  ASSERT_EQ(Parse("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
  const HashType none = board_.HashKey;
  ASSERT_EQ(Parse("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1"), 0);
  EXPECT_EQ(board_.HashKey, none);
}

TEST_F(FenTest, PlayablePositions) {
  struct {
    const char *fen;
    int reason;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", PLAYABLE_OK},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", PLAYABLE_WHITE_KINGS},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", PLAYABLE_WHITE_KINGS},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", PLAYABLE_BLACK_KINGS},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", PLAYABLE_OK},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", PLAYABLE_KING_IN_CHECK},  // black, not to move, is in check
      {"4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", PLAYABLE_OK},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", PLAYABLE_PAWN_RANK},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", PLAYABLE_PAWN_RANK},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", PLAYABLE_WHITE_PIECES},   // nine pawns
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", PLAYABLE_WHITE_PIECES},  // a promoted queen beside eight pawns
      {"4k3/8/8/8/8/8/1PPPPPPP/QQ2K3 w - - 0 1", PLAYABLE_OK},
      {"nnn1k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", PLAYABLE_BLACK_PIECES},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Parse(c.fen), 0) << c.fen;
    EXPECT_EQ(BoardCheckPlayable(&board_), c.reason) << c.fen;
    EXPECT_NE(std::string(BoardPlayableText(c.reason)), "") << c.fen;
  }
}

// Positions beyond the material table's limits get a neutral entry of their
// own, never another configuration's entry.
TEST_F(FenTest, MaterialBeyondTheTableIsNeutral) {
  const char *cases[] = {
      "4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1",     // three queens
      "4k3/8/8/8/8/8/8/QQRRK3 w - - 0 1",     // two queens and two rooks (would alias a lone knight)
      "nnnnk3/8/8/8/8/8/8/4K3 b - - 0 1",     // four knights
      "4k3/pppppppp/pppppppp/8/8/8/8/4K3 w - - 0 1",  // sixteen pawns
      "qqqqkqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqK w - - 0 1",
  };
  for (const char *fen : cases) {
    ASSERT_EQ(Parse(fen), 0) << fen;
    ASSERT_GE(board_.material_index, 0) << fen;
    ASSERT_LT(board_.material_index, MATERIAL_TABLE_SIZE) << fen;
    EXPECT_TRUE(MaterialIndexIsNeutral(board_.material_index)) << fen;
    const material_slot_t &slot = Material[board_.material_index];
    EXPECT_EQ(slot.flags, 0) << fen;
    EXPECT_EQ(slot.recog, 0) << fen;
    EXPECT_EQ(slot.score, 0) << fen;
    EXPECT_EQ(board_.phase, slot.phase) << fen;
  }
  // Within the limits the entry is the configuration's own.
  ASSERT_EQ(Parse("4k3/8/8/8/8/8/8/QR2K3 w - - 0 1"), 0);
  EXPECT_FALSE(MaterialIndexIsNeutral(board_.material_index));
}

// Every test position of the WAC suite sets up, passes the full check and
// prints back a FEN that sets up to the same key.
TEST_F(FenTest, WinAtChessSuite) {
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string line;
  int positions = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    positions++;
    board_t board;
    ASSERT_EQ(BoardFromFen(&board, line.c_str(), 0), FEN_SUCCESS) << line;
    EXPECT_EQ(BoardValidate(&board), 0) << line;
    EXPECT_EQ(BoardCheckPlayable(&board), PLAYABLE_OK) << line;
    EXPECT_EQ(board.GameCnt, board.side) << line;
    const std::string fen = BoardTestToFen(board);
    board_t again;
    ASSERT_EQ(BoardFromFen(&again, fen.c_str(), 0), FEN_SUCCESS) << fen;
    EXPECT_EQ(again.HashKey, board.HashKey) << line;
    EXPECT_EQ(BoardTestToFen(again), fen) << line;
    EXPECT_EQ(BoardIsEqual(&again, &board), 0) << line;
  }
  EXPECT_GT(positions, 0);
}

}  // namespace
