#include "record/game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "board/move.h"
#include "board/notation.h"
#include "base/log.h"
#include "base/util.h"
#include "record/protocol.h"

namespace {

constexpr const char *TAGS =
    "[Event \"Computer Chess Game\"]\n"
    "[Site \"localhost\"]\n"
    "[Date \"2024.03.07\"]\n"
    "[Round \"*\"]\n"
    "[White \"QEL Chess 1.0-64\"]\n"
    "[Black \"Fred\"]\n";

// A record on the heap with a fixed date and known players, so that the text is predictable.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoardTestTables();
    saved_computer_ = Protocol.computer;
    saved_name_ = Protocol.name ? Protocol.name : "";
    memcpy(saved_progname_, Protocol.progname, sizeof saved_progname_);
    Protocol.computer = 0;
    my_string_set(&Protocol.name, "Fred");
    snprintf(Protocol.progname, sizeof Protocol.progname, "QEL Chess 1.0-64");
    GameBindPlayerNames(ProtocolPlayerName);
    game_ = std::make_unique<game_t>();
    GameInit(game_.get());
    GameNew(game_.get());
    my_string_set(&game_->date, "2024.03.07");
  }
  void TearDown() override {
    GameFree(game_.get());
    Protocol.computer = saved_computer_;
    my_string_set(&Protocol.name, saved_name_.c_str());
    memcpy(Protocol.progname, saved_progname_, sizeof saved_progname_);
  }

  // Plays moves given as text from the record's last position.
  void Play(const std::vector<std::string> &moves) {
    board_t board;
    BoardFromGame(&board, game_.get(), -2);
    for (const std::string &m : moves) {
      int move = 0;
      ASSERT_NE(MoveFromString(&board, &move, m.c_str()), 0) << m;
      ASSERT_EQ(GameAddMove(game_.get(), move), 1);
      MoveMake(&board, move);
    }
  }
  std::string Text() {
    char *text = GameToString(game_.get());
    std::string s = text;
    free(text);
    return s;
  }
  // The move text: everything after the empty line that ends the tags.
  std::string MoveText() {
    const std::string s = Text();
    const size_t at = s.find("\n\n");
    return at == std::string::npos ? s : s.substr(at + 2);
  }

  std::unique_ptr<game_t> game_;
  int saved_computer_ = 0;
  std::string saved_name_;
  char saved_progname_[PROGNAME_SIZE];
};

TEST_F(GameTest, NewGameWithoutMovesIsTagsAndAStar) {
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n\n*\n\n");
}

TEST_F(GameTest, ThreePliesFromTheStart) {
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n\n");
}

TEST_F(GameTest, UnsetPlayerTagsFollowTheEngineColour) {
  my_string_clear(&game_->date);
  Protocol.computer = 1;
  const std::string text = Text();
  EXPECT_NE(text.find("[White \"Fred\"]\n[Black \"QEL Chess 1.0-64\"]\n"), std::string::npos) << text;
  // Today's date in the form 2024.03.07.
  EXPECT_TRUE(std::regex_search(text, std::regex("\\[Date \"[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\"\\]\n"))) << text;
}

TEST_F(GameTest, OptionalTagsInOrder) {
  game_->white_rating = 2450;
  game_->black_rating = 0;
  my_string_set(&game_->white_title, "GM");
  my_string_set(&game_->black_title, "IM");
  my_string_set(&game_->othertags, "[ECO \"C47\"]\n[Annotator \"Me\"]\n");
  game_->result = GAME_DRAW;
  EXPECT_EQ(Text(), std::string(TAGS) +
                        "[WhiteElo \"2450\"]\n"
                        "[WhiteTitle \"GM\"]\n[BlackTitle \"IM\"]\n"
                        "[Result \"1/2-1/2\"]\n"
                        "[ECO \"C47\"]\n[Annotator \"Me\"]\n"
                        "\n1/2-1/2\n\n");
}

