/*
 * Drives the PGN reader with small texts and whole game files, and checks the results, move lists,
 * tags, comments and printed messages it gives. A test writes its text to a file in a temporary
 * directory, opens it on the fixture's iterator, and then pulls out one game per call, either
 * through PGNIterNext or straight from the tokenizer with Scan. The calls share one game record
 * and one file position, so a test must check a game before it reads the next. The later tests
 * also save games with the writer and read them back, so that reader and writer are held to the
 * same text.
 */
#include "record/pgn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "record/game.h"
#include "record/lexpgn.h"
#include "base/log.h"
#include "base/util.h"
#include "record/protocol.h"

namespace {

// Binary mode keeps carriage returns and odd bytes as they are in the file. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadFile(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binary mode lets a test put exact line ends and bytes before the reader. The file is truncated
// first, so a second call with the same name replaces the text.
void WriteFile(const std::string &name, const std::string &text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// What one call of the reader gave: its result and everything it printed.
struct read_t {
  int result;
  std::string out;
};

class PgnTest : public ::testing::Test {
 protected:
  // The board tables come first because the tests below set up and play positions. mkdtemp writes
  // the final name over the X characters, so the template has to be a writable array and not a
  // string literal.
  void SetUp() override {
    BoardTestTables();
    char tmpl[] = "/tmp/qel-pgn-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Sending the default log into the test's own directory lets Log() read back what was
    // reported, and keeps one test's messages out of another's.
    LogSetFile(&LogDefault, (dir_ + "/log.txt").c_str());
    LogSetState(&LogDefault, 1);
    game_ = std::make_unique<game_t>();
    GameInit(game_.get());
    PGNIterInit(&iter_);
  }
  // The iterator and the log are put back before their directory is removed. A record holds text
  // even when no game was read, for example the default event name, so the four strings are
  // cleared by hand after GameNew and before the record itself goes.
  void TearDown() override {
    PGNIterClose(&iter_);
    LogInit(&LogDefault);
    GameNew(game_.get());
    for (char **text : {&game_->InitialFen, &game_->event, &game_->site, &game_->round}) my_string_clear(text);
    std::filesystem::remove_all(dir_);
  }

  // May be called again within one test: the same file is overwritten and the iterator starts over
  // on it. A failed ASSERT in here only leaves this helper, and the calling test runs on.
  void Open(const std::string &text) {
    const std::string file = dir_ + "/in.pgn";
    WriteFile(file, text);
    ASSERT_EQ(PGNIterStart(&iter_, file.c_str()), 1);
  }
  // One call of the reader as PGNIterNext makes it, with its tokenizer result.
  read_t Scan() {
    // The record is renewed first, because the tokenizer fills in whatever it is handed and
    // comments or moves of the game before must not show through.
    GameNew(game_.get());
    testing::internal::CaptureStdout();
    const int result = PGNScanGame(iter_.scanner, game_.get());
    return {result, testing::internal::GetCapturedStdout()};
  }
  // The game's moves in SAN.
  std::vector<std::string> Moves() const {
    std::vector<std::string> sans;
    board_t board;
    // Position -1 is the start of the game, and -2, used further down, is the position after its
    // last move.
    BoardFromGame(&board, game_.get(), -1);
    for (int i = 0; i < GameLength(game_.get()); i++) {
      char san[SAN_SIZE];
      // SAN depends on the position the move is played from, so the text is made before the move
      // is carried out on the board.
      MoveToSAN(&board, game_->boards[i].move, san);
      sans.push_back(san);
      MoveMake(&board, game_->boards[i].move);
    }
    return sans;
  }
  std::string Log() const { return ReadFile(dir_ + "/log.txt"); }

  std::string dir_;
  std::unique_ptr<game_t> game_;
  // Scan and PGNIterNext both read from this iterator's scanner, so a test can mix them and each
  // goes on where the other stopped.
  pgn_iter_t iter_;
};

using sans_t = std::vector<std::string>;

// The iterator tells a game that bad text stopped from one that is complete, and from
// one the file cut short (whose moves are all good); the text left after a broken game
// has no tags of its own.
TEST_F(PgnTest, IteratorTellsBrokenGamesFromGoodOnes) {
  Open("[Event \"A\"]\n\n1. e4 e5 1-0\n\n"
       "[Event \"B\"]\n\n1. e4 e5 2. Ke3 Nf6 3. d4 *\n\n"
       "[Event \"C\"]\n\n1. d4 {note} (1. c4) d5 2. c4 &\n\n"
       "[Event \"D\"]\n\n1. Nf3 Nf6\n");
  struct expect_t {
    const char *event;
    int status;
    bool tags;
    // Half moves in the record. Game C counts d4, d5 and c4, which makes 3; the variation (1. c4)
    // is text and adds none.
    int plies;
  };
  const expect_t expected[] = {
      {"A", PGN_GAME_OK, true, 2},
      {"B", PGN_GAME_BROKEN, true, 2},                        // stops at Ke3
      {"Computer Chess Game", PGN_GAME_BROKEN, false, 0},     // Nf6 from the start position: illegal
      {"Computer Chess Game", PGN_GAME_OK, false, 1},         // "3. d4 *" left over
      {"C", PGN_GAME_BROKEN, true, 3},                        // a character no PGN has
      {"D", PGN_GAME_UNFINISHED, true, 2},                    // the file ends without a result
  };
  for (const expect_t &e : expected) {
    pgn_game_info_t info{-1, false, false, {}, {}};
    // Broken games make the reader print messages. They are captured and dropped here, since this
    // test looks only at the status.
    testing::internal::CaptureStdout();
    ASSERT_EQ(PGNIterNext(&iter_, game_.get(), &info), 1) << e.event;
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(game_->event, e.event);
    EXPECT_EQ(info.status, e.status) << e.event;
    EXPECT_EQ(info.tags, e.tags) << e.event;
    EXPECT_EQ(GameLength(game_.get()), e.plies) << e.event;
  }
  // The end of the file is told by the return value 0 alone; the status then reads as OK, so a
  // caller must not take the status for a sign that a game was read.
  pgn_game_info_t info{-1, true, false, {}, {}};
  EXPECT_EQ(PGNIterNext(&iter_, game_.get(), &info), 0);
  EXPECT_EQ(info.status, PGN_GAME_OK);
}

// A game whose tags carry no decisive Result keeps the result its move text ends
// with, and writes it back as tag and token; a decisive tag wins over the token.
TEST_F(PgnTest, ResultTokenIsTheResultWithoutADecisiveTag) {
  struct {
    const char *tag;
    const char *token;
    game_result_t result;
    const char *written;
  } cases[] = {
      {"", "1-0", GAME_WHITE_WINS, "1-0"},
      {"", "0-1", GAME_BLACK_WINS, "0-1"},
      {"", "1/2-1/2", GAME_DRAW, "1/2-1/2"},
      {"", "*", GAME_UNFINISHED, "*"},
      {"[Result \"*\"]\n", "1/2-1/2", GAME_DRAW, "1/2-1/2"},
      {"[Result \"1-0\"]\n", "0-1", GAME_WHITE_WINS, "1-0"},
  };
  // Each round opens a new one-game file on the same iterator. In the last case the tag 1-0 beats
  // the token 0-1, and both places in the written game must then say 1-0.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.tag) + c.token);
    Open(std::string("[Event \"E\"]\n") + c.tag + "\n1. e4 e5 " + c.token + "\n\n");
    ASSERT_EQ(PGNIterNext(&iter_, game_.get()), 1);
    EXPECT_EQ(game_->result, c.result);
    // GameToString hands over memory that the caller must free, so the text is copied into a
    // string before the checks use it.
    char *text = GameToString(game_.get());
    const std::string pgn = text;
    free(text);
    EXPECT_NE(pgn.find(std::string("[Result \"") + c.written + "\"]\n"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find(std::string("1. e4 e5 ") + c.written + "\n\n"), std::string::npos) << pgn;
  }
}

TEST_F(PgnTest, TwoGamesThenNothing) {
  Open("[Event \"One\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 1-0\n\n"
       "[Event \"Two\"]\n\n1. d4 d5 1-0\n\n");
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 1);
  EXPECT_STREQ(game_->event, "One");
  EXPECT_EQ(game_->result, GAME_WHITE_WINS);
  EXPECT_EQ(Moves(), (sans_t{"e4", "e5", "Qh5"}));
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 1);
  EXPECT_STREQ(game_->event, "Two");
  // Without a Result tag the result token is the result.
  EXPECT_EQ(game_->result, GAME_WHITE_WINS);
  EXPECT_EQ(Moves(), (sans_t{"d4", "d5"}));
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 0);
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 0);
  // Reading past the last game leaves a new, empty record.
  EXPECT_EQ(GameLength(game_.get()), 0);
  EXPECT_EQ(Log().find("Game has errors."), std::string::npos);
  // TearDown closes the iterator again, so closing has to work on one that is already closed.
  PGNIterClose(&iter_);
  EXPECT_EQ(iter_.fp, nullptr);
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 0);
}

