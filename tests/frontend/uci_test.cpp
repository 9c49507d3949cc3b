// The UCI command parser, its option lines and the commands that need no search.
#include "frontend/uci.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "../app/startup_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"
#include "frontend/session.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/option.h"
#include "base/util.h"
#include "record/protocol.h"

namespace {

// The text expected after "position startpos". Fen() is compared with it as a string, so all six
// fields must match, the two counters included.
const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Each test owns one parser record, uci_, that lives through all its lines. Run() takes a line the
// whole way: UciFromString fills the record, then UciCmd acts on it. Tests of parsing alone call
// UciFromString and read the fields, which keeps a "go" line from starting a search. The option
// registry, TTable and Protocol are globals beside the record, so a test that changes them affects
// what later lines do.
class UciTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // UciInit comes after the base set-up because the board it prepares follows the UCI_Chess960
    // option, as the Chess960 test shows.
    UciInit(&uci_);
  }
  void TearDown() override {
    // The parser leaves name and value behind in the record as strings, so they are cleared here,
    // after the test body has finished reading them.
    my_string_clear(&uci_.name);
    my_string_clear(&uci_.value);
    // The option list test sets tune to 1 and leaves it so; resetting it here works even when an
    // ASSERT ends a test early.
    Protocol.tune = 0;
    ShellTest::TearDown();
  }
  // Parses and executes a line, returning what it printed.
  std::string Run(const std::string &line) {
    // Capturing starts before the parse, not just before UciCmd, because the parser prints as
    // well: a "go" value that is no number is reported from UciFromString.
    testing::internal::CaptureStdout();
    UciFromString(&uci_, line.c_str());
    UciCmd(Session, &uci_);
    return testing::internal::GetCapturedStdout();
  }
  // Reads the record's board, not the game in Protocol, so it shows what "position" lines have
  // done to uci_.
  std::string Fen() const {
    char fen[FEN_SIZE];
    BoardToFen(&uci_.board, fen);
    return fen;
  }
  // The move of a coordinate text in the record's position.
  int Move(const char *text) const {
    int move = 0;
    // The returned value is the move itself, which the tests compare with movelist entries; the
    // out parameter is not looked at. The text is read against uci_.board, so call this while the
    // board still holds the position the move belongs to.
    return MoveFromString(&uci_.board, &move, text);
  }

  uci_t uci_;
};

// Blanks, tabs and a trailing carriage return around words do not count. The near misses guard
// against prefix matching, which would take "ucix" for "uci" and "gox" for "go".
TEST_F(UciTest, FirstWordPicksTheKindWholeWordAndCaseSensitive) {
  struct {
    const char *line;
    int type;
  } cases[] = {
      {"uci", UCI_UCI},          {"isready", UCI_ISREADY},     {"ucinewgame", UCI_NEWGAME},
      {"stop", UCI_STOP},        {"quit", UCI_QUIT},           {"position", UCI_POSITION},
      {"go", UCI_GO},            {"setoption", UCI_SETOPTION}, {"  isready  \r", UCI_ISREADY},
      {"\tgo\tdepth\t1", UCI_GO}, {"", UCI_NOTYPE},            {"   ", UCI_NOTYPE},
      {"ponderhit", UCI_NOTYPE}, {"debug on", UCI_NOTYPE},     {"register later", UCI_NOTYPE},
      {"ISREADY", UCI_NOTYPE},   {"isreadyx", UCI_NOTYPE},     {"ucix", UCI_NOTYPE},
      {"gox depth 3", UCI_NOTYPE},
  };
  for (const auto &c : cases) {
    // Overwritten before each line so that the kind left by the previous case cannot pass for the
    // parser's answer, above all for the lines that must give UCI_NOTYPE.
    uci_.type = -1;
    UciFromString(&uci_, c.line);
    EXPECT_EQ(uci_.type, c.type) << '"' << c.line << '"';
  }
}

