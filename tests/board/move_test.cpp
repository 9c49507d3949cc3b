// Making and unmaking moves and the null move: every field restored, the
// incremental summaries equal to a recomputation, keys equal to Polyglot keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/null.h"
#include "board/position.h"
#include "genmove_test_util.h"

using namespace genmove_test;

namespace {

// The castling move of the side to move written as king from-to.
int CastlingMove(const board_t &board, const std::string &coord) {
  movelist_t list;
  GenMoves(&board, &list);
  // The flag test matters as well as the coordinates: with the king on b1 and its rook on a1, b1c1
  // is both a plain king step and the castling move.
  for (int i = 0; i < list.gencnt; i++)
    if ((list.moves[i].move & CASTLING) && Coord(list.moves[i].move) == coord) return list.moves[i].move;
  return 0;
}

// Compares every byte, the key stack and any padding included, so it is stricter than
// BoardIsEqual: a stack slot left changed after a take-back counts as a difference.
bool SameRecord(const board_t &a, const board_t &b) { return std::memcmp(&a, &b, sizeof(board_t)) == 0; }

// Makes and takes back one move, checking the position in between and after.
void RoundTrip(board_t *board, int move, const char *fen) {
  board_t before;
  // Copied with memcpy because the later memcmp also sees padding bytes, which plain assignment
  // need not carry over.
  std::memcpy(&before, board, sizeof(before));
  // MoveMakeS takes the word by pointer and may add to it, such as the captured piece, so it gets
  // a copy and the caller's move stays as it was for the comparison below.
  int word = move;
  undo_t undo;
  MoveMakeS(board, &word, &undo);
  ASSERT_EQ(BoardValidate(board), 0) << fen << " " << Coord(move);
  EXPECT_EQ(word, undo.move);
  // Just the bits under MOVEMASK must survive; the rest of the word may differ once the move is
  // made.
  EXPECT_EQ(word & MOVEMASK, move & MOVEMASK);
  MoveUnMakeS(board, &undo);
  EXPECT_EQ(BoardIsEqual(board, &before), 0) << fen << " " << Coord(move);
  // These fields are covered by the byte comparison too, but checking them by name first shows
  // which summary went wrong.
  EXPECT_EQ(board->PSTO, before.PSTO);
  EXPECT_EQ(board->PSTE, before.PSTE);
  EXPECT_EQ(board->material_index, before.material_index);
  ASSERT_TRUE(SameRecord(*board, before)) << fen << " " << Coord(move);
}

TEST(MoveMakeS, RoundTripEveryMoveOverWacAndPlayouts) {
  size_t moves = 0;
  for (const board_t &b : WacAndPlayouts(40, 777)) {
    board_t board = b;
    char fen[FEN_SIZE];
    BoardToFen(&board, fen, sizeof(fen));
    movelist_t list;
    GenPseudoMoves(&board, &list);
    // Pseudo-legal moves may leave the own king in check; they must validate and unwind exactly
    // like legal ones, so nothing is filtered out here.
    for (int i = 0; i < list.gencnt; i++) RoundTrip(&board, list.moves[i].move, fen);
    GenPseudoCheckEscapes(&board, &list);
    for (int i = 0; i < list.gencnt; i++) RoundTrip(&board, list.moves[i].move, fen);
    moves += static_cast<size_t>(list.gencnt);
  }
  // Keeps the test from passing on an empty set of positions or lists.
  EXPECT_GT(moves, 0u);
}

// Random games with nested make/unmake: after unwinding, the start position is back.
TEST(MoveMakeS, NestedRandomLinesUnwind) {
  // The fixed seed gives the same games on every run, so a failure can be repeated.
  std::mt19937 rng(4242);
  for (const std::string &fen : WacPositions()) {
    board_t board = BoardTestFen(fen.c_str());
    board_t start;
    std::memcpy(&start, &board, sizeof(start));
    // One record for each ply on the board; undo[0] to undo[depth - 1] are the ones in use when
    // the loop ends.
    undo_t undo[60];
    int depth = 0;
    for (; depth < 60; depth++) {
      movelist_t list;
      GenPseudoMoves(&board, &list);
      if (board.in_check) GenPseudoCheckEscapes(&board, &list);
      if (list.gencnt == 0) break;
      // The word inside the list is rewritten by the make, which does no harm since the list is
      // generated afresh on each pass.
      MoveMakeS(&board, &list.moves[rng() % list.gencnt].move, &undo[depth]);
      ASSERT_EQ(BoardValidate(&board), 0) << fen;
      if (board.xin_check) {
        // Illegal: take it back, and either stop here or try another move.
        MoveUnMakeS(&board, &undo[depth]);
        // The random stop also ends the loop in mate or stalemate, where each pseudo-legal move is
        // illegal and retrying would go on forever.
        if (rng() % 4 == 0) break;
        // Cancels the loop's increment so the same slot is used again: an illegal move at depth 5
        // goes to 4, back to 5, and overwrites undo[5].
        depth--;
      }
    }
    while (depth > 0) MoveUnMakeS(&board, &undo[--depth]);
    ASSERT_TRUE(SameRecord(board, start)) << fen;
  }
}

TEST(MoveMake, KeysAreThePolyglotKeys) {
  struct case_t {
    std::vector<std::string> moves;
    HashType key;
  };
  // The lines exercise the parts of the key besides piece placement: en passant squares that count
  // (after f7f5 and c2c4) and one that does not (after e2e4), king moves that drop both rights,
  // and a rook move, a1a3, that drops one.
  const case_t cases[] = {
      {{}, 0x463b96181691fc9cULL},
      {{"e2e4"}, 0x823c9b50fd114196ULL},
      {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ULL},
      {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
  };
  for (const case_t &c : cases) {
    // Each line starts from a new board, so a wrong key in one case cannot spread to the next.
    board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Play(&board, c.moves);
    EXPECT_EQ(board.HashKey, c.key) << c.moves.size() << " moves";
    EXPECT_EQ(BoardValidate(&board), 0);
  }
}

TEST(MoveMake, EnPassantSquareOnlyWhenUsable) {
  board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Play(&board, {"e2e4"});
  // No black pawn stands on d4 or f4, so nothing could capture on e3 and no square is recorded.
  // After f7f5 the white pawn on e5 can take on f6, so that square is.
  EXPECT_EQ(board.ep, -1);
  Play(&board, {"d7d5", "e4e5", "f7f5"});
  EXPECT_EQ(board.ep, F6);
  EXPECT_EQ(BoardTestToFen(board), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
}

TEST(MoveMake, CastlingRestartsTheClockAndMarksTheRook) {
  board_t board = BoardTestFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Play(&board, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"});
  const int castle = CastlingMove(board, "e1g1");
  ASSERT_NE(castle, 0);
  RoundTrip(&board, castle, "before O-O");
  MoveMake(&board, castle);
  // Five plies have passed since e7e5, yet the halfmove field reads 0 because castling counts as
  // irreversible here.
  EXPECT_EQ(BoardTestToFen(board), "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 4");
  // The move count goes to the rook's new square; the king's new square stays at 0.
  EXPECT_EQ(board.Mvboard[G1], 0);
  EXPECT_EQ(board.Mvboard[F1], 1);
  EXPECT_EQ(board.castled[white], 1);
  EXPECT_EQ(board.cboard[G1], king);
  EXPECT_EQ(board.cboard[F1], rook);
  EXPECT_EQ(board.cboard[E1], empty);
  EXPECT_EQ(board.cboard[H1], empty);
}

TEST(MoveMake, CastlingRightsLostByRookMovesAndCaptures) {
  // A rook that leaves its corner and returns does not get the right back.
  board_t board = BoardTestFen("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1");
  Play(&board, {"h1g1", "a7a6", "g1h1"});
  EXPECT_EQ(board.flag & 0xf, WQUEENCASTLE | BKINGCASTLE | BQUEENCASTLE);
  EXPECT_EQ(BoardValidate(&board), 0);
  // Capturing a rook on its corner takes the opponent's right on that side.
  board = BoardTestFen("r3k2r/8/8/8/8/8/8/R3K2B w KQkq - 0 1");
  // White has a bishop on h1, so the K in the FEN has no rook behind it and is absent from the
  // expected rights; the capture on a8 removes Black's queenside right.
  Play(&board, {"h1a8"});
  EXPECT_EQ(board.flag & 0xf, WQUEENCASTLE | BKINGCASTLE);
  EXPECT_EQ(BoardValidate(&board), 0);
  // A king move takes both rights, castling included.
  board = BoardTestFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  Play(&board, {"e8c8"});
  EXPECT_EQ(board.flag & 0xf, WKINGCASTLE | WQUEENCASTLE);
}

TEST(MoveMake, FischerRandomCastlingSwapsKingAndRook) {
  struct case_t {
    const char *fen;
    const char *castle;
    int king_to, rook_to;
  };
  const case_t cases[] = {
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", G1, F1},   // king and rook change places
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1g1", G1, F1},    // the king stays, the rook jumps it
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1c1", C1, D1},
      {"1r2k3/8/8/8/8/8/8/4K3 b b - 0 1", "e8c8", C8, D8},
  };
  for (const case_t &c : cases) {
    board_t board = BoardTestFen(c.fen, 1);
    const int move = CastlingMove(board, c.castle);
    ASSERT_NE(move, 0) << c.fen;
    RoundTrip(&board, move, c.fen);
    // Saved before the move, since making it passes the turn and board.side would then name the
    // opponent.
    const int side = board.side;
    MoveMake(&board, move);
    EXPECT_EQ(board.cboard[c.king_to], king) << c.fen;
    EXPECT_EQ(board.cboard[c.rook_to], rook) << c.fen;
    // The castling side has one rook, so each bitboard must equal a single square. This catches a
    // bit lost or left behind when one piece lands on the square the other came from.
    EXPECT_EQ(board.b[side][king], bitboards.BitPosArray[c.king_to]) << c.fen;
    EXPECT_EQ(board.b[side][rook], bitboards.BitPosArray[c.rook_to]) << c.fen;
    EXPECT_EQ(board.king[side], c.king_to);
    EXPECT_EQ(BoardValidate(&board), 0) << c.fen;
  }
}

TEST(MoveMakeS, EnPassantCapture) {
  board_t board = BoardTestFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  board.Mvboard[D5] = 3;  // the captured pawn's square keeps its count
  board_t before = board;
  int move = MoveWord(E5, D6, 0, ENPASSANT);
  undo_t undo;
  MoveMakeS(&board, &move, &undo);
  // The captured piece is stored from bit 15 up, so 0x8000 is the pawn taken on d5, although the
  // target square d6 was empty.
  EXPECT_EQ(move, MoveWord(E5, D6, 0, ENPASSANT) | 0x8000);
  EXPECT_EQ(board.cboard[D5], empty);
  EXPECT_EQ(board.cboard[D6], pawn);
  EXPECT_EQ(board.b[black][pawn], 0u);
  EXPECT_EQ(board.Mvboard[D5], 3);
  // Game50 holds the ply count at the last irreversible move, so equality with GameCnt means the
  // clock is at zero.
  EXPECT_EQ(board.Game50, board.GameCnt);
  MoveUnMakeS(&board, &undo);
  EXPECT_TRUE(SameRecord(board, before));
}

TEST(MoveMakeS, PromotionWithCapture) {
  board_t board = BoardTestFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  board_t before = board;
  int move = MoveWord(A7, B8, queen);
  undo_t undo;
  MoveMakeS(&board, &move, &undo);
  EXPECT_EQ(MoveCaptured(move), rook);
  // The new queen is White's only piece besides the king, so both sums must equal its value, with
  // nothing left of the pawn.
  EXPECT_EQ(board.material[white], evals.ValueQ);
  EXPECT_EQ(board.pmaterial[white], evals.ValueQ);
  EXPECT_EQ(board.material[black], 0);
  EXPECT_EQ(board.pmaterial[black], 0);
  EXPECT_EQ(board.cboard[B8], queen);
  EXPECT_EQ(board.b[white][pawn], 0u);
  EXPECT_TRUE(board.in_check);
  EXPECT_EQ(BoardValidate(&board), 0);
  // The recomputation runs on a copy, so it cannot repair the board whose incremental index is
  // being tested.
  board_t fresh = board;
  EXPECT_EQ(BoardUpdateMaterialIndex(&fresh), board.material_index);
  MoveUnMakeS(&board, &undo);
  EXPECT_TRUE(SameRecord(board, before));
}

// A promotion beyond the material table's limits (a second queen) and the
// capture that brings the position back within them.
TEST(MoveMakeS, MaterialIndexBeyondTheTable) {
  board_t board = BoardTestFen("7q/P7/4k3/8/8/8/1Q6/4K3 w - - 0 1");
  movelist_t list;
  GenMoves(&board, &list);
  for (int i = 0; i < list.gencnt; i++) RoundTrip(&board, list.moves[i].move, "two queens");
  Play(&board, {"a7a8q"});
  EXPECT_EQ(BoardValidate(&board), 0);
  Play(&board, {"h8a8"});
  EXPECT_EQ(BoardValidate(&board), 0);
}

// With 105 plies since the last irreversible move the stack is full: moves
// write nothing more and say so in the undo record.
TEST(MoveMakeS, KeyStackStopsAfter105Slots) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/8/4K1N1 w - - 100 60");
  ASSERT_EQ(board.GameCnt - board.Game50, 100);
  const std::vector<std::string> shuffle = {"g1f3", "e8d8", "f3g1", "d8e8", "g1f3", "e8d8"};
  undo_t undo[6];
  for (int i = 0; i < 5; i++) {
    // Read before the move, because the stack receives the key of the position being left. With
    // the clock at 100, the five moves fill slots 100 to 104 and the sixth finds no room.
    const HashType key = board.HashKey;
    int move = LegalMove(board, shuffle[i]);
    ASSERT_NE(move, 0);
    MoveMakeS(&board, &move, &undo[i]);
    EXPECT_EQ(board.stack[100 + i], key);
    EXPECT_NE(undo[i].stack, STACK_EMPTY);
  }
  board_t full = board;
  int move = LegalMove(board, shuffle[5]);
  MoveMakeS(&board, &move, &undo[5]);
  EXPECT_EQ(undo[5].stack, STACK_EMPTY);
  EXPECT_EQ(std::memcmp(board.stack, full.stack, sizeof(board.stack)), 0);
  MoveUnMakeS(&board, &undo[5]);
  EXPECT_TRUE(SameRecord(board, full));
  // A null move behaves the same.
  undo_t null_undo;
  NullMoveMakeS(&board, &null_undo);
  EXPECT_EQ(null_undo.stack, STACK_EMPTY);
  EXPECT_EQ(std::memcmp(board.stack, full.stack, sizeof(board.stack)), 0);
  NullMoveUnMakeS(&board, &null_undo);
  EXPECT_TRUE(SameRecord(board, full));
}

// Ply counts beyond 16 bits are restored exactly.
TEST(MoveMakeS, LargePlyCounts) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/4P3/4K1N1 w - - 7 900000");
  // Makes sure the count really exceeds a signed 16-bit value; otherwise the round trips would
  // prove nothing about wide counts.
  ASSERT_GT(board.Game50, 32767);
  movelist_t list;
  GenMoves(&board, &list);
  for (int i = 0; i < list.gencnt; i++) RoundTrip(&board, list.moves[i].move, "large ply count");
  Play(&board, {"e2e4"});
  EXPECT_EQ(board.Game50, board.GameCnt);
}

// Words that do not fit the position (from a book or a key collision) must not
// corrupt the record: flags the moving piece cannot carry are dropped.
TEST(MoveMakeS, ForeignFlagsAreDropped) {
  board_t board = BoardTestFen("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
  const int words[] = {MoveWord(E2, E4, 7), MoveWord(E2, E3, 1), MoveWord(G1, F3, queen),
                       MoveWord(G1, F3, 0, ENPASSANT), MoveWord(E2, E3, 0, ENPASSANT), MoveWord(G1, H3, 0, CASTLING),
                       MoveWord(E1, G1 - 1, 0, CASTLING)};
  for (int w : words) {
    board_t before = board;
    int move = w;
    undo_t undo;
    MoveMakeS(&board, &move, &undo);
    EXPECT_EQ(BoardValidate(&board), 0) << std::hex << w;
    // A castling flag wrongly acted upon could add or remove a king, so the count is checked
    // directly.
    EXPECT_EQ(nbits(board.b[white][king]), 1);
    MoveUnMakeS(&board, &undo);
    EXPECT_TRUE(SameRecord(board, before)) << std::hex << w;
  }
}

TEST(NullMove, PassesTheTurnAndDropsTheEnPassantKey) {
  board_t board = BoardTestFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
  ASSERT_EQ(board.ep, E3);
  board_t before = board;
  undo_t undo;
  NullMoveMakeS(&board, &undo);
  EXPECT_EQ(board.ep, -1);
  EXPECT_EQ(board.side, white);
  // XOR of the two keys leaves just what changed: the side to move and the en passant square,
  // which was in the old key because the pawn on d4 can capture on e3.
  EXPECT_EQ(board.HashKey ^ before.HashKey, Sidehash ^ ephash[E3]);
  EXPECT_EQ(board.GameCnt, before.GameCnt + 1);
  // A null move adds a ply but does not restart the clock. The clock was 0 here, so the old key
  // goes into slot 0.
  EXPECT_EQ(board.Game50, before.Game50);
  EXPECT_EQ(board.stack[before.GameCnt - before.Game50], before.HashKey);
  EXPECT_EQ(BoardValidate(&board), 0);
  NullMoveUnMakeS(&board, &undo);
  EXPECT_TRUE(SameRecord(board, before));
  // This variant keeps no undo record, so it comes last, after the restored board has been
  // compared.
  NullMoveMake(&board);
  EXPECT_EQ(board.side, white);
  EXPECT_EQ(BoardValidate(&board), 0);
}

}  // namespace
