// Colour symmetry of the evaluation: a position and its colour-reversed twin
// (ranks mirrored, colours and side to move exchanged) must get the same
// score and the same term results with the colours swapped. This catches a
// wrong Black mask, rank or sign in any term. The one deliberate asymmetry:
// before the ending a rook counts only Black's passed pawns, so the rook term
// is compared in the ending only.
#include <fstream>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "board/position.h"

namespace {

// The first four FEN fields of text, colour-reversed.
std::string ColourReversedFen(const std::string &text) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (fields.size() < 4 && pos < text.size()) {
    const size_t end = text.find(' ', pos);
    fields.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  if (fields.size() < 4) return "";
  std::vector<std::string> ranks;
  for (size_t start = 0;;) {
    const size_t slash = fields[0].find('/', start);
    ranks.push_back(fields[0].substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  auto swap_case = [](std::string s) {
    for (char &c : s) c = static_cast<char>(isupper(static_cast<unsigned char>(c)) ? tolower(c) : toupper(c));
    return s;
  };
  std::string placement;
  for (size_t i = ranks.size(); i-- > 0;) placement += swap_case(ranks[i]) + (i ? "/" : "");
  std::string castling;
  if (fields[2] == "-") {
    castling = "-";
  } else {
    const std::string reversed = swap_case(fields[2]);
    for (char c : std::string("KQkq"))
      if (reversed.find(c) != std::string::npos) castling += c;
  }
  std::string ep = fields[3];
  if (ep.size() == 2) ep[1] = ep[1] == '3' ? '6' : '3';
  return placement + " " + (fields[1] == "w" ? "b" : "w") + " " + castling + " " + ep + " 0 1";
}

class EvalSymmetry : public EvalTest {
 protected:
  evaldata_t FreshTerms(const board_t &board, int *score) {
    ResetRecords();
    *score = Fresh(board);
    return ed_;
  }
};

TEST(EvalSymmetryFen, ReversesRanksColoursAndRights) {
  EXPECT_EQ(ColourReversedFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
            "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
  EXPECT_EQ(ColourReversedFen("8/8/8/8/8/8/8/K6k w Kq - 0 1"), "k6K/8/8/8/8/8/8/8 b Qk - 0 1");
}

TEST_F(EvalSymmetry, ColourReversedPositionsScoreTheSame) {
  std::ifstream in(std::string(QEL_TEST_DATA) + "/wac.epd");
  ASSERT_TRUE(in) << "wac.epd";
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string twin_fen = ColourReversedFen(line);
    board_t board, twin;
    if (BoardFromFen(&board, line.c_str(), 0) != FEN_SUCCESS) continue;
    ASSERT_EQ(BoardFromFen(&twin, twin_fen.c_str(), 0), FEN_SUCCESS) << twin_fen;
    int score = 0, twin_score = 0;
    const evaldata_t e = FreshTerms(board, &score);
    const evaldata_t t = FreshTerms(twin, &twin_score);
    const bool ending = board.phase > 6;
    for (int c = white; c <= black; c++) {
      const int o = c ^ 1;
      SCOPED_TRACE(line + (c == white ? " (White)" : " (Black)"));
      EXPECT_EQ(e.score_p[c], t.score_p[o]);
      EXPECT_EQ(e.score_n[c], t.score_n[o]);
      EXPECT_EQ(e.score_b[c], t.score_b[o]);
      EXPECT_EQ(e.score_q[c], t.score_q[o]);
      EXPECT_EQ(e.score_dev[c], t.score_dev[o]);
      EXPECT_EQ(e.score_k_1[c], t.score_k_1[o]);
      EXPECT_EQ(e.score_ks[c], t.score_ks[o]);
      EXPECT_EQ(e.score_k[c], t.score_k[o]);
      for (int piece = knight; piece <= queen; piece++) EXPECT_EQ(e.ctl[c][piece], t.ctl[o][piece]);
      if (ending) {
        EXPECT_EQ(e.score_r[c], t.score_r[o]);
      }
    }
    if (ending || (e.score_r[white] == t.score_r[black] && e.score_r[black] == t.score_r[white])) {
      EXPECT_EQ(score, twin_score) << line;
    }
    compared++;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
