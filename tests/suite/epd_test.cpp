/*
 * Checks how EPD text becomes records: a line through EPDFromString, a single operand through
 * EPDFieldFromString, and whole files through the iterator. The fixture fills the board tables,
 * then gives each test a fresh record and an iterator that TearDown closes. Return values differ
 * between the calls: EPDFromString gives 0 for a record and 1 for a rejected line, while
 * EPDIterStart and EPDIterNext give 1 on success and 0 when there is nothing to read. The last
 * test covers EPDShow, whose output depends on the global Protocol.
 */
#include "suite/epd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "board/move.h"
#include "board/notation.h"
#include "record/protocol.h"

namespace {

std::string San(const board_t &board, int move) {
  char san[SAN_SIZE];
  MoveToSAN(&board, move, san);
  return san;
}

// Joins the moves in stored order, so a comparison checks their order as well; no best moves give
// an empty string.
std::string BestMoves(const epd_t &epd) {
  std::string s;
  for (int i = 0; i < epd.bm.gencnt; i++) s += (s.empty() ? "" : " ") + San(epd.board, epd.bm.moves[i].move);
  return s;
}

class EpdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardTestTables();
    epd_ = std::make_unique<epd_t>();
    // TearDown closes the iterator even after tests that never start it, so it must be initialised
    // here.
    EPDIterInit(&iter_);
  }
  void TearDown() override { EPDIterClose(&iter_); }
  std::unique_ptr<epd_t> epd_;
  epd_iter_t iter_;
};

TEST_F(EpdTest, RecordsWithTheirOperations) {
  struct case_t {
    const char *line;
    const char *fen;  // the position as FEN
    const char *bm;
    const char *id;
    const char *c0;
  } cases[] = {
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - acd 5; bm Qg6; id \"WAC.001\"; ce 32764;\r\n",
       "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "Qg6", "WAC.001", ""},
      // An unquoted operand runs up to its ";"; two best moves.
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5 Bc4; id Ruy or Italian;",
       "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", "Bb5 Bc4", "Ruy or Italian", ""},
      // No operations at all; an en-passant square.
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
       "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1", "", "", ""},
      // An opcode inside a quoted operand is no opcode; illegal moves are skipped.
      {"4k3/8/8/8/8/8/8/R3K3 w Q - id \"bm Kf8\"; bm O-O-O Ra8+ Kxe8; c0 \"Ra8+=10, Kd2=5\";",
       "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "O-O-O Ra8+", "bm Kf8", "Ra8+=10, Kd2=5"},
  };
  for (const case_t &c : cases) {
    // The same record is reused for each case. The third expects an empty id after the second
    // stored one, so parsing has to clear old operands.
    ASSERT_EQ(EPDFromString(epd_.get(), c.line), 0) << c.line;
    // These lines carry no move counters, so the rebuilt FEN ends in "0 1".
    EXPECT_EQ(BoardTestToFen(epd_->board), c.fen) << c.line;
    EXPECT_EQ(BestMoves(*epd_), c.bm) << c.line;
    EXPECT_STREQ(epd_->id, c.id) << c.line;
    EXPECT_STREQ(epd_->c0, c.c0) << c.line;
    for (int i = 0; i < epd_->bm.gencnt; i++) EXPECT_EQ(epd_->bm.moves[i].score, 100000);
  }
}

TEST_F(EpdTest, LinesThatAreNoRecords) {
  // The fourth line stops after the castling field. Operations may be left out, as the test above
  // shows, but the en-passant field may not.
  const char *lines[] = {
      "",
      "\r\n",
      "# a comment line",
      "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w -",
      "not a position at all; bm e4;",
      // Positions no game can be played from.
      "8/8/8/8/8/8/8/8 w - - bm e4;",
      "4k3/8/8/8/8/8/8/4K2q b - - id \"white in check, black to move\";",
      "4k3/8/8/8/8/8/8/4KK2 w - - id \"two kings\";",
  };
  for (const char *line : lines) EXPECT_EQ(EPDFromString(epd_.get(), line), 1) << line;
}