TEST_F(GameTest, TakeBackReturnsEachMovesTimeAndStopsAtTheSetUp) {
  board_t board;
  BoardFromGame(&board, game_.get(), -2);
  const float times[] = {1.5f, 0.25f};
  const char *moves[] = {"e4", "e5"};
  for (int i = 0; i < 2; i++) {
    int move = 0;
    ASSERT_NE(MoveFromString(&board, &move, moves[i]), 0);
    ASSERT_EQ(GameAddMove(game_.get(), move, times[i]), 1);
    MoveMake(&board, move);
  }
  float et = -1.0f;
  ASSERT_TRUE(GameTakeBack(game_.get(), &et));
  EXPECT_FLOAT_EQ(et, 0.25f);
  EXPECT_EQ(MoveText(), "1. e4 *\n\n");
  ASSERT_TRUE(GameTakeBack(game_.get(), &et));
  EXPECT_FLOAT_EQ(et, 1.5f);
  et = -1.0f;
  EXPECT_FALSE(GameTakeBack(game_.get(), &et));
  EXPECT_FLOAT_EQ(et, -1.0f);
  EXPECT_EQ(GameLength(game_.get()), 0);
}

TEST_F(GameTest, SetResultStoresOrClearsItsText) {
  Play({"e4"});
  GameSetResult(game_.get(), GAME_WHITE_WINS, "1-0 {Black resigns}");
  EXPECT_EQ(MoveText(), "1. e4 {Black resigns} 1-0\n\n");
  GameSetResult(game_.get(), GAME_UNFINISHED, nullptr);
  EXPECT_EQ(game_->result_str, nullptr);
  EXPECT_EQ(MoveText(), "1. e4 *\n\n");
}

TEST_F(GameTest, ResultCodeOutsideTheKnownOnesWritesNoResult) {
  Play({"d4"});
  for (int code : {0, 5}) {
    game_->result = static_cast<game_result_t>(code);
    EXPECT_EQ(Text(), std::string(TAGS) + "\n1. d4 \n\n") << code;
  }
}

TEST_F(GameTest, ResultTextCommentStandsBeforeTheToken) {
  Play({"e4"});
  game_->result = GAME_WHITE_WINS;
  struct case_t {
    const char *result_str;
    const char *ending;
  } cases[] = {
      {"1-0 {White mates}", "1. e4 {White mates} 1-0\n\n"},
      {"0-1", "1. e4 0-1\n\n"},
      {"1/2-1/2 {Draw by repetition}", "1. e4 {Draw by repetition} 1/2-1/2\n\n"},
      // A stray closing brace must not end the comment early.
      {"1-0 {odd} text}", "1. e4 {odd text} 1-0\n\n"},
      // No token in the text: the result code supplies it.
      {"{xboard adjudication}", "1. e4 {xboard adjudication} 1-0\n\n"},
  };
  for (const case_t &c : cases) {
    my_string_set(&game_->result_str, c.result_str);
    EXPECT_EQ(MoveText(), c.ending) << c.result_str;
  }
  // The tag follows the result code, not the text.
  EXPECT_NE(Text().find("[Result \"1-0\"]"), std::string::npos);
}

TEST_F(GameTest, LongGamesWrapBeforeEightyCharacters) {
  // Knights out and back: every full move of a one-digit number takes 11 characters.
  std::vector<std::string> moves;
  for (int i = 0; i < 60; i++) {
    moves.push_back(i % 2 == 0 ? "Nf3" : "Ng1");
    moves.push_back(i % 2 == 0 ? "Nf6" : "Ng8");
  }
  Play(moves);
  const std::string text = MoveText();
  std::istringstream lines(text);
  std::string line;
  std::string joined;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 3u);
  // The break falls between the number 8 and its move.
  EXPECT_EQ(all[0], "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8.");
  EXPECT_EQ(all[1].substr(0, 12), "Ng1 Ng8 9. N");
  for (const std::string &l : all) EXPECT_LE(l.size(), 79u) << l;
  // Nothing lost: joined again, the lines give the unbroken move text.
  for (const std::string &l : all)
    if (!l.empty()) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_NE(joined.find("59. Nf3 Nf6 60. Ng1 Ng8 *"), std::string::npos) << joined;
}