TEST_F(PgnTest, MissingFileOpensNothing) {
  EXPECT_EQ(PGNIterStart(&iter_, (dir_ + "/none.pgn").c_str()), 0);
  EXPECT_EQ(iter_.fp, nullptr);
  // When no file is open the call returns 0 without touching the record. That differs from reading
  // past the last game of an open file, which empties it.
  my_string_set(&game_->event, "kept");
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 0);
  EXPECT_STREQ(game_->event, "kept");
}

TEST_F(PgnTest, NextGameTagsEndAGameWithoutResult) {
  // The tag line that ends game A is not used up by it: the next call still reads it, which is why
  // the second game has the event B.
  Open("[Event \"A\"]\n1. e4 e5\n[Event \"B\"]\n1. d4 *\n[Event \"C\"]\n1. c4");
  read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME);
  EXPECT_EQ(Moves(), (sans_t{"e4", "e5"}));
  r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->event, "B");
  // The last game has no result token: it is returned, with errors logged.
  EXPECT_EQ(PGNIterNext(&iter_, game_.get()), 1);
  EXPECT_STREQ(game_->event, "C");
  EXPECT_EQ(Moves(), (sans_t{"c4"}));
  EXPECT_NE(Log().find("Game has errors.\n"), std::string::npos);
  EXPECT_EQ(Scan().result, PGN_SCAN_END);
}