TEST_F(EpdTest, FieldOperands) {
  struct case_t {
    const char *src;
    const char *name;
    int result;
    const char *dst;
  } cases[] = {
      {"bm Qg6; id \"WAC.001\";", "id", 0, "WAC.001"},
      {"bm Qg6; id WAC.001;", "id", 0, "WAC.001"},
      {"id \"c0 inside\"; c0 \"outside\";", "c0", 0, "outside"},
      {"bm Qg6;", "id", 1, ""},
      {"id;", "id", 0, ""},
      {"id", "id", 0, ""},
      // The operand is read up to 63 characters.
      {"id aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", "id", 0,
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
  };
  for (const case_t &c : cases) {
    char dst[EPD_OPERAND_MAX + 1];
    // An absent opcode gives 1 and an opcode without operand gives 0, yet both leave dst an empty
    // string, so the result alone tells them apart.
    EXPECT_EQ(EPDFieldFromString(dst, c.src, c.name), c.result) << c.src;
    EXPECT_STREQ(dst, c.dst) << c.src;
  }
}

TEST_F(EpdTest, EveryRecordOfTheWacSuite) {
  const std::string file = std::string(QEL_TEST_DATA) + "/wac.epd";
  // The ids as a plain reading of the file gives them.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> ids;
  // The records are matched to these ids by index, so each record in the file needs a quoted id.
  const std::regex id_op("id \"([^\"]*)\"");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, id_op)) ids.push_back(m[1]);
  }
  ASSERT_GT(ids.size(), 0u);

  ASSERT_EQ(EPDIterStart(&iter_, file.c_str()), 1);
  size_t records = 0;
  while (EPDIterNext(&iter_, epd_.get())) {
    // Checked before ids is indexed, so a surplus record stops the test instead of reading past
    // the end.
    ASSERT_LT(records, ids.size());
    EXPECT_EQ(epd_->id, ids[records]);
    EXPECT_GE(epd_->bm.gencnt, 1) << ids[records];
    if (records == 0) { EXPECT_EQ(BestMoves(*epd_), "Qg6"); }
    if (records == 1) { EXPECT_EQ(BestMoves(*epd_), "Rxb2"); }
    records++;
  }
  EXPECT_EQ(records, ids.size());
  // The end closes the file; later calls find nothing.
  EXPECT_EQ(iter_.fp, nullptr);
  EXPECT_EQ(EPDIterNext(&iter_, epd_.get()), 0);
}

TEST_F(EpdTest, FilesSkipNonRecordsAndReadALastLineWithoutLineEnd) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char tmpl[] = "/tmp/qel-epd-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/suite.epd";
  {
    // Two of these lines are playable records. The block ends the stream's life, which flushes the
    // text to disk before the iterator opens the file.
    std::ofstream out(file, std::ios::binary);
    out << "; comment\n\n"
        << "4k3/8/8/8/8/8/8/4K2R w K - bm O-O; id \"one\";\n"
        << std::string(5000, 'x') << " w - - id \"overlong\";\n"
        << "4k3/8/8/8/8/8/8/4KK2 w - - id \"unplayable\";\n"
        << "4k3/8/8/8/8/8/8/4K2R b K - id \"last\";";
  }
  ASSERT_EQ(EPDIterStart(&iter_, file.c_str()), 1);
  ASSERT_EQ(EPDIterNext(&iter_, epd_.get()), 1);
  EXPECT_STREQ(epd_->id, "one");
  ASSERT_EQ(EPDIterNext(&iter_, epd_.get()), 1);
  EXPECT_STREQ(epd_->id, "last");
  EXPECT_EQ(epd_->bm.gencnt, 0);
  EXPECT_EQ(EPDIterNext(&iter_, epd_.get()), 0);
  // Reaching the end has already closed the suite, so this second start replaces no open file.
  EXPECT_EQ(EPDIterStart(&iter_, (dir + "/none.epd").c_str()), 0);
  std::filesystem::remove_all(dir);
}

TEST_F(EpdTest, ShowIsConsoleOutput) {
  ASSERT_EQ(EPDFromString(epd_.get(), "4k3/8/8/8/8/8/8/4K2R w K - bm O-O Rh8+; id \"x\"; c0 \"note\";"), 0);
  // Protocol outlives the test, so its console setting is kept here and put back at the end.
  const int saved = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  testing::internal::CaptureStdout();
  EPDShow(epd_.get());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("id: x\nbm: O-O  Rh8+\nc0: note\n"), std::string::npos) << out;
  ProtocolSetConsole(&Protocol, 0);
  testing::internal::CaptureStdout();
  EPDShow(epd_.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ProtocolSetConsole(&Protocol, saved);
}

}  // namespace