// With notes, the comments read with a move follow it (rest-of-line comments as brace
// comments, line breaks as blanks), variations read with it are left out, a mark replaces
// the reader's own judgement glyph but no other, and Black's move after a comment carries
// its number again. Without notes the same record writes no comments at all.
TEST_F(GameTest, NotesWriteCommentsMarksAndVariations) {
  Play({"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6"});
  // The reader keeps the text after move n with entry n + 1.
  my_string_set(&game_->boards[1].comments, "$1 {centre}");
  my_string_set(&game_->boards[5].comments, "{threatens\nmate} (3. Nf3 (3. d3) Nf6) ;aims} at f7\n");
  my_string_set(&game_->boards[6].comments, "$2 $14 {loses}");
  game_note_t notes[6] = {};
  for (game_note_t &n : notes) snprintf(n.text, sizeof n.text, "+0.10/9");
  notes[5].nag = 4;
  board_t board;
  BoardFromGame(&board, game_.get(), 5);
  int g6 = 0, qf3 = 0, qxf7 = 0;
  ASSERT_NE(MoveFromString(&board, &g6, "g6"), 0);
  MoveMake(&board, g6);
  ASSERT_NE(MoveFromString(&board, &qf3, "Qf3"), 0);
  notes[5].lines[0] = {2, {g6, qf3}};
  BoardFromGame(&board, game_.get(), -2);
  ASSERT_NE(MoveFromString(&board, &qxf7, "Qxf7"), 0);
  notes[5].lines[1] = {2, {game_->boards[5].move, qxf7}};
  notes[0].text[0] = '\0';

  char *text = GameToString(game_.get(), notes);
  const std::string s = text;
  free(text);
  const std::string moves = s.substr(s.find("\n\n") + 2);
  std::string flat = moves;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  EXPECT_EQ(flat,
            "1. e4 $1 {centre} 1... e5 {+0.10/9} 2. Qh5 {+0.10/9} 2... Nc6 {+0.10/9} 3. Bc4 {threatens mate} "
            "{aims at f7} {+0.10/9} 3... Nf6 $14 $4 {loses} {+0.10/9} (3... g6 4. Qf3) (3... Nf6 4. Qxf7#) *  ")
      << moves;
  std::istringstream lines(moves);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(MoveText(), "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 *\n\n");
}

// A variation is written only as far as its moves can be played.
TEST_F(GameTest, NoteVariationStopsAtAMoveThatCannotBePlayed) {
  Play({"d4", "d5"});
  board_t board;
  BoardFromGame(&board, game_.get(), 1);
  int nf6 = 0, e5 = 0;
  ASSERT_NE(MoveFromString(&board, &nf6, "Nf6"), 0);
  BoardFromGame(&board, game_.get(), -1);
  ASSERT_NE(MoveFromString(&board, &e5, "e4"), 0);
  game_note_t notes[2] = {};
  notes[1].lines[0] = {3, {nf6, nf6, e5}};  // the second Nf6 is no move of White's
  notes[0].lines[0] = {1, {0}};             // nothing playable: no variation at all
  char *text = GameToString(game_.get(), notes);
  const std::string s = text;
  free(text);
  EXPECT_NE(s.find("\n1. d4 d5 (1... Nf6) *"), std::string::npos) << s;
}

// However long the last line of moves is, the ending (a result comment and the
// token) keeps every line within 79 characters: it moves to a line of its own
// when it does not fit, and a comment longer than a line goes on over more lines.
TEST_F(GameTest, EndingNeverMakesALineLongerThanSeventyNine) {
  const char *texts[] = {"1-0", "1-0 {Xboard adjudication: Checkmate}",
                         ("1-0 {a very long comment from the GUI that explains at length how the game came to "
                          "its end, longer than one line}")};
  for (const char *result_str : texts) {
    for (int plies = 1; plies <= 40; plies++) {
      GameNew(game_.get());
      std::vector<std::string> moves;
      // Knights out and back.
      for (int i = 0; i < plies; i++)
        moves.push_back((i / 2) % 2 == 0 ? (i % 2 ? "Nf6" : "Nf3") : (i % 2 ? "Ng8" : "Ng1"));
      Play(moves);
      game_->result = GAME_WHITE_WINS;
      my_string_set(&game_->result_str, result_str);
      const std::string text = MoveText();
      std::istringstream in(text);
      std::string line, joined;
      while (std::getline(in, line)) {
        EXPECT_LE(line.size(), 79u) << plies << ": " << line;
        if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
      }
      SCOPED_TRACE(joined);
      // The token is the last word and the comment stands whole before it.
      ASSERT_GE(joined.size(), 3u);
      EXPECT_EQ(joined.substr(joined.size() - 3), "1-0");
      const char *brace = strchr(result_str, '{');
      if (brace) {
        std::string comment(brace);
        EXPECT_NE(joined.find(comment + " 1-0"), std::string::npos);
      }
    }
  }
}