TEST_F(PgnTest, CommentBeforeTheTagsIsAGameOfItsOwn) {
  Open("{Annotated by me}\n[Event \"Real\"]\n1. e4 *\n");
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->initial_comments, "{Annotated by me}");
  EXPECT_EQ(GameLength(game_.get()), 0);
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->event, "Real");
  // The comment belongs to the first record only. The second starts with none, so a null pointer
  // and not an empty string means no comment.
  EXPECT_EQ(game_->initial_comments, nullptr);
}

TEST_F(PgnTest, KnownTagsInAnyCaseAndOtherTagsAsLines) {
  // Three games in one text, split by the result tokens. Whites differs from a known tag by one
  // letter and must not be taken for White.
  Open("[whiteelo \"2450\"]\n[BLACKELO \"2300 (est.)\"]\n[Result \"1-0\"]\n[Event \"\"]\n"
       "[Annotator \"Some One\"]\n[Whites \"x\"]\n[WhiteTitle \"GM\"]\n[blacktitle \"IM\"]\n"
       "[Date \"1901.??.??\"]\n[Round \"3\"]\n[Site \"Havana\"]\n[White \"A\"]\n[Black \"B\"]\n"
       "\n*\n"
       "[Result \"*\"]\n[Result \"1-0 \"]\n*\n"
       "[Event Club]\n[Round \"5\"]\n1. e4 *\n");
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_EQ(game_->white_rating, 2450);
  // The number is read from the front of the value and the text after it is ignored, so "2300
  // (est.)" gives 2300.
  EXPECT_EQ(game_->black_rating, 2300);
  EXPECT_EQ(game_->result, GAME_WHITE_WINS);
  // An empty value keeps the default.
  EXPECT_STREQ(game_->event, "Computer Chess Game");
  // Unknown tags are kept as whole lines in file order. The titles are missing here because they
  // are known tags, in whatever case they are written.
  EXPECT_STREQ(game_->othertags, "[Annotator \"Some One\"]\n[Whites \"x\"]\n");
  EXPECT_STREQ(game_->white_title, "GM");
  EXPECT_STREQ(game_->black_title, "IM");
  EXPECT_STREQ(game_->date, "1901.??.??");
  EXPECT_STREQ(game_->round, "3");
  EXPECT_STREQ(game_->site, "Havana");
  EXPECT_STREQ(game_->white_name, "A");
  EXPECT_STREQ(game_->black_name, "B");
  // Only the exact result texts count.
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  // "1-0 " with a space at its end is not the text 1-0, so it leaves the result unfinished.
  EXPECT_EQ(game_->result, GAME_UNFINISHED);
  // An unquoted value runs to the end of its line.
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->event, "Club]");
  EXPECT_EQ(Moves(), (sans_t{"e4"}));
}

