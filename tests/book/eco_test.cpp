#include "book/eco.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/notation.h"
#include "book_fixture.h"

namespace {

class EcoTest : public BookTest {
 protected:
  static eco_read_t Read(const std::string &text) {
    eco_read_t out;
    EcoRead(text.data(), text.size(), &out);
    return out;
  }
  // The SAN of each move of a line, played from the start.
  static std::vector<std::string> San(const eco_line_t &line) {
    board_t board = Start();
    std::vector<std::string> out;
    for (uint32_t move : line.moves) {
      char san[SAN_SIZE];
      MoveToSAN(&board, static_cast<int>(move), san);
      out.push_back(san);
      MoveMake(&board, static_cast<int>(move));
    }
    return out;
  }
  // The book that EcoBookBuild makes of the lines, written and read back as "bk" sees it:
  // {SAN: weight} for the position after `moves` (SAN, from the start).
  std::map<std::string, int> BookAfter(const std::vector<eco_line_t> &lines, const eco_book_params_t &params,
                                       const std::vector<std::string> &moves, eco_book_stats_t *stats = nullptr) {
    const std::string file = "eco.bin";
    remove(file.c_str());
    book_t builder;
    BookInit(&builder);
    BookSetFile(&builder, file.c_str());
    eco_book_stats_t local;
    Printed([&] {
      EXPECT_EQ(BookBuilderOpen(&builder), BOOK_OK);
      EXPECT_EQ(EcoBookBuild(&builder, lines, params, stats ? stats : &local), BOOK_OK);
      EXPECT_EQ(BookBuilderClose(&builder), BOOK_OK);
    });
    board_t board = Start();
    for (const std::string &san : moves) {
      int move = 0;
      EXPECT_NE(MoveFromString(&board, &move, san.c_str()), 0) << san;
      MoveMake(&board, move);
    }
    BookSetFile(&book_, file.c_str());
    movelist_t found;
    Printed([&] { BookQuery(&book_, &board, &found); });
    std::map<std::string, int> out;
    for (int i = 0; i < found.gencnt; i++) {
      char san[SAN_SIZE];
      MoveToSAN(&board, found.moves[i].move, san);
      out[san] = found.moves[i].score;
    }
    return out;
  }
};

TEST_F(EcoTest, ReadsEntriesWithEveryWayOfNumberingMoves) {
  const eco_read_t eco = Read(
      "# comment line\r\n"
      "A00a \"Start position\"  *\r\n"
      "C20 \"King's pawn\"  1.e4 e5 2.Nf3 *\n"
      "C44 \"Spread over lines\" 1. e4 e5\n   2. Nf3 Nc6 *\n"
      "B90 \"Black's numbers\" 1.e4 c5 2.Nf3 2...d6 3.d4 cxd4 4.Nxd4 Nf6 5.Nc3 a6 6.Bg5 e6 7.f4 Be7 8.Qf3 Qc7 "
      "9.O-O-O *\n");
  ASSERT_TRUE(eco.errors.empty()) << eco.errors[0];
  ASSERT_EQ(eco.lines.size(), 4u);
  EXPECT_EQ(eco.lines[0].code, "A00a");
  EXPECT_EQ(eco.lines[0].name, "Start position");
  EXPECT_TRUE(eco.lines[0].moves.empty());
  EXPECT_EQ(eco.lines[1].name, "King's pawn");
  EXPECT_EQ(San(eco.lines[1]), (std::vector<std::string>{"e4", "e5", "Nf3"}));
  EXPECT_EQ(San(eco.lines[2]), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"}));
  const std::vector<std::string> najdorf = {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3",
                                            "a6", "Bg5", "e6", "f4", "Be7", "Qf3", "Qc7", "O-O-O"};
  EXPECT_EQ(San(eco.lines[3]), najdorf);
}

TEST_F(EcoTest, LeavesOutBrokenEntriesAndReadsOn) {
  std::string long_line = "E00 \"Shuffle\" ";
  for (int i = 0; i < 26; i++) long_line += "Nf3 Nf6 Ng1 Ng8 ";
  long_line += "*\n";
  const struct {
    std::string text;
    std::string error;  // "" when the entry reads
  } cases[] = {
      {"A00 \"ok\" 1.e4 *\n", ""},
      {"A00 1.e4 *\n", "line 1: A00: no quoted name"},
      {"\"no code\" 1.e4 *\n", "line 1: expected a code, found \"no code\""},
      {"* B00 \"ok\" 1.d4 *\n", "line 1: expected a code, found *"},  // B00 still reads
      {"B00 \"bad\" 1.e4 e4 *\n", "line 1: B00: no legal move e4 after 1 plies"},
      {"B00 \"word\" 1.e4 xyzzy-long-word *\n", "line 1: B00: no legal move xyzzy-long-word after 1 plies"},
      {"C00 \"open\" 1.e4 e5", "line 1: C00: no \"*\" before the end of the file"},
      {"C00 \"x\"", "line 1: C00: no \"*\" before the end of the file"},
      {"\n\nD00", "line 3: D00: no quoted name"},
      // A name left open ends at its line, and its entry is left out.
      {"D00 \"open name\n1.e4 *\n", "line 1: D00: no quoted name"},
      {long_line, "line 1: E00: more than 100 plies"},
  };
  for (const auto &c : cases) {
    // An entry after a broken one is read, unless the broken one has no end and runs on.
    const bool ends = c.text.find('*') != std::string::npos;
    const eco_read_t eco = Read(ends ? c.text + "\nZ99 \"after\" 1.c4 *\n" : c.text);
    SCOPED_TRACE(c.text.substr(0, 40));
    if (c.error.empty()) {
      EXPECT_TRUE(eco.errors.empty());
      EXPECT_EQ(eco.lines.size(), 2u);
    } else {
      EXPECT_EQ(eco.lines.size(), ends ? 1u + (c.text[0] == '*') : 0u);
      ASSERT_EQ(eco.errors.size(), 1u);
      EXPECT_EQ(eco.errors[0], c.error);
    }
    if (ends) {
      ASSERT_FALSE(eco.lines.empty());
      EXPECT_EQ(eco.lines.back().code, "Z99");
    }
  }
  // Nothing, or a text that is no classification at all.
  EXPECT_TRUE(Read("").lines.empty());
  EXPECT_TRUE(Read("# only a comment").errors.empty());
  eco_read_t out;
  EcoRead(nullptr, 10, &out);
  EXPECT_TRUE(out.lines.empty() && out.errors.empty());
}

// Twelve lines: 1.e4 in six, 1.d4 in three, 1.c4 in two (1.c4 Nf6 2.d4 meets 1.d4 Nf6
// 2.c4), and the odd 1.g4 and 1.e4 g5 once.
const char LINES[] =
    "A1 \"\" 1.e4 e5 2.Nf3 *\n"
    "A2 \"\" 1.e4 e5 2.Nc3 *\n"
    "A3 \"\" 1.e4 e5 2.Nf3 Nc6 *\n"
    "A4 \"\" 1.e4 c5 *\n"
    "A5 \"\" 1.e4 c5 2.Nf3 *\n"
    "A6 \"\" 1.e4 g5 *\n"
    "D1 \"\" 1.d4 Nf6 2.c4 e6 *\n"
    "D2 \"\" 1.d4 *\n"
    "D3 \"\" 1.d4 Nf6 2.c4 g6 *\n"
    "C1 \"\" 1.c4 Nf6 2.d4 e6 *\n"
    "C2 \"\" 1.c4 *\n"
    "G1 \"\" 1.g4 *\n";

TEST_F(EcoTest, BookWeightsFollowTheNumberOfLinesAndDropRareMoves) {
  const std::vector<eco_line_t> lines = Read(LINES).lines;
  ASSERT_EQ(lines.size(), 12u);
  using weights_row_t = std::map<std::string, int>;
  const struct {
    const char *what;
    eco_book_params_t params;
    std::vector<std::string> after;
    weights_row_t want;
  } cases[] = {
      // 6 : 3 : 2 lines, the main move weighing 1000; 1.g4 (one line) is out.
      {"start", {2, 0, 20, 1000}, {}, weights_row_t{{"e4", 1000}, {"d4", 500}, {"c4", 333}}},
      // Black's replies count for Black: 3 : 2, and 1...g5 (one line) is out.
      {"after 1.e4", {2, 0, 20, 1000}, {"e4"}, weights_row_t{{"e5", 1000}, {"c5", 667}}},
      // A share threshold: c5 has 2 of the 6 lines after 1.e4, below 40 %.
      {"share", {2, 400, 20, 1000}, {"e4"}, weights_row_t{{"e5", 1000}}},
      // With one line enough, the odd tries come in.
      {"one line", {1, 0, 20, 1000}, {}, weights_row_t{{"e4", 1000}, {"d4", 500}, {"c4", 333}, {"g4", 167}}},
      // Transpositions meet: 2...e6 has one line by each road, two in all, against one
      // for 2...g6; the position is reached by 1.d4, where enough lines go on.
      {"transposed", {1, 0, 20, 1000}, {"c4", "Nf6", "d4"}, weights_row_t{{"e6", 1000}, {"g6", 500}}},
      {"transposed kept", {2, 0, 20, 1000}, {"d4", "Nf6", "c4"}, weights_row_t{{"e6", 1000}}},
      // No book moves in positions deeper than the limit.
      {"depth", {2, 0, 1, 1000}, {"e4", "e5"}, weights_row_t{}},
      {"depth edge", {2, 0, 1, 1000}, {"e4"}, weights_row_t{{"e5", 1000}, {"c5", 667}}},
      // A weight below the builder's constant part is impossible: the rarest kept move
      // still gets its exact share of a larger top weight.
      {"top weight", {2, 0, 20, 30000}, {}, weights_row_t{{"e4", 30000}, {"d4", 15000}, {"c4", 10000}}},
  };
  for (const auto &c : cases) EXPECT_EQ(BookAfter(lines, c.params, c.after), c.want) << c.what;

  eco_book_stats_t stats;
  BookAfter(lines, {2, 0, 20, 1000}, {}, &stats);
  // Book moves in the start position (3), after 1.e4 (2), 1.e4 e5 (Nf3), 1.d4 (Nf6),
  // 1.d4 Nf6 (c4) and 1.d4 Nf6 2.c4 (e6); 1.c4 leads nowhere, its 1...Nf6 has one line.
  EXPECT_EQ(stats.positions, 6);
  EXPECT_EQ(stats.moves, 9);
  EXPECT_EQ(stats.deepest, 3);
}

}  // namespace