TEST_F(GameTest, SetUpPositionWritesSetUpAndFenAndStartsWithBlack) {
  const char *fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 30";
  ASSERT_EQ(GameSetBoard(game_.get(), fen), GAME_SETUP_OK);
  EXPECT_EQ(game_->InitialGameCnt, 59);
  Play({"Kd7", "e4", "Kc6"});
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"" + fen +
                        "\"]\n\nKd7 31. e4 Kc6 *\n\n");
  // A SetUp tag read with the game is not written twice.
  my_string_set(&game_->othertags, "[SetUp \"1\"]\n");
  const std::string text = Text();
  EXPECT_EQ(text.find("[SetUp"), text.rfind("[SetUp"));
  EXPECT_NE(text.find("[FEN \""), std::string::npos);
}

TEST_F(GameTest, LongTextsAreNeverCut) {
  const std::string value(5000, 'v');
  const std::string comment = "{" + std::string(6000, 'c') + "}";
  my_string_set(&game_->event, value.c_str());
  my_string_set(&game_->othertags, ("[Annotator \"" + value + "\"]\n").c_str());
  my_string_set(&game_->initial_comments, comment.c_str());
  const std::string text = Text();
  EXPECT_NE(text.find("[Event \"" + value + "\"]\n"), std::string::npos);
  EXPECT_NE(text.find("[Annotator \"" + value + "\"]\n"), std::string::npos);
  // The comment block: an empty line, the text, and a line end added after it.
  EXPECT_NE(text.find("\n\n" + comment + "\n\n*\n\n"), std::string::npos);
}

TEST_F(GameTest, InitialCommentEndingInALineEndGetsNoSecondOne) {
  my_string_set(&game_->initial_comments, "; a remark\n");
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n\n\n; a remark\n\n*\n\n");
  my_string_set(&game_->initial_comments, "");
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n\n\n\n*\n\n");
}

TEST_F(GameTest, SetBoardRejectsBadAndUnplayablePositions) {
  Play({"e4"});
  struct case_t {
    const char *fen;
    int code;
    const char *message;
  } cases[] = {
      {"not a fen", GAME_SETUP_BAD_FEN, "Internal error: 1\n"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", GAME_SETUP_UNPLAYABLE, "Illegal position: "},
      {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", GAME_SETUP_UNPLAYABLE, "Illegal position: "},
      {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", GAME_SETUP_UNPLAYABLE, "Illegal position: "},
  };
  for (const case_t &c : cases) {
    EXPECT_EQ(GameCheckFen(game_.get(), c.fen), c.code) << c.fen;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GameSetBoard(game_.get(), c.fen), c.code) << c.fen;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, strlen(c.message)), c.message) << c.fen;
    // The record is unchanged.
    EXPECT_STREQ(game_->InitialFen, GAME_START_FEN);
    EXPECT_EQ(game_->RealGameCnt, 1);
  }
}

TEST_F(GameTest, SetBoardStoresTheNormalisedFenAndKeepsTags) {
  game_->result = GAME_WHITE_WINS;
  my_string_set(&game_->white_name, "Anna");
  Play({"e4"});
  ASSERT_EQ(GameSetBoard(game_.get(), "4k3/8/8/8/8/8/8/4K2R w K - 3 12"), GAME_SETUP_OK);
  EXPECT_STREQ(game_->InitialFen, "4k3/8/8/8/8/8/8/4K2R w K - 3 12");
  EXPECT_EQ(game_->InitialGameCnt, 22);
  EXPECT_EQ(game_->RealGameCnt, 22);
  EXPECT_EQ(game_->result, GAME_WHITE_WINS);
  EXPECT_STREQ(game_->white_name, "Anna");
}