TEST_F(PgnTest, TagValueEscapesAndOddTagLines) {
  // An empty tag, a blank one, and a value whose line ends before its closing quote.
  Open("[Annotator \"He said \\\"hi\\\"\"]\n[]\n[ ]\n[Site \"S\n\"]\n*\n");
  const read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out;
  // The backslash stays, so the line is written back as it was read.
  EXPECT_STREQ(game_->othertags, "[Annotator \"He said \\\"hi\\\"\"]\n");
  // The value stops at the line end. The quote and bracket left on the next line are passed over
  // without an error.
  EXPECT_STREQ(game_->site, "S");
}

TEST_F(PgnTest, MoveNumbersDotsAndSuffixes) {
  // A real game written with uneven spacing, a repeated number before Black's move, a glyph, and
  // one- and two-character suffixes. Nothing may be printed for any of them.
  Open("1. e4 e5 2. Nf3 2... Nc6 3.Bb5!? a6!! 4. Ba4 $1 Nf6 5. O-O Be7?! 6. Re1 b5 7. Bb3 d6 "
       "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 "
       "16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6 "
       "23. Ne5 Rae8 24. Bxf7+ Rxf7 25. Nxf7 Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5 hxg5 29. b3 Ke6 "
       "30. a3 Kd6 31. axb4 cxb4 32. Ra5 Nd5 33. f3 Bc8 34. Kf2 Bf5 35. Ra7 g6 36. Ra6+ Kc5 37. Ke1 Nf4 "
       "38. g3 Nxh3 39. Kd2 Kb5 40. Rd6 Kc5 41. Ra6 Nf2 42. g4 Bd3 43. Re6 1/2-1/2\n");
  const read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out;
  EXPECT_EQ(r.out, "");
  // 42 full moves and White's 43rd make 83 half moves.
  EXPECT_EQ(GameLength(game_.get()), 2 * 42 + 1);
  // The glyph after White's fourth move goes with Black's reply.
  EXPECT_STREQ(game_->boards[7].comments, "$1");
}

TEST_F(PgnTest, ErrorsAreReportedAndReadingResumesAfterThem) {
  // In each case the call ends at the error and the moves read up to there stay in the record. In
  // the first, e5 after the @ is not part of it.
  struct case_t {
    const char *text;
    const char *message;
    sans_t moves;  // what the game holds when the call ends
  } cases[] = {
      {"1. e4 @ e5 *", "Illegal character @ in input stream.\n", {"e4"}},
      {"1. e4 . e5 *", "Illegal character . in input stream.\n", {"e4"}},
      {"1. e4 e6 2. e5 d5 3. exd6+!?! *", "Error: move too long: exd6+!?!\n", {"e4", "e6", "e5", "d5"}},
      {"1. e4 e5 2. Ke3 *", "Illegal move: Ke3\n", {"e4", "e5"}},
      {"[Event\"x\"]\n*", "Bad character as tag separator: \"\n", {}},
      {"[\"x\"]\n*", "Bad character as tag name: \"\n", {}},
      {"[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 and a great deal more text that no FEN "
       "holds at all, not even the longest one that the board could ever write out\"]\n*",
       "Error: FEN too long: ", {}},
  };
  for (const case_t &c : cases) {
    Open(c.text);
    const read_t r = Scan();
    EXPECT_EQ(r.result, PGN_SCAN_ERROR) << c.text;
    // Only the start of the output is compared, so the FEN case need not spell out what follows
    // the colon.
    EXPECT_EQ(r.out.substr(0, strlen(c.message)), c.message) << c.text;
    EXPECT_EQ(Moves(), c.moves) << c.text;
  }
  // After an illegal character the next call goes on right after it.
  Open("1. e4 @ 1. d4 *\n");
  EXPECT_EQ(Scan().result, PGN_SCAN_ERROR);
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_EQ(Moves(), (sans_t{"d4"}));
}

