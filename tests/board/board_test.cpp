/*
 * Checks the board routines against hand-written expectations: printing, repetition and fifty-move
 * states, the codes returned by validation and comparison, piece placement, the castling rook
 * search, copying, and replay of recorded games. Most tests build a board with BoardTestFen,
 * overwrite fields directly to reach the state they want, and call the function under test. The
 * printing tests go through ConsoleOutput, which switches the shared Protocol to console mode for
 * one call and then puts the old setting back. The replay tests turn short move lists into a game
 * record with test_game_t, and BoardFromGame rebuilds the position at a chosen ply from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/genmove.h"
#include "board/position.h"
#include "board_tables.h"
#include "record/game.h"

namespace {

// Runs one of the show functions with console mode forced on and returns what it wrote to stdout.
// The previous console value is restored afterwards, because Protocol is global and later tests
// would otherwise inherit the change.
std::string ConsoleOutput(void (*show)(const board_t *), const board_t &board) {
  const int console = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  ::testing::internal::CaptureStdout();
  show(&board);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ProtocolSetConsole(&Protocol, console);
  return out;
}

const char *const FRAME = "    +---+---+---+---+---+---+---+---+\n";

TEST(BoardShowTest, InitialPositionDiagram) {
  const board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // No stack lines come first here: the clock is 0, so GameCnt equals Game50 and there are no
  // recorded keys to print.
  std::string want =
      "HashKey=463b96181691fc9c\n"
      "Repeat=0\n"
      "FEN=rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
      "white  KQkq\n";
  want += FRAME;
  // Black pieces stand between asterisks and white ones between spaces. On empty squares a dot
  // marks the dark ones, so a6 is blank and b6 has a dot.
  want += "  8 |*R*|*N*|*B*|*Q*|*K*|*B*|*N*|*R*|\n";
  want += FRAME;
  want += "  7 |*P*|*P*|*P*|*P*|*P*|*P*|*P*|*P*|\n";
  want += FRAME;
  want += "  6 |   | . |   | . |   | . |   | . |\n";
  want += FRAME;
  want += "  5 | . |   | . |   | . |   | . |   |\n";
  want += FRAME;
  want += "  4 |   | . |   | . |   | . |   | . |\n";
  want += FRAME;
  want += "  3 | . |   | . |   | . |   | . |   |\n";
  want += FRAME;
  want += "  2 | P | P | P | P | P | P | P | P |\n";
  want += FRAME;
  want += "  1 | R | N | B | Q | K | B | N | R |\n";
  want += FRAME;
  want += "      a   b   c   d   e   f   g   h\n";
  EXPECT_EQ(ConsoleOutput(BoardShow, board), want);
}

TEST(BoardShowTest, KeyStackSideAndEnPassant) {
  // Black to move at move 30 is ply 2 * 29 + 1 = 59, and a clock of 2 puts Game50 at 57. The
  // difference of 2 is why exactly stack[0] and stack[1] are printed.
  board_t board = BoardTestFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 2 30");
  board.stack[0] = 0x0123456789abcdefULL;
  board.stack[1] = 0xfedcba9876543210ULL;
  const std::string out = ConsoleOutput(BoardShow, board);
  char key[64];
  // The key is taken from the board rather than written out, so this test pins its format (16 hex
  // digits, zero padded) and not its value.
  std::snprintf(key, sizeof(key), "HashKey=%016llx\n", static_cast<unsigned long long>(board.HashKey));
  const std::string head = std::string("stack[0]=0123456789abcdef\nstack[1]=fedcba9876543210\n") + key +
                           "Repeat=0\nFEN=4k3/8/8/8/3pP3/8/8/4K3 b - e3 2 30\nblack    e3\n";
  // Only the lines before the diagram are compared. The en passant square shows up because the
  // black pawn on d4 can capture on e3.
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_NE(out.find("  4 |   | . |   |*P*| P | . |   | . |\n"), std::string::npos) << out;

  // The clock can exceed the recorded slots: only the 105 slots are printed.
  board_t quiet = BoardTestFen("4k3/8/8/8/8/8/8/4K3 w - - 100 200");
  // Sets a clock of 130 by hand, because a FEN clock saturates at 100 and could not reach past the
  // last slot, number 104.
  quiet.Game50 = quiet.GameCnt - 130;
  const std::string lines = ConsoleOutput(BoardShow, quiet);
  EXPECT_NE(lines.find("stack[104]="), std::string::npos);
  EXPECT_EQ(lines.find("stack[105]="), std::string::npos);
}

TEST(BoardShowTest, ExtendedShowsMoveCounts) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Mvboard is indexed by square and printed from rank 8 down, two characters wide. H8 therefore
  // ends the first row, and E1 is the fifth entry of the last one.
  board.Mvboard[E1] = 3;
  board.Mvboard[H8] = 12;
  const std::string out = ConsoleOutput(BoardShowEx, board);
  std::string want = ConsoleOutput(BoardShow, board);
  want += " 0  0  0  0  0  0  0 12 \n";
  // Ranks 7 to 2, which have no counts.
  for (int i = 0; i < 6; i++) want += " 0  0  0  0  0  0  0  0 \n";
  want += " 0  0  0  0  3  0  0  0 \n\n";
  EXPECT_EQ(out, want);
}

// Keys of a game's positions, stored as the moves would have stored them.
TEST(BoardRepeatTest, CountsEarlierOccurrencesSinceTheLastIrreversibleMove) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const HashType now = board.HashKey;
  // With Game50 equal to GameCnt the range of earlier positions is empty, so the result is 0
  // whatever the stack holds.
  board.Game50 = 10;
  board.GameCnt = 10;
  EXPECT_EQ(BoardRepeat(&board), 0);

  // Plies 10..17 recorded; the position at ply 18 is the current one.
  board.GameCnt = 18;
  // Slot i belongs to ply Game50 + i, here 10 + i. The filler values differ from the current key,
  // so nothing matches until a slot is overwritten below.
  for (int i = 0; i < 8; i++) board.stack[i] = 1000 + i;
  EXPECT_EQ(BoardRepeat(&board), 0);
  board.stack[14 - 10] = now;  // four plies back: counts
  EXPECT_EQ(BoardRepeat(&board), 1);
  // The board has bare kings and is still expected to be playing, so lack of mating material is
  // not something BoardState reports.
  EXPECT_EQ(BoardState(&board), STATE_PLAYING);  // two occurrences are no draw yet
  board.stack[15 - 10] = now;  // the other side to move: never compared
  board.stack[16 - 10] = now;  // two plies back: too recent to be compared
  EXPECT_EQ(BoardRepeat(&board), 1);
  // Slot 0 is ply 10, eight plies before the current ply 18 and the oldest one in range. It is the
  // second earlier occurrence, which makes the current position the third.
  board.stack[10 - 10] = now;
  EXPECT_EQ(BoardRepeat(&board), 2);
  EXPECT_EQ(BoardState(&board), STATE_REPETITION);  // the third occurrence

  // The search looks back only as far as its own tree.
  EXPECT_EQ(BoardRepeatEx(&board, 4), 1);
  // The second argument limits how many plies back a match may lie. The matches are 4 and 8 plies
  // back, so 3 finds none, 4 and 7 find one, and 8 finds both. A limit of 100 goes beyond Game50
  // and still gives 2.
  EXPECT_EQ(BoardRepeatEx(&board, 7), 1);
  EXPECT_EQ(BoardRepeatEx(&board, 8), 2);
  EXPECT_EQ(BoardRepeatEx(&board, 3), 0);
  EXPECT_EQ(BoardRepeatEx(&board, 100), 2);

  // Slots beyond the 105 recorded ones are never read.
  board.Game50 = 0;
  // The clock is now 200, but keys exist only for plies 0 to 104. The two matches, at plies 104
  // and 100, lie 96 and 100 plies back, both even distances, so both count.
  board.GameCnt = 200;
  for (int i = 0; i < KEYSTACK_SIZE; i++) board.stack[i] = 7;
  board.stack[104] = now;
  board.stack[100] = now;
  EXPECT_EQ(BoardRepeat(&board), 2);
}

TEST(BoardStateTest, FiftyMovesAndPlaying) {
  // The full-move number 80 leaves room for the clock: ply 158 minus 100 gives Game50 = 58. With a
  // small move number Game50 would fall below zero.
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
  EXPECT_EQ(BoardState(&board), STATE_PLAYING);
  board = BoardTestFen("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
  EXPECT_EQ(BoardState(&board), STATE_FIFTY_MOVES);
}

TEST(BoardStateTest, NoMovesComeFirst) {
  // Mate and stalemate are decided before the fifty-move rule, so a clock of 100 does not change
  // the result. The last two rows differ only in the knight on f3: without it the king takes the
  // unprotected queen on g1, with it that square is guarded and White is mated.
  struct {
    const char *fen;
    int state;
  } cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", STATE_STALEMATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 100 80", STATE_STALEMATE},  // also fifty moves: stalemate wins
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", STATE_WHITE_MATES},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", STATE_WHITE_MATES},
      {"8/8/8/8/8/6k1/8/5qK1 w - - 0 1", STATE_PLAYING},      // the king takes the queen
      {"8/8/8/8/8/6k1/8/6qK w - - 0 1", STATE_PLAYING},
      {"8/8/8/8/8/5nk1/8/6qK w - - 0 1", STATE_BLACK_MATES},
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(BoardState(&board), c.state) << c.fen;
  }
}

TEST(BoardValidateTest, ReportsTheFirstBrokenField) {
  // Has all four castling rights and a valid en passant square, so every rook field and ep hold
  // real squares that a row below can spoil.
  const board_t good = BoardTestFen("r3k2r/ppp1qppp/2n2n2/3pP3/8/2N2N2/PPPQ1PPP/R3K2R w KQkq d6 0 9");
  // An assertion, not an expectation: if the unspoiled board failed, the codes below would prove
  // nothing.
  ASSERT_EQ(BoardValidate(&good), 0);
  // Each row breaks one thing and names the code of the check that must notice it first. Many
  // changes also upset derived fields, so the codes depend on the order of checks in
  // BoardValidate. The rook rows show this: A1 for wkrc is on the wrong side of the king and gives
  // 40, while the empty square G1 passes that check and gives 6. The first material_index row also
  // refreshes phase, since otherwise the phase check would answer with 29 before 32 is reached.
  struct {
    const char *what;
    void (*spoil)(board_t *);
    int code;
  } cases[] = {
      {"no white king", [](board_t *b) { b->b[white][king] = 0; }, 1},
      {"two black kings", [](board_t *b) { b->b[black][king] |= bitboards.BitPosArray[H5]; }, 2},
      {"en passant with no pawn behind", [](board_t *b) { b->ep = C6; }, 4},
      {"en passant off the board", [](board_t *b) { b->ep = 70; }, 4},
      {"white king square", [](board_t *b) { b->king[white] = D1; }, 5},
      {"black king square", [](board_t *b) { b->king[black] = D8; }, 9},
      {"white king-side rook left of the king", [](board_t *b) { b->wkrc = A1; }, 40},
      {"no rook on wkrc", [](board_t *b) { b->wkrc = G1; }, 6},
      {"white queen-side rook right of the king", [](board_t *b) { b->wqrc = H1; }, 42},
      {"no rook on wqrc", [](board_t *b) { b->wqrc = B1; }, 8},
      {"black king-side rook", [](board_t *b) { b->bkrc = A8; }, 44},
      {"no rook on bkrc", [](board_t *b) { b->bkrc = G8; }, 10},
      {"black queen-side rook off its rank", [](board_t *b) { b->bqrc = A1; }, 46},
      {"no rook on bqrc", [](board_t *b) { b->bqrc = B8; }, 12},
      {"nine white pawns", [](board_t *b) { b->b[white][pawn] |= bitboards.RankBit[2]; }, 14},
      {"nine black pawns", [](board_t *b) { b->b[black][pawn] |= bitboards.RankBit[5]; }, 15},
      {"GameCnt below Game50", [](board_t *b) { b->Game50 = b->GameCnt + 1; }, 16},
      {"cboard", [](board_t *b) { b->cboard[E4] = knight; }, 18},
      {"negative move count", [](board_t *b) { b->Mvboard[A1] = -1; }, 19},
      {"HashKey", [](board_t *b) { b->HashKey ^= 1; }, 20},
      {"PawnHashKey", [](board_t *b) { b->PawnHashKey ^= 1; }, 21},
      {"friends[0]", [](board_t *b) { b->friends[white] ^= bitboards.BitPosArray[H4]; }, 26},
      {"friends[1]", [](board_t *b) { b->friends[black] ^= bitboards.BitPosArray[H4]; }, 27},
      {"blocker", [](board_t *b) { b->blocker ^= bitboards.BitPosArray[H4]; }, 28},
      {"phase", [](board_t *b) { b->phase++; }, 29},
      {"in_check", [](board_t *b) { b->in_check = 1; }, 30},
      {"xin_check", [](board_t *b) { b->xin_check = 1; }, 31},
      {"material_index", [](board_t *b) { b->material_index ^= 1; b->phase = Material[b->material_index].phase; }, 32},
      {"material_index outside the table", [](board_t *b) { b->material_index = MATERIAL_TABLE_SIZE; }, 32},
      {"material[0]", [](board_t *b) { b->material[white]++; }, 33},
      {"material[1]", [](board_t *b) { b->material[black]++; }, 34},
      {"pmaterial[0]", [](board_t *b) { b->pmaterial[white]++; }, 35},
      {"pmaterial[1]", [](board_t *b) { b->pmaterial[black]++; }, 36},
      {"O", [](board_t *b) { b->O++; }, 37},
      {"E", [](board_t *b) { b->E++; }, 39},
      {"PSTO", [](board_t *b) { b->PSTO++; }, 40},
      {"PSTE", [](board_t *b) { b->PSTE++; }, 41},
      {"side", [](board_t *b) { b->side = 2; }, 3},
  };
  for (const auto &c : cases) {
    // A fresh copy per row, so that one row's damage cannot cause the next row's code.
    board_t board = good;
    c.spoil(&board);
    EXPECT_EQ(BoardValidate(&board), c.code) << c.what;
  }
}

TEST(BoardIsEqualTest, CodeOfTheFirstDifference) {
  // The clock of 3 at move 20 gives GameCnt 38 and Game50 35, and ep is D6. All are different from
  // the values written by the rows below, so each change is a real difference.
  const board_t base = BoardTestFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 3 20");
  // The codes do not follow the order of comparison. In the last row bqrc (18), ep (1) and castled
  // (-5) all differ and -5 is returned, so castled is compared before the other two.
  struct {
    void (*change)(board_t *);
    int code;
  } cases[] = {
      {[](board_t *b) { b->b[white][queen] = 1; }, -1},
      {[](board_t *b) { b->friends[black] = 0; }, -2},
      {[](board_t *b) { b->material[black] = 0; }, -3},
      {[](board_t *b) { b->pmaterial[white] = 0; }, -4},
      {[](board_t *b) { b->O = 77; }, -10},
      {[](board_t *b) { b->E = 77; }, -12},
      {[](board_t *b) { b->castled[white] = 1; }, -5},
      {[](board_t *b) { b->king[black] = 0; }, -6},
      {[](board_t *b) { b->cboard[0] = 0; }, -7},
      {[](board_t *b) { b->Mvboard[5] = 1; }, -8},
      {[](board_t *b) { b->stack[104] = 1; }, -9},
      {[](board_t *b) { b->ep = -1; }, 1},
      {[](board_t *b) { b->flag = 0; }, 2},
      {[](board_t *b) { b->blocker = 0; }, 3},
      {[](board_t *b) { b->side = 1; }, 7},
      {[](board_t *b) { b->Game50 = 0; }, 8},
      {[](board_t *b) { b->GameCnt = 0; }, 9},
      {[](board_t *b) { b->HashKey = 0; }, 10},
      {[](board_t *b) { b->phase = 0; }, 11},
      {[](board_t *b) { b->PawnHashKey = 0; }, 12},
      {[](board_t *b) { b->in_check = 1; }, 13},
      {[](board_t *b) { b->xin_check = 1; }, 14},
      {[](board_t *b) { b->wkrc = -1; }, 15},
      {[](board_t *b) { b->wqrc = -1; }, 16},
      {[](board_t *b) { b->bkrc = -1; }, 17},
      {[](board_t *b) { b->bqrc = -1; }, 18},
      // Not compared.
      {[](board_t *b) { b->PSTO = 1; b->PSTE = 1; b->material_index = 0; }, 0},
      // The first difference in the order of comparison wins.
      {[](board_t *b) { b->bqrc = -1; b->ep = -1; b->castled[black] = 1; }, -5},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    board_t other = base;
    cases[i].change(&other);
    // The rows have no names, so the index identifies a failing one.
    EXPECT_EQ(BoardIsEqual(&base, &other), cases[i].code) << "case " << i;
  }
  EXPECT_EQ(BoardIsEqual(&base, &base), 0);
}

TEST(BoardPutTest, BuildsAPositionPieceByPiece) {
  BoardTestTables();
  board_t board;
  BoardInit(&board);
  // The marker for no square is -1 because 0 is a real square, a1.
  EXPECT_EQ(board.ep, -1);
  EXPECT_EQ(board.wkrc, -1);
  EXPECT_EQ(board.bqrc, -1);
  BoardPut(&board, king, white, E1);
  BoardPut(&board, king, black, E8);
  BoardPut(&board, rook, white, H1);
  BoardPut(&board, pawn, black, D5);
  // BoardPut leaves the side to move white; the same position from a FEN:
  const board_t fen = BoardTestFen("4k3/8/8/3p4/8/8/8/4K2R w - - 0 1");
  // King and rook stand on e1 and h1, yet the FEN grants no castling. Equal keys thus also show
  // that BoardPut does not add a castling right by itself.
  EXPECT_EQ(board.HashKey, fen.HashKey);
  EXPECT_EQ(board.PawnHashKey, fen.PawnHashKey);
  EXPECT_EQ(board.material_index, fen.material_index);
  EXPECT_EQ(board.king[white], E1);
  EXPECT_EQ(board.king[black], E8);
  EXPECT_EQ(board.cboard[H1], rook);
  EXPECT_EQ(board.blocker, fen.blocker);
  EXPECT_EQ(board.friends[black], fen.friends[black]);
  // Material and piece-square sums are left to the caller.
  EXPECT_EQ(board.material[white], 0);
  // These two calls fill in the sums that BoardPut leaves alone, and must come after the last
  // piece is placed.
  BoardUpdateMaterial(&board);
  BoardUpdatePST(&board);
  EXPECT_EQ(board.material[white], fen.material[white]);
  // Black has a pawn on d5, but pmaterial leaves pawns out, so it stays 0.
  EXPECT_EQ(board.pmaterial[black], 0);
  EXPECT_EQ(board.O, fen.O);
  EXPECT_EQ(board.E, fen.E);
  EXPECT_EQ(board.PSTO, fen.PSTO);
  EXPECT_EQ(board.PSTE, fen.PSTE);
}

TEST(OuterMostRookTest, FindsTheCastlingRook) {
  BoardTestTables();
  // Builds a bitboard from a list of squares.
  auto set = [](std::initializer_list<int> squares) {
    BitBoard b = 0;
    for (int sq : squares) b |= bitboards.BitPosArray[sq];
    return b;
  };
  // Wing 0 looks to the right of the king and wing 1 to the left, for both colours, and -1 means
  // that no rook qualifies. With rooks on b8 and c8 and the king on d8, wing 1 gives b8, the one
  // farther from the king. King and rook must both stand on the first rank of the given side, so
  // white rooks' squares a1 and h1 yield nothing for black.
  struct {
    BitBoard rooks;
    int side, wing, king, want;
  } cases[] = {
      {set({A1, H1}), white, 0, E1, H1},
      {set({A1, H1}), white, 1, E1, A1},
      {set({A1, F1, H1}), white, 0, E1, H1},  // the outermost one
      {set({B1, D1}), white, 1, E1, B1},
      {set({A1}), white, 0, E1, -1},          // no rook right of the king
      {set({G1}), white, 0, H1, -1},
      {set({A2, H2}), white, 0, E1, -1},      // not on the first rank
      {set({A1, H1}), white, 0, E2, -1},      // the king is not on its first rank
      {set({A8, H8}), black, 0, E8, H8},
      {set({A8, H8}), black, 1, E8, A8},
      {set({A1, H1}), black, 1, E8, -1},
      {set({B8, C8}), black, 1, D8, B8},
      {0, white, 0, E1, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OuterMostRook(c.rooks, c.side, c.wing, c.king), c.want)
        << "side " << c.side << " wing " << c.wing << " king " << c.king;
}

TEST(BoardCopyTest, CopiesEverything) {
  board_t a = BoardTestFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 3 20");
  // Marks a key slot and a move count that the FEN does not set, so a copy that skipped the arrays
  // would be noticed.
  a.stack[50] = 42;
  a.Mvboard[3] = 9;
  board_t b;
  BoardCopy(&b, &a);
  // Compares raw bytes, so the copy has to match over the whole struct and not just field by
  // field.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
}

}  // namespace

// A game record starting from the given FEN with the given moves (squares as "e2e4").
struct test_game_t {
  game_t game{};
  // Holds the text that game.InitialFen points to. A copied test_game_t would still point into the
  // original's buffer, so pass it by address or reference and keep it alive while the record is
  // used.
  char fen[FEN_SIZE] = {};
  test_game_t(const char *initial, std::initializer_list<const char *> moves) {
    if (initial) {
      std::snprintf(fen, sizeof(fen), "%s", initial);
      game.InitialFen = fen;
    }
    const board_t start = BoardTestFen(initial ? initial : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Both counters start at the ply given by the FEN, not at 0. RealGameCnt then grows by one per
    // move, so the difference is the number of moves recorded.
    game.InitialGameCnt = game.RealGameCnt = start.GameCnt;
    for (const char *m : moves) {
      // Squares count from a1 = 0 along the ranks: "e2e4" gives 4 + 8 * 1 = 12 and 4 + 8 * 3 = 28.
      // The text is not checked, so each move needs four valid characters.
      const int from = (m[0] - 'a') + 8 * (m[1] - '1'), to = (m[2] - 'a') + 8 * (m[3] - '1');
      // The post-increment makes the first move land in boards[0] whatever the starting ply. The
      // word holds only the two squares, so special moves need their flag added by the caller.
      game.boards[game.RealGameCnt++ - game.InitialGameCnt].move = MoveWord(from, to);
    }
  }
};

TEST(BoardFromGameTest, ReplaysTheMovesUpToAPly) {
  BoardTestTables();
  test_game_t g(nullptr, {"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"});
  // The key sequence published with the Polyglot book format, by replaying the game.
  const uint64_t keys[] = {0x463b96181691fc9cULL, 0x823c9b50fd114196ULL, 0x0756b94461c50fb0ULL, 0x662fafb965db29d4ULL,
                           0x22a48b5a8e47ff78ULL, 0x652a607ca3f242c1ULL, 0x00fdd303c946bdd9ULL};
  board_t board;
  // Six moves give seven positions, so ply 6 is included. The board is rebuilt from the record
  // each time.
  for (int ply = 0; ply <= 6; ply++) {
    BoardFromGame(&board, &g.game, ply);
    EXPECT_EQ(board.HashKey, keys[ply]) << "ply " << ply;
    EXPECT_EQ(board.GameCnt, ply);
    EXPECT_EQ(BoardValidate(&board), 0) << "ply " << ply;
  }
  // Negative plies are special values: -2 asks for the position after the last move and -1 for the
  // initial one.
  BoardFromGame(&board, &g.game, -2);
  EXPECT_EQ(board.HashKey, keys[6]);
  // The clock is 2 because the two king moves follow the pawn move f7f5.
  EXPECT_EQ(BoardTestToFen(board), "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 2 4");
  BoardFromGame(&board, &g.game, -1);
  EXPECT_EQ(board.HashKey, keys[0]);
  // A ply beyond the record's moves gives the last position.
  BoardFromGame(&board, &g.game, 40);
  EXPECT_EQ(board.HashKey, keys[6]);

  // An en passant capture and a rook move from a set-up position.
  test_game_t ep("rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", {"b4c3", "a1a3"});
  // Marks b4c3 as an en passant capture, which the two squares alone do not say. The flag is what
  // tells the replay to remove the pawn on a4's neighbour file, c4, instead of a piece on c3.
  ep.game.boards[0].move |= ENPASSANT;
  BoardFromGame(&board, &ep.game, -2);
  EXPECT_EQ(board.HashKey, 0x5c3f9b829b279560ULL);
  // Black to move at move 3 is ply 5, and two moves make it 7.
  EXPECT_EQ(board.GameCnt, 7);
  EXPECT_EQ(BoardValidate(&board), 0);
}

// Three white queens are captured one by one: the material index never leaves
// the table and never reads another configuration's entry.
TEST(BoardMaterialTest, ExtraQueensCapturedOneByOne) {
  BoardTestTables();
  // The black rooks and then the bishop take the queens on a1, b1 and c1, with a white king move
  // after each of the first two captures.
  test_game_t g("rr2k3/8/8/8/8/4b3/7K/QQQ5 b - - 0 1", {"a8a1", "h2h3", "b8b1", "h3h2", "e3c1"});
  const char *after[] = {
      "rr2k3/8/8/8/8/4b3/7K/QQQ5 b - - 0 1", "1r2k3/8/8/8/8/4b3/7K/rQQ5 w - - 0 2",
      "1r2k3/8/8/8/8/4b2K/8/rQQ5 b - - 1 2", "4k3/8/8/8/8/4b2K/8/rrQ5 w - - 0 3",
      "4k3/8/8/8/8/4b3/7K/rrQ5 b - - 1 3",   "4k3/8/8/8/8/8/7K/rrb5 w - - 0 4",
  };

  for (int ply = 0; ply <= 5; ply++) {
    board_t board;
    // The ply is absolute, counted from the start of the game. This record begins at ply 1, so the
    // offset is needed to reach the position after the given number of moves.
    BoardFromGame(&board, &g.game, g.game.InitialGameCnt + ply);
    // The range checks are assertions because the index is used to read Material further down.
    ASSERT_GE(board.material_index, 0) << "ply " << ply;
    ASSERT_LT(board.material_index, MATERIAL_TABLE_SIZE) << "ply " << ply;
    EXPECT_EQ(BoardValidate(&board), 0) << "ply " << ply;
    // Setting up the same position from scratch gives the reference: the index updated through
    // captures must equal the one computed directly.
    const board_t fen = BoardTestFen(after[ply]);
    EXPECT_EQ(board.material_index, fen.material_index) << "ply " << ply;
    EXPECT_EQ(board.HashKey, fen.HashKey) << "ply " << ply;
    // Two or three queens: neutral; one or none: the configuration's own entry.
    const int queens = nbits(board.b[white][queen]);
    EXPECT_EQ(MaterialIndexIsNeutral(board.material_index), queens > 1) << "ply " << ply;
    if (queens > 1) {
      EXPECT_EQ(Material[board.material_index].flags, 0) << "ply " << ply;
      EXPECT_EQ(Material[board.material_index].recog, 0) << "ply " << ply;
    }
  }
}