// The cases cover both castlings, an underpromotion, an en passant capture and the counters. With
// "b - - 3 9 moves e8d7" the quiet king move takes the half-move clock from 3 to 4, and Black
// having moved takes the move number from 9 to 10. In the last case d4e3 must also remove the pawn
// on e4.
TEST_F(UciTest, PositionSetsUpStartOrFenAndPlaysTheMoves) {
  struct {
    const char *line;
    const char *fen;
  } cases[] = {
      {"position startpos", START_FEN},
      {"position startpos moves e2e4 e7e5 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"},
      // The FEN's fields may be separated by any run of blanks.
      {"position   fen  4k3/8/8/8/8/8/4P3/4K3   b - - 3 9  moves e8d7", "8/3k4/8/8/8/8/4P3/4K3 w - - 4 10"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 2"},
      {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"position fen 4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1 moves e2e4 d4e3",
       "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
  };
  for (const auto &c : cases) {
    // Each case starts from a new record, so a line that failed to set up anything could not show
    // the position of the case before it.
    UciInit(&uci_);
    EXPECT_EQ(Run(c.line), "") << c.line;
    EXPECT_EQ(uci_.type, UCI_POSITION);
    EXPECT_EQ(Fen(), c.fen) << c.line;
    // The FEN holds only part of what a board stores, so the board must also pass its own check
    // after the moves were played on it.
    EXPECT_EQ(BoardValidate(&uci_.board), 0) << c.line;
  }
}

// In each case the first move is e2e4 and the second is bad, hence the fixed "move 2 of the list".
// Where a third word follows, it is legal for Black after e2e4, so a parser that skipped the bad
// word and carried on would change the FEN. "e7e6x" starts with a legal move, which checks that
// the whole word is read.
TEST_F(UciTest, IllegalMoveEndsTheListWhereItStandsAndIsNamed) {
  // The en passant field is "-" although the pawn made a double step; no black pawn stands beside
  // e4 to take it.
  const char *after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  struct {
    const char *line, *move;
  } cases[] = {
      {"position startpos moves e2e4 e2e4 e7e5", "e2e4"},    // no pawn left on e2
      {"position startpos moves e2e4 e7e6x d7d5", "e7e6x"},  // not a move word
      {"position startpos moves e2e4 e8e7 d7d5", "e8e7"},    // the king cannot go there
      {"position startpos moves e2e4 Nf6 d7d5", "Nf6"},      // SAN is not UCI's move text
      {"position startpos moves e2e4 0000 d7d5", "0000"},    // no null moves in a position
  };
  for (const auto &c : cases) {
    UciInit(&uci_);
    EXPECT_EQ(Run(c.line), std::string("info string Illegal move ") + c.move +
                               " (move 2 of the list); position after the moves before it\n")
        << c.line;
    EXPECT_EQ(Fen(), after_e4) << c.line;
  }
}

// The position kept here, after d2d4 d7d5, has White to move and e2e4 legal. A rejected FEN
// followed by "moves e2e4" therefore also checks that the moves are dropped with the FEN and not
// played on the old position.
TEST_F(UciTest, RejectedSetUpKeepsThePreviousPositionAndSaysWhy) {
  Run("position startpos moves d2d4 d7d5");
  const std::string before = Fen();
  struct {
    const char *line, *why;
  } cases[] = {
      {"position fen", "piece placement"},                   // no FEN at all
      {"position fen moves e2e4", "piece placement"},        // nothing before "moves"
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w - - 0 1 moves e2e4", "piece placement"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "white must have exactly one king"},
      {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "white must have exactly one king"},
      {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
      {"position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on the first or last rank"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1x", "full-move number"},
      // Bytes that are no text are echoed as "?": the reply stays one printable line.
      {"position fen \xff\xfe\x01 garbage", "side to move"},
  };
  for (const auto &c : cases) {
    const std::string out = Run(c.line);
    // Only the start of the reply and the reason in brackets are compared; the echoed FEN after
    // the colon is left to the two checks below.
    EXPECT_NE(out.find(std::string("info string Illegal FEN (") + c.why + "): "), std::string::npos)
        << c.line << "\n" << out;
    EXPECT_EQ(out.find_first_of("\xff\x01"), std::string::npos) << out;
    // Exactly one newline: a reply broken over two lines would reach a GUI as a second,
    // meaningless line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(Fen(), before) << c.line;
    EXPECT_EQ(BoardValidate(&uci_.board), 0) << c.line;
  }
  // Without a second word, and with a word that is neither kind of set-up,
  // the position stays; moves then continue from it.
  Run("position");
  EXPECT_EQ(Fen(), before);
  // With no set-up word the move is played on the kept position: the half-move clock goes from 0
  // to 1 and the move number stays 2.
  Run("position moves g1f3");
  EXPECT_EQ(Fen(), "rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq - 1 2");
}

// The board's FISCHERANDOM flag follows the option both in UciInit and in each "position" line
// tried here, for startpos as well as for a FEN.
TEST_F(UciTest, Chess960StartAndKingTakesRookCastling) {
  qelchess_set_option("UCI_Chess960", "true");
  UciInit(&uci_);
  EXPECT_TRUE(uci_.board.flag & FISCHERANDOM);
  Run("position startpos");
  EXPECT_TRUE(uci_.board.flag & FISCHERANDOM);
  // "GEge" names the castling rooks by file, capitals for White: the rooks stand on e and g with
  // the king on f between them. h1g3 and h8g6 are ordinary moves; f1g1 puts the king on its own
  // rook's square, which can only mean castling.
  Run("position fen bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1 moves h1g3 h8g6 f1g1");
  EXPECT_TRUE(uci_.board.flag & FISCHERANDOM);
  // King f1 took its own rook g1: king on g1, rook on f1.
  EXPECT_EQ(uci_.board.cboard[6], king);
  EXPECT_EQ(uci_.board.cboard[5], rook);
  // Three plies were played from a position with White to move, so Black, side 1, is next.
  EXPECT_EQ(uci_.board.side, 1);
  EXPECT_EQ(BoardValidate(&uci_.board), 0);
  qelchess_set_option("UCI_Chess960", "false");
  // UciInit is not called again here: the "position" line alone has to pick up the changed option
  // and drop the flag.
  Run("position startpos");
  EXPECT_FALSE(uci_.board.flag & FISCHERANDOM);
}

// The first line sets every field checked, so the second, which names only a depth, shows whether
// anything is left over.
TEST_F(UciTest, GoReadsEveryLimitAndStartsFromZero) {
  UciFromString(&uci_, "go wtime 300000 btime 299000 winc 2000 binc 1000 movestogo 40 depth 12 nodes 5000 "
                       "movetime 1500 ponder infinite");
  EXPECT_EQ(uci_.type, UCI_GO);
  EXPECT_EQ(uci_.wtime, 300000);
  EXPECT_EQ(uci_.btime, 299000);
  EXPECT_EQ(uci_.winc, 2000);
  EXPECT_EQ(uci_.binc, 1000);
  EXPECT_EQ(uci_.movestogo, 40);
  EXPECT_EQ(uci_.depth, 12);
  EXPECT_EQ(uci_.nodes, 5000);
  EXPECT_EQ(uci_.movetime, 1500);
  EXPECT_EQ(uci_.ponder, 1);
  EXPECT_EQ(uci_.infinite, 1);
  // A new "go" forgets what the last one said.
  UciFromString(&uci_, "go depth 3");
  EXPECT_EQ(uci_.depth, 3);
  // One sum stands for seven checks. The line sets none of these fields, so a leftover such as
  // btime 299000 would make it non-zero.
  EXPECT_EQ(uci_.wtime + uci_.btime + uci_.winc + uci_.binc + uci_.movestogo + uci_.nodes + uci_.movetime, 0);
  EXPECT_EQ(uci_.ponder + uci_.infinite, 0);
  EXPECT_EQ(uci_.movelist.gencnt, 0);
}

// perft is the request and perftdepth its number. They are separate because a depth of 0 is a
// valid request and could not be told from no request at all.
TEST_F(UciTest, GoReadsMateAndPerftAndForgetsThemNextTime) {
  UciFromString(&uci_, "go mate 3 movetime 900");
  EXPECT_EQ(uci_.mate, 3);
  EXPECT_EQ(uci_.movetime, 900);
  EXPECT_EQ(uci_.perft, 0);
  UciFromString(&uci_, "go perft 5");
  EXPECT_EQ(uci_.perft, 1);
  EXPECT_EQ(uci_.perftdepth, 5);
  EXPECT_EQ(uci_.mate, 0);
  // "perft" without a number still asks for a count (of depth 0); keywords end searchmoves.
  UciFromString(&uci_, "go searchmoves e2e4 mate 2 d2d4");
  EXPECT_EQ(uci_.mate, 2);
  // "mate" ends the move list and takes the 2, so d2d4 after it is an ignored word and only e2e4
  // is collected.
  EXPECT_EQ(uci_.movelist.gencnt, 1);
  UciFromString(&uci_, "go perft");
  EXPECT_EQ(uci_.perft, 1);
  EXPECT_EQ(uci_.perftdepth, 0);
  UciFromString(&uci_, "go depth 2");
  EXPECT_EQ(uci_.perft + uci_.perftdepth + uci_.mate, 0);
}

// White has 26 first moves here: 10 with the rook on a1, 9 with the one on h1, and 7 with the
// king, castling on both sides included. The 568 is the number of replies summed over those 26.
TEST_F(UciTest, GoPerftCountsEachMoveAndTheTotalWithoutABestMove) {
  Run("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  std::string out = Run("go perft 2");
  // Castling is written as the king's move; the total is the sum of the lines.
  EXPECT_NE(out.find("\ne1g1: "), std::string::npos) << out;
  // The blank lines around the total are part of the expected form.
  EXPECT_NE(out.find("\n\nNodes searched: 568\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("bestmove"), std::string::npos);
  // A depth this large is turned down with an info string, and no total is printed.
  out = Run("go perft 999");
  EXPECT_EQ(out.find("Nodes searched"), std::string::npos) << out;
  EXPECT_NE(out.find("info string"), std::string::npos) << out;
}

// Text that begins with digits counts as a number up to the first other character, so "12abc"
// gives 12 without a report, and a number too large for an int stops at 2147483647. In "go depth
// infinite" the depth stays 0 and "infinite" still takes effect; in "go mate mate 2" the second
// "mate" gets the 2.
TEST_F(UciTest, GoNumbersThatAreMissingOddOrHuge) {
  struct {
    const char *line;
    int wtime, btime, depth, mate, infinite;
    const char *error;  // what is reported, "" for nothing
  } cases[] = {
      {"go wtime", 0, 0, 0, 0, 0, ""},                       // a missing number ends the line
      {"go depth 5 wtime", 0, 0, 5, 0, 0, ""},
      {"go wtime -100 btime 900", 0, 900, 0, 0, 0, ""},      // a flagged GUI clock counts as none
      {"go wtime 12abc", 12, 0, 0, 0, 0, ""},
      {"go wtime 99999999999999999999", 2147483647, 0, 0, 0, 0, ""},
      {"go foo 3 depth 2 bar", 0, 0, 2, 0, 0, ""},           // other words are ignored
      // A value that is no number is reported, and the rest of the line still applies:
      // the word is skipped, a keyword in its place is read as one.
      {"go wtime abc depth 4", 0, 0, 4, 0, 0, "info string Error (invalid value for go wtime): abc\n"},
      {"go mate abc", 0, 0, 0, 0, 0, "info string Error (invalid value for go mate): abc\n"},
      {"go mate x depth 3", 0, 0, 3, 0, 0, "info string Error (invalid value for go mate): x\n"},
      {"go depth infinite", 0, 0, 0, 0, 1, "info string Error (invalid value for go depth): infinite\n"},
      {"go mate mate 2", 0, 0, 0, 2, 0, "info string Error (invalid value for go mate): mate\n"},
      {"go depth \x01\x1b[2J", 0, 0, 0, 0, 0, "info string Error (invalid value for go depth): \\x01\\x1b[2J\n"},
  };
  // The expected reports have the "info string" form, so the UCI setting of the log is switched on
  // for the whole table.
  LogSetUci(1);
  for (const auto &c : cases) {
    // Only the parser runs, so any captured text comes from UciFromString, and lines such as "go
    // depth 5 wtime" start no search.
    testing::internal::CaptureStdout();
    UciFromString(&uci_, c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.error) << c.line;
    EXPECT_EQ(uci_.wtime, c.wtime) << c.line;
    EXPECT_EQ(uci_.btime, c.btime) << c.line;
    EXPECT_EQ(uci_.depth, c.depth) << c.line;
    EXPECT_EQ(uci_.mate, c.mate) << c.line;
    EXPECT_EQ(uci_.infinite, c.infinite) << c.line;
  }
  // The setting is not held in uci_, so initialising the record again would not undo it.
  LogSetUci(0);
}

// e2e5 is not legal and xyz is no move; both are passed over without ending the list. The second
// e2e4 adds nothing, "depth" ends the list, and b1c3 after it is ignored, which leaves three moves
// in the order given.
TEST_F(UciTest, SearchmovesCollectsLegalMovesUntilTheNextKeyword) {
  // Moves are checked against uci_.board while the "go" line is parsed, so the position has to be
  // set first.
  Run("position startpos");
  UciFromString(&uci_, "go searchmoves e2e4 d2d4 e2e5 xyz e2e4 g1f3 depth 6 b1c3");
  EXPECT_EQ(uci_.depth, 6);
  ASSERT_EQ(uci_.movelist.gencnt, 3);
  EXPECT_EQ(uci_.movelist.moves[0].move, Move("e2e4"));
  EXPECT_EQ(uci_.movelist.moves[1].move, Move("d2d4"));
  EXPECT_EQ(uci_.movelist.moves[2].move, Move("g1f3"));
  for (int i = 0; i < uci_.movelist.gencnt; i++) EXPECT_EQ(uci_.movelist.moves[i].score, 0);

  UciFromString(&uci_, "go infinite searchmoves a2a3 ponder h2h3");
  EXPECT_EQ(uci_.infinite, 1);
  EXPECT_EQ(uci_.ponder, 1);
  // The list is built anew for each "go": a count of 4 would mean the three moves of the line
  // before were kept.
  ASSERT_EQ(uci_.movelist.gencnt, 1);
  EXPECT_EQ(uci_.movelist.moves[0].move, Move("a2a3"));

  // Every legal move named (twice over) fits, each once.
  std::string line = "go searchmoves";
  // Each round adds 16 pawn moves, so the line names 32 pawn moves, half of them repeats. With the
  // four knight moves added below, the 20 legal moves of the start position remain.
  for (int round = 0; round < 2; round++)
    for (char f = 'a'; f <= 'h'; f++) {
      line += std::string(" ") + f + "2" + f + "3";
      line += std::string(" ") + f + "2" + f + "4";
    }
  line += " b1a3 b1c3 g1f3 g1h3";
  UciFromString(&uci_, line.c_str());
  EXPECT_EQ(uci_.movelist.gencnt, 20);
}

// Blanks around a name or value are trimmed, while those inside are kept as written, as in "Book
// File". The first whole word "value" ends the name; a later one belongs to the value, so "a value
// b" stays together, and "names" and "values" are not taken for keywords.
TEST_F(UciTest, SetoptionNamesAndValuesWithBlanks) {
  struct {
    const char *line;
    const char *name;
    const char *value;  // null: a button push
  } cases[] = {
      {"setoption name Hash value 128", "Hash", "128"},
      {"setoption name Clear Hash", "Clear Hash", nullptr},
      {"setoption name ClearHash", "ClearHash", nullptr},
      {"setoption   name   Book  File  value  /tmp/my book.bin  ", "Book  File", "/tmp/my book.bin"},
      {"setoption name GaviotaTbPath value", "GaviotaTbPath", ""},
      {"setoption name Style value a value b", "Style", "a value b"},
      {"setoption name", "<empty>", nullptr},
      {"setoption", "<empty>", nullptr},
      {"setoption value 5", "<empty>", nullptr},
      {"setoption name names value values", "names", "values"},
  };
  // The record is not initialised between cases, so the value of one line must not survive into
  // the next: "Clear Hash" comes right after a line with the value 128 and has to end with none.
  for (const auto &c : cases) {
    UciFromString(&uci_, c.line);
    EXPECT_EQ(uci_.type, UCI_SETOPTION);
    // The name is set even when the line gives none; "<empty>" stands in for it, so code that uses
    // the name need not expect null.
    ASSERT_NE(uci_.name, nullptr);
    EXPECT_STREQ(uci_.name, c.name) << c.line;
    // An empty value and no value are different: "value" with nothing after it sets an empty
    // string, while leaving the word out gives null.
    if (c.value)
      EXPECT_STREQ(uci_.value, c.value) << c.line;
    else
      EXPECT_EQ(uci_.value, nullptr) << c.line;
  }
}

TEST_F(UciTest, SetoptionAppliesRegisteredOptionsAndIgnoresOthersSilently) {
  // The table gets the slots that "Hash" in megabytes gives.
  ttable_t ref;
  TTableInit(&ref);
  // The expected slot count comes from sizing a second table the same way, so the test does not
  // depend on how large a slot is.
  ASSERT_EQ(TTableSetSizeMb(&ref, 128), 1);
  EXPECT_EQ(Run("setoption name Hash value 128"), "");
  EXPECT_EQ(TTable.Size, ref.Size);
  EXPECT_STREQ(OptionGet(&Option, "Hash"), "128");
  ASSERT_EQ(TTableSetSizeMb(&ref, 3), 1);
  EXPECT_EQ(Run("setoption name hash value 3"), "");  // names are matched ignoring case
  EXPECT_EQ(TTable.Size, ref.Size);
  TTableClear(&ref);
  EXPECT_EQ(Run("setoption name Ponder value false"), "");
  EXPECT_FALSE(OptionGetBool(&Option, "Ponder"));
  // Taken before the two unknown names. The registered button is "ClearHash" without a blank, so
  // "Clear Hash" matches no option, and looking it up must not create one.
  int before = Option.option_nb;
  EXPECT_EQ(Run("setoption name Clear Hash"), "");
  EXPECT_EQ(Run("setoption name No Such Option value 3"), "");
  EXPECT_EQ(Option.option_nb, before);  // nothing registered on the way
  EXPECT_EQ(OptionFind(&Option, "Clear Hash"), nullptr);
}

TEST_F(UciTest, NewGameAndClearHashEmptyTheTableButKeepThePosition) {
  Run("position startpos moves e2e4");
  const std::string fen = Fen();
  for (const char *line : {"ucinewgame", "setoption name ClearHash"}) {
    // An entry is stored for the current position first, and the lookup below must find it;
    // otherwise finding nothing after the command would prove nothing.
    TTablePut(&TTable, &uci_.board, 5, 0, -100, 100, 0, 12, Move("e7e5"));
    uint8_t depth, flag;
    int score, move;
    ASSERT_EQ(TTableGet(&TTable, &uci_.board, 0, &depth, &flag, &score, &move), 1);
    EXPECT_EQ(Run(line), "") << line;
    EXPECT_EQ(TTableGet(&TTable, &uci_.board, 0, &depth, &flag, &score, &move), 0) << line;
    // "ucinewgame" empties the table but does not go back to the start position; only a "position"
    // line changes the board.
    EXPECT_EQ(Fen(), fen);
  }
}

TEST_F(UciTest, SmallCommandsAnswerAsTheProtocolSays) {
  EXPECT_EQ(Run("isready"), "readyok\n");
  EXPECT_EQ(Run("stop"), "");       // no search runs: nothing to stop
  EXPECT_EQ(Run("ponderhit"), "");  // the same for a ponder hit
  EXPECT_EQ(Run("debug on"), "");
  EXPECT_EQ(Run("xyzzy"), "");
  EXPECT_FALSE(ProtocolFlag(&Protocol, QUIT));
  // Both fields are given the opposite of what "uci" must leave, so the zeros below can only come
  // from the command.
  ProtocolSetConsole(&Protocol, 1);
  Protocol.protocol = 1;
  std::string out = Run("uci");
  EXPECT_EQ(Protocol.console, 0);
  EXPECT_EQ(Protocol.protocol, 0);
  // Searching backwards from index 0 can match only at the very start, so this is a test of how
  // the output begins.
  EXPECT_EQ(out.rfind("id name " + std::string(Protocol.progname) + "\nid author ", 0), 0u) << out;
  EXPECT_GE(out.size(), 6u);
  // "uciok" and its newline are six characters, and nothing may follow them.
  EXPECT_EQ(out.substr(out.size() - 6), "uciok\n");
  Run("quit");
  EXPECT_TRUE(ProtocolFlag(&Protocol, QUIT));
  // QUIT is a flag in the global Protocol, so it is taken back before the tear-down and whatever
  // runs next.
  ProtocolClearFlag(&Protocol, QUIT);
}

// UCI knows fewer types than the registry: slider goes out as spin, file and path as string, save
// and reset as button. A check value of "1" or "true" is written as true. The "0" bounds appear
// only for spin and slider, and a button has no default.
TEST_F(UciTest, OptionLinesByType) {
  char none[] = "";
  // The option only borrows these strings. The casts are there because its fields are plain char
  // pointers; the formatter takes the option as const, and nothing here frees them. The braces
  // zero the remaining fields, so var_nb is 0 unless set afterwards.
  auto make = [&](const char *name, const char *type, const char *value, const char *min, const char *max) {
    option_t o{};
    o.name = const_cast<char *>(name);
    o.type = const_cast<char *>(type);
    o.value = const_cast<char *>(value);
    o.min = const_cast<char *>(min);
    o.max = const_cast<char *>(max);
    return o;
  };
  option_t combo = make("Style", "combo", "Solid", "0", "0");
  combo.var_nb = 2;
  combo.var[0] = const_cast<char *>("Solid");
  combo.var[1] = const_cast<char *>("Risky");
  struct {
    option_t opt;
    const char *line;
  } cases[] = {
      {make("Ponder", "check", "1", "0", "0"), "option name Ponder type check default true"},
      {make("Log", "check", "0", "0", "0"), "option name Log type check default false"},
      {make("Log", "check", "true", "0", "0"), "option name Log type check default true"},
      {make("Hash", "spin", "48", "3", "1536"), "option name Hash type spin default 48 min 3 max 1536"},
      {make("Aggression", "slider", "5", "0", "10"), "option name Aggression type spin default 5 min 0 max 10"},
      {make("BookFile", "file", "my book.bin", "0", "0"), "option name BookFile type string default my book.bin"},
      {make("TbPath", "path", "gtb;/usr/share/gtb", "0", "0"),
       "option name TbPath type string default gtb;/usr/share/gtb"},
      {make("Name", "string", none, "0", "0"), "option name Name type string default "},
      {make("ClearHash", "button", "0", "0", "0"), "option name ClearHash type button"},
      {make("Save", "save", "0", "0", "0"), "option name Save type button"},
      {make("Reset", "reset", "0", "0", "0"), "option name Reset type button"},
      {combo, "option name Style type combo default Solid var Solid var Risky"},
  };
  // One string serves all the cases, so the formatter has to replace its contents; appending would
  // fail from the second case on.
  std::string line;
  for (const auto &c : cases) {
    UciFormatOptionLine(&line, &c.opt);
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(UciTest, OptionListHasTheUciOptionsInRegistryOrder) {
  testing::internal::CaptureStdout();
  UciSendOptions(Session);
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  size_t at = 0;
  // Each step moves one past a newline, so after the last line's newline the position equals the
  // size and the loop ends.
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "id name " + std::string(Protocol.progname));
  EXPECT_EQ(lines.back(), "uciok");
  std::vector<std::string> expected;
  // The iterator's place is kept in the global Option, so this walk starts only after
  // UciSendOptions has finished its own output.
  OptionStartIter(&Option);
  std::string line;
  while (const option_t *opt = OptionNext(&Option)) {
    if ((opt->mode & OPTION_UCI) == 0) continue;
    UciFormatOptionLine(&line, opt);
    expected.push_back(line);
  }
  // The three extra lines are the name and author at the top and "uciok" at the end. That is also
  // why option i is found at line i + 2.
  ASSERT_EQ(lines.size(), expected.size() + 3);
  for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(lines[i + 2], expected[i]);
  for (const char *want : {"option name Ponder type check default true",
                           "option name Hash type spin default 48 min 3 max 32768",
                           "option name GaviotaTbPath type string default gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4",
                           "option name UCI_Chess960 type check default false", "option name ClearHash type button"})
    EXPECT_NE(out.find(std::string(want) + "\n"), std::string::npos) << want;
  // Options only for xboard stay hidden, until every option is exported.
  EXPECT_EQ(out.find("option name SaveSettingsFile "), std::string::npos);
  // The blank after "Save" matters: without it the search would also match SaveSettingsFile.
  EXPECT_EQ(out.find("option name Save "), std::string::npos);
  // With tune set, options without the OPTION_UCI mode are listed too. TearDown sets it back.
  Protocol.tune = 1;
  testing::internal::CaptureStdout();
  UciSendOptions(Session);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("option name SaveSettingsFile type string default qelchess.ini\n"), std::string::npos);
  EXPECT_NE(out.find("option name Save type button\n"), std::string::npos);
  EXPECT_NE(out.find("option name T1 type spin default 0 min -1000000 max 1000000\n"), std::string::npos);
}

// The "default" sent is the option's current value, so a path set beforehand shows up in the list.
// The searched text runs on into the next option line, which catches a value cut short as well as
// a lost line end.
TEST_F(UciTest, LongOptionValueGoesOutWhole) {
  std::string path(10000, 'p');
  qelchess_set_option("GaviotaTbPath", path.c_str());
  testing::internal::CaptureStdout();
  UciSendOptions(Session);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("option name GaviotaTbPath type string default " + path + "\noption name"), std::string::npos);
}

TEST_F(UciTest, ParserNeverTouchesTheWaitingLine) {
  // The mailbox already holds the next line, split into its words.
  char next[] = "go depth 3 searchmoves a2a3";
  char *words[3];
  InputSplit(next, words);
  // The word pointers are copied so that the loop at the end can tell whether parsing moved any of
  // them.
  char *saved[3] = {words[0], words[1], words[2]};
  Run("position startpos moves e2e4");
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  UciFromString(&uci_, "go movetime 100");
  // The waiting line asks for depth 3 and a2a3. A zero depth and an empty move list show that the
  // parser took its words from its own argument.
  EXPECT_EQ(uci_.depth, 0);
  EXPECT_EQ(uci_.movetime, 100);
  EXPECT_EQ(uci_.movelist.gencnt, 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(words[i], saved[i]);
  EXPECT_STREQ(next, "go depth 3 searchmoves a2a3");
}

TEST_F(UciTest, ParserKeepsTheCallersLine) {
  std::string line = "setoption name Book File value x y";
  // A separate copy of the text: comparing whole strings would also reveal zero bytes written
  // between the words by splitting in place.
  std::string copy = line;
  UciFromString(&uci_, line.c_str());
  EXPECT_EQ(line, copy);
  // A null line is accepted and read like an empty one.
  UciFromString(&uci_, nullptr);
  EXPECT_EQ(uci_.type, UCI_NOTYPE);
}

}  // namespace