TEST_F(PgnTest, OverlongTagNameHasNoLineEnd) {
  // 78 characters is the longest name accepted here and 79 is refused. The shorter tag comes first
  // in the text, so it is already stored when the error ends the call.
  const std::string name(79, 'a');
  Open("[" + std::string(78, 'b') + " \"ok\"]\n[" + name + " \"x\"]\n*\n");
  const read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_ERROR);
  EXPECT_EQ(r.out, "Error, tagname too long: " + name);
  EXPECT_STREQ(game_->othertags, ("[" + std::string(78, 'b') + " \"ok\"]\n").c_str());
}

TEST_F(PgnTest, PromotionsAndLongTokens) {
  Open("[FEN \"8/4P3/8/8/8/8/k7/4K3 w - - 0 1\"]\n1. e8=Q+ *\n"
       "[FEN \"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1\"]\n1. exd8=Q+! *\n");
  read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out;
  // A queen on e8 does not attack the king on a2, so the + in the text is wrong. The reader
  // accepts it all the same, and the SAN is made afresh from the move without it.
  EXPECT_EQ(Moves(), (sans_t{"e8=Q"}));
  r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_ERROR);
  // The move can be played, but with its suffix it is eight characters long, as is exd6+!?! above,
  // and that is refused before the move is looked up on the board.
  EXPECT_EQ(r.out, "Error: move too long: exd8=Q+!\n");
}

TEST_F(PgnTest, CommentsAndVariationsAreKeptAsText) {
  // Carriage returns are dropped from stored comments while line feeds stay. A result inside
  // braces or after a semicolon does not end the game, and moves inside nested brackets are not
  // played.
  Open("[Event \"E\"]\r\n\r\n{Opening\r\nremark} 1. e4 {best by test} (1. d4 d5 (1... Nf6) 2. c4) "
       "1... e5 ; a line comment with 1-0\r\n2. Nf3 {1-0 is no result here} *\r\n");
  const read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out;
  EXPECT_EQ(Moves(), (sans_t{"e4", "e5", "Nf3"}));
  EXPECT_STREQ(game_->initial_comments, "{Opening\nremark}");
  // Comment text after a move belongs to the entry the next move fills.
  EXPECT_STREQ(game_->boards[1].comments, "{best by test}(1. d4 d5 (1... Nf6) 2. c4)");
  EXPECT_STREQ(game_->boards[2].comments, "; a line comment with 1-0\n");
  // The game has three moves, in entries 0 to 2. Text after the last move goes into entry 3, which
  // holds no move, so code that walks comments must go one entry past the moves.
  EXPECT_STREQ(game_->boards[3].comments, "{1-0 is no result here}");
}

TEST_F(PgnTest, UnclosedVariationStopsAtTheNextGame) {
  // The open bracket would otherwise swallow the rest of the file. The tag line closes it, and
  // game A still counts as read without an error.
  Open("[Event \"A\"]\n1. e4 (1. d4 d5\n[White \"Next\"]\n1. c4 *\n");
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_EQ(Moves(), (sans_t{"e4"}));
  EXPECT_EQ(Scan().result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->white_name, "Next");
  EXPECT_EQ(Moves(), (sans_t{"c4"}));
}