TEST_F(GameTest, NewGameClearsNamesTitlesAndComments) {
  my_string_set(&game_->white_title, "GM");
  my_string_set(&game_->black_title, "WGM");
  my_string_set(&game_->white_name, "A");
  my_string_set(&game_->boards[0].comments, "{x}");
  my_string_set(&game_->boards[GAME_MAX_PLY - 1].comments, "{y}");
  game_->variant = 1;
  GameNew(game_.get());
  EXPECT_EQ(game_->white_title, nullptr);
  EXPECT_EQ(game_->black_title, nullptr);
  EXPECT_EQ(game_->white_name, nullptr);
  EXPECT_EQ(game_->boards[0].comments, nullptr);
  EXPECT_EQ(game_->boards[GAME_MAX_PLY - 1].comments, nullptr);
  EXPECT_EQ(game_->variant, 1);
  EXPECT_STREQ(game_->event, "Computer Chess Game");
  EXPECT_STREQ(game_->round, "*");
  game_->variant = 0;
}

// Releasing leaves no text behind, the default tags and the start position
// included, and the record can be used again.
TEST_F(GameTest, FreeReleasesEveryTextAndLeavesAFreshRecord) {
  Play({"e4", "e5"});
  my_string_set(&game_->result_str, "1-0 {resigns}");
  my_string_set(&game_->othertags, "[ECO \"C20\"]\n");
  my_string_set(&game_->initial_comments, "{start}");
  my_string_set(&game_->boards[1].comments, "{reply}");
  game_->result = GAME_WHITE_WINS;
  GameFree(game_.get());
  for (char *text : {game_->InitialFen, game_->result_str, game_->event, game_->site, game_->date, game_->round,
                     game_->othertags, game_->initial_comments, game_->boards[1].comments})
    EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GameLength(game_.get()), 0);
  EXPECT_EQ(game_->result, GAME_UNFINISHED);
  GameNew(game_.get());
  my_string_set(&game_->date, "2024.03.07");
  EXPECT_EQ(Text(), std::string(TAGS) + "[Result \"*\"]\n\n*\n\n");
}

TEST_F(GameTest, RecordRefusesMovesBeyondItsLastEntry) {
  board_t board;
  BoardFromGame(&board, game_.get(), -2);
  const char *cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < GAME_MAX_PLY; i++) {
    int move = 0;
    ASSERT_NE(MoveFromString(&board, &move, cycle[i % 4]), 0);
    ASSERT_EQ(GameAddMove(game_.get(), move), 1) << i;
    MoveMake(&board, move);
  }
  int move = 0;
  MoveFromString(&board, &move, "Nf3");
  const GameRec after = game_->boards[GAME_MAX_PLY - 1];
  EXPECT_EQ(GameAddMove(game_.get(), move), 0);
  EXPECT_EQ(GameLength(game_.get()), GAME_MAX_PLY);
  EXPECT_EQ(game_->boards[GAME_MAX_PLY - 1].move, after.move);
  // The full record is still written whole.
  const std::string text = MoveText();
  EXPECT_NE(text.find("600. Ng1 Ng8 *\n\n"), std::string::npos);
}

class GameFileTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    char tmpl[] = "/tmp/qel-game-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::remove((dir_ + "/games.pgn").c_str());
    rmdir(dir_.c_str());
    GameTest::TearDown();
  }
  std::string dir_;
};

TEST_F(GameFileTest, SaveAppendsGames) {
  const std::string file = dir_ + "/games.pgn";
  Play({"e4"});
  GameSave(game_.get(), file.c_str());
  GameSave(game_.get(), file.c_str());
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), Text() + Text());
}

TEST_F(GameFileTest, SaveToAnUnwritableFileSaysSo) {
  const std::string file = dir_ + "/no/such/dir.pgn";
  testing::internal::CaptureStdout();
  GameSave(game_.get(), file.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot write to file " + file + "\n");
}

TEST_F(GameTest, ShowPrintsTheWholeTextVerbatim) {
  // Longer than one formatted message, and holding a '%' that is no format.
  const std::string value = "100% " + std::string(9000, 'x');
  my_string_set(&game_->event, value.c_str());
  testing::internal::CaptureStdout();
  GameShow(game_.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Text());
}

}  // namespace