TEST_F(PgnTest, FenTagSetsTheStartAndUnplayableOnesAreRefused) {
  Open("[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 30\"]\n30... Kd7 31. e4 *\n"
       "[FEN \"4k3/8/8/8/8/8/8/4KK2 w - - 0 1\"]\n1. e4 *\n");
  read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out;
  // Half moves played before the start: 29 full moves make 58, and White's 30th makes 59, since
  // Black is to move.
  EXPECT_EQ(game_->InitialGameCnt, 59);
  EXPECT_EQ(Moves(), (sans_t{"Kd7", "e4"}));
  // Two white kings make the second position unplayable. The refusal is printed, but it does not
  // turn the result into an error.
  r = Scan();
  EXPECT_EQ(r.out.substr(0, 18), "Illegal position: ");
  // The standard start stays, and the moves are read from it.
  EXPECT_EQ(r.result, PGN_SCAN_GAME);
  EXPECT_STREQ(game_->InitialFen, GAME_START_FEN);
  EXPECT_EQ(Moves(), (sans_t{"e4"}));
}

TEST_F(PgnTest, GameLongerThanTheRecordEndsCleanly) {
  // The four knight moves bring back the starting position, so the cycle stays legal at any
  // length. The comment after each move belongs to the entry after it, so the end of the table is
  // tried for comments as well as for moves.
  std::string text = "[Event \"Long\"]\n";
  const char *cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < GAME_MAX_PLY + 10; i++) {
    if (i % 2 == 0) text += std::to_string(i / 2 + 1) + ". ";
    text += cycle[i % 4];
    text += " {c} ";
  }
  text += "*\n[Event \"After\"]\n1. e4 *\n";
  Open(text);
  read_t r = Scan();
  EXPECT_EQ(r.result, PGN_SCAN_ERROR);
  // The moves that fit are kept when the record is full; only the one beyond them ends the call.
  EXPECT_EQ(GameLength(game_.get()), GAME_MAX_PLY);
  EXPECT_NE(r.out.find("1200"), std::string::npos) << r.out;
  // Reading goes on; the rest of the long game reads as a game of its own.
  while ((r = Scan()).result != PGN_SCAN_END && !(game_->event && strcmp(game_->event, "After") == 0)) {
  }
  EXPECT_STREQ(game_->event, "After");
}

// Comments for one entry are joined together as they are read. If the record were not emptied
// between games, the text in entry 1 would grow with each of the 50.
TEST_F(PgnTest, CommentsDoNotPileUpOverManyGames) {
  std::string text;
  for (int i = 0; i < 50; i++) text += "1. e4 {a comment} e5 {another} *\n";
  Open(text);
  for (int i = 0; i < 50; i++) ASSERT_EQ(PGNIterNext(&iter_, game_.get()), 1);
  EXPECT_STREQ(game_->boards[1].comments, "{a comment}");
  EXPECT_STREQ(game_->boards[2].comments, "{another}");
}

// Covers every byte value, zero included, then a damaged tag, an open comment and an open
// variation. The results on the way are not checked.
TEST_F(PgnTest, StrayBytesNeverCrash) {
  std::string text = "[Event \"x\"]\n1. e4 ";
  for (int c = 0; c < 256; c++) text += static_cast<char>(c);
  text += "\n[Ev\xff\"\n{\x80\n(\x01";
  Open(text);
  // The limit makes a reader that never reaches the end fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 200 && Scan().result != PGN_SCAN_END; i++) {
  }
  EXPECT_EQ(Scan().result, PGN_SCAN_END);
}

// The moves of a PGN text by a plain reading of its move text: words that are
// no move number, result or annotation.
std::vector<sans_t> MovesOfFile(const std::string &text) {
  // The text must begin with a tag line, because words are added to the last game in the list.
  // Comments, variations and glyphs are not understood and would be taken for moves, so only plain
  // files suit it.
  std::vector<sans_t> games;
  std::istringstream in(text);
  std::string line;
  bool in_moves = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[", 0) == 0) {
      // Only the first tag line after move text opens a new game. The tag lines that follow it
      // find in_moves false and add nothing.
      if (in_moves || games.empty()) games.emplace_back();
      in_moves = false;
      continue;
    }
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      in_moves = true;
      // Takes off a number that is joined to its move, so "3.Bb5" gives "Bb5", while a number
      // standing alone, such as "3.", becomes empty and is skipped.
      w = std::regex_replace(w, std::regex("^[0-9]+\\.+"), "");
      if (w.empty() || w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*") continue;
      games.back().push_back(w);
    }
  }
  return games;
}

// Removes check, mate and quality marks but leaves a promotion whole: "e8=Q+" becomes "e8=Q".
std::string Strip(const std::string &san) { return std::regex_replace(san, std::regex("[+#!?]"), ""); }

class PgnDataTest : public PgnTest, public ::testing::WithParamInterface<const char *> {};

// Works in two passes. The first compares each game with the plain reading of the file and saves
// it to a copy; the second reads the copy beside the original and compares moves, final positions
// and tags.
TEST_P(PgnDataTest, EveryGameLoadsAndReadsBackAfterWriting) {
  const std::string file = std::string(QEL_TEST_DATA) + "/pgn/" + GetParam();
  const std::string text = ReadFile(file);
  const std::vector<sans_t> expected = MovesOfFile(text);
  ASSERT_GT(expected.size(), 0u);
  ASSERT_EQ(PGNIterStart(&iter_, file.c_str()), 1);

  const std::string copy = dir_ + "/copy.pgn";
  std::vector<sans_t> read;
  std::vector<HashType> final_keys;
  for (size_t g = 0;; g++) {
    const read_t r = Scan();
    if (r.result == PGN_SCAN_END) break;
    ASSERT_EQ(r.result, PGN_SCAN_GAME) << "game " << g << ": " << r.out;
    ASSERT_EQ(r.out, "");
    // Guards the lookups in expected below, in case the reader finds more games than the plain
    // reading did.
    ASSERT_LT(g, expected.size());
    const sans_t moves = Moves();
    ASSERT_EQ(moves.size(), expected[g].size()) << "game " << g;
    // The recorded moves are the file's moves. Compared as moves, not as text: the writer
    // disambiguates against pseudo-legal rivals, so a pinned rival adds a letter ("Nge2").
    board_t step;
    // Both texts are looked up on the same board before it moves on, so they are judged from the
    // same position. The games must start from the standard position for this to hold.
    BoardFromFen(&step, GAME_START_FEN, 0);
    for (size_t i = 0; i < moves.size(); i++) {
      int recorded = 0, original = 0;
      ASSERT_NE(MoveFromString(&step, &recorded, Strip(moves[i]).c_str()), 0) << g << " ply " << i;
      ASSERT_NE(MoveFromString(&step, &original, Strip(expected[g][i]).c_str()), 0) << g << " ply " << i;
      ASSERT_EQ(recorded & MOVEMASK, original & MOVEMASK) << g << " ply " << i << " " << moves[i];
      MoveMake(&step, recorded);
    }
    // The final position is the one the written moves lead to.
    board_t replay, final_board;
    BoardFromGame(&final_board, game_.get(), -2);
    BoardFromFen(&replay, GAME_START_FEN, 0);
    for (const std::string &san : expected[g]) {
      int move = 0;
      ASSERT_NE(MoveFromString(&replay, &move, san.c_str()), 0) << san;
      MoveMake(&replay, move);
    }
    ASSERT_EQ(final_board.HashKey, replay.HashKey);
    // BoardIsEqual gives 0 when the boards match, so it must not be used as a plain yes or no.
    ASSERT_EQ(BoardIsEqual(&final_board, &replay), 0);
    read.push_back(moves);
    final_keys.push_back(final_board.HashKey);
    // Each call adds its game to the end of the file, so the copy holds them in the order they
    // were read.
    GameSave(game_.get(), copy.c_str());
  }
  EXPECT_EQ(read.size(), expected.size());

  // The written file reads back to the same games.
  ASSERT_EQ(PGNIterStart(&iter_, copy.c_str()), 1);
  const std::string source = file;
  // A second iterator with a record of its own walks the source file in step with the copy, one
  // game each per round.
  pgn_iter_t original;
  PGNIterInit(&original);
  ASSERT_EQ(PGNIterStart(&original, source.c_str()), 1);
  auto first = std::make_unique<game_t>();
  GameInit(first.get());
  for (size_t g = 0; g < read.size(); g++) {
    ASSERT_EQ(PGNIterNext(&original, first.get()), 1);
    const read_t r = Scan();
    ASSERT_EQ(r.result, PGN_SCAN_GAME) << r.out;
    EXPECT_EQ(Moves(), read[g]) << "game " << g;
    board_t board;
    BoardFromGame(&board, game_.get(), -2);
    EXPECT_EQ(board.HashKey, final_keys[g]);
    // The text fields are compared through member pointers. EXPECT_STREQ counts two null pointers
    // as equal, so a field that neither game has passes.
    for (auto field : {&game_t::event, &game_t::site, &game_t::date, &game_t::round, &game_t::white_name,
                       &game_t::black_name, &game_t::white_title, &game_t::black_title, &game_t::othertags})
      EXPECT_STREQ(game_.get()->*field, first.get()->*field) << "game " << g;
    EXPECT_EQ(game_->result, first->result);
    EXPECT_EQ(game_->white_rating, first->white_rating);
    EXPECT_EQ(game_->black_rating, first->black_rating);
  }
  EXPECT_EQ(Scan().result, PGN_SCAN_END);
  PGNIterClose(&original);
  // The same cleaning as in TearDown, needed here because the fixture knows only its own record.
  GameNew(first.get());
  for (char **t : {&first->InitialFen, &first->event, &first->site, &first->round}) my_string_clear(t);
}

// Test names may hold only letters, digits and underscores, so the dot is removed:
// "Capablanca.pgn" becomes "Capablancapgn".
INSTANTIATE_TEST_SUITE_P(Files, PgnDataTest,
                         ::testing::Values("Capablanca.pgn", "London1851.pgn", "WorldChamp1886.pgn",
                                           "tatamast22.pgn"),
                         [](const auto &info) { return std::regex_replace(info.param, std::regex("[^A-Za-z0-9]"), ""); });

TEST_F(PgnTest, SetUpGamesAndCommentsReadBackAfterWriting) {
  Open("[Event \"Set\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 30\"]\n\n"
       "{Study} 30... Kd7 31. e4 Kc6 1-0\n");
  ASSERT_EQ(Scan().result, PGN_SCAN_GAME);
  // Puts a comment inside the result text, to see that it survives writing and reading.
  my_string_set(&game_->result_str, "1-0 {White wins}");
  const std::string copy = dir_ + "/copy.pgn";
  GameSave(game_.get(), copy.c_str());
  // Saving the same record twice shows that a save leaves it unchanged, and gives a file with two
  // equal games.
  GameSave(game_.get(), copy.c_str());
  const std::string written = ReadFile(copy);
  // One SetUp tag per game: the one read with it.
  size_t setups = 0;
  for (size_t at = written.find("[SetUp"); at != std::string::npos; at = written.find("[SetUp", at + 1)) setups++;
  EXPECT_EQ(setups, 2u) << written;
  ASSERT_EQ(PGNIterStart(&iter_, copy.c_str()), 1);
  for (int g = 0; g < 2; g++) {
    const read_t r = Scan();
    EXPECT_EQ(r.result, PGN_SCAN_GAME) << r.out << written;
    EXPECT_EQ(game_->InitialGameCnt, 59);
    EXPECT_EQ(Moves(), (sans_t{"Kd7", "e4", "Kc6"}));
    EXPECT_STREQ(game_->initial_comments, "{Study}");
    // The comment from the result text comes back in the entry after the third and last move. It
    // does not become a game of its own, so exactly two games are read.
    EXPECT_STREQ(game_->boards[3].comments, "{White wins}");
  }
  EXPECT_EQ(Scan().result, PGN_SCAN_END);
}

}  // namespace
