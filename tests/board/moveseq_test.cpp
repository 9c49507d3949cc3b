/*
 * Checks the move-sequence functions: writing a line as SAN or coordinate text, reading one from
 * text, prepending, shifting and validating. A moveseq_t holds move words and their count but no
 * position, so the text and validation calls also take the board the line starts from. LineOf
 * builds playable lines from coordinate strings, and SanText and LanText render them. Tests that
 * need corrupt or arbitrary words write moves and gencnt directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/moveseq.h"
#include "board/null.h"
#include "move_test_util.h"

namespace {

// Each string is looked up in the position reached by the ones before it, so they must come in
// playing order. Capacity is not checked here: pass at most MOVESEQ_SIZE strings.
moveseq_t LineOf(const board_t &start, const std::vector<std::string> &lans) {
  moveseq_t line;
  MoveSeqInit(&line);
  board_t board = start;
  for (const std::string &lan : lans) {
    const int move = lan == "null" ? NULLMOVE : MoveByLan(board, lan);
    EXPECT_NE(move, 0) << lan;
    line.moves[line.gencnt++] = move;
    if (move == NULLMOVE)
      NullMoveMake(&board);
    else
      MoveMake(&board, move);
  }
  return line;
}

std::string SanText(const board_t &board, const moveseq_t &line) {
  char text[MOVESEQ_TEXT_SIZE];
  MoveSeqToSAN(&board, &line, text);
  // Returning std::string copies the text before the local buffer goes out of scope.
  return text;
}

std::string LanText(const board_t &board, const moveseq_t &line) {
  char text[MOVESEQ_TEXT_SIZE];
  MoveSeqToLAN(&board, &line, text);
  return text;
}

TEST(MoveSeqText, EachMoveInItsOwnPosition) {
  const board_t board = BoardTestFen(START_FEN);
  const board_t before = board;
  const moveseq_t line = LineOf(board, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "e1g1"});
  EXPECT_EQ(SanText(board, line), "e4 e5 Nf3 Nc6 Bb5 a6 O-O");
  EXPECT_EQ(LanText(board, line), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 e1g1");
  // BoardIsEqual gives 0 for equal boards, so this expects the replay to leave the caller's board
  // untouched.
  EXPECT_EQ(BoardIsEqual(&board, &before), 0);

  // Fool's mate ends in a mate sign; null moves are played as passes.
  const moveseq_t mate = LineOf(board, {"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(SanText(board, mate), "f3 e5 g4 Qh4#");
  // The null uses up Black's turn, which makes d2d4 a legal White move straight after e2e4.
  const moveseq_t pass = LineOf(board, {"e2e4", "null", "d2d4"});
  EXPECT_EQ(SanText(board, pass), "e4 null d4");
  EXPECT_EQ(LanText(board, pass), "e2e4 null d2d4");

  moveseq_t empty;
  MoveSeqInit(&empty);
  EXPECT_EQ(SanText(board, empty), "");

  ::testing::internal::CaptureStdout();
  MoveSeqShow(&board, &line);
  MoveSeqShowLAN(&board, &mate);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "e4 e5 Nf3 Nc6 Bb5 a6 O-O\nf2f3 e7e5 g2g4 d8h4\n");
}

TEST(MoveSeqText, UnplayableMoveStopsTheReplay) {
  const board_t board = BoardTestFen(START_FEN);
  moveseq_t line = LineOf(board, {"e2e4", "e7e5"});
  // A corrupt word (say from a hash collision) is shown, never made.
  line.moves[line.gencnt++] = MoveWord(E4, E6);
  // Nf3 would be legal after e4 e5, yet it is expected as plain squares because the replay has
  // already stopped at e4e6.
  line.moves[line.gencnt++] = MoveWord(G1, F3);
  line.moves[line.gencnt++] = 0;
  EXPECT_EQ(SanText(board, line), "e4 e5 e4e6 g1f3 nomove");
}

TEST(MoveSeqText, LongestLineFitsAndSmallBuffersHoldWholeMoves) {
  // Knights shuffling back and forth: 250 moves of three characters.
  const board_t board = BoardTestFen(START_FEN);
  std::vector<std::string> lans;
  const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // Four plies bring both knights home, so the cycle stays legal at any length.
  for (int i = 0; i < MOVESEQ_SIZE; i++) lans.push_back(cycle[i % 4]);
  const moveseq_t line = LineOf(board, lans);
  const std::string text = SanText(board, line);
  // Three characters a move plus a space between moves: 250 * 4 - 1 = 999.
  EXPECT_EQ(text.size(), static_cast<size_t>(MOVESEQ_SIZE) * 4 - 1);
  char small[12];
  // The limit is 9, not the array's 12. Two moves take 7 characters and the terminator; a third
  // would need 12 bytes in all.
  MoveSeqToSAN(&board, &line, small, 9);
  EXPECT_STREQ(small, "Nf3 Nf6");
}

TEST(MoveSeq, ReadsALine) {
  const board_t board = BoardTestFen(START_FEN);
  moveseq_t line;
  MoveSeqFromString(&board, &line, "e4 e5,Nf3\r\nNc6 Bb5 a6");
  EXPECT_EQ(line.gencnt, 6);
  EXPECT_EQ(SanText(board, line), "e4 e5 Nf3 Nc6 Bb5 a6");
  // Reading stops at the first text that is not a legal move.
  MoveSeqFromString(&board, &line, "e4 e5 Ke2 Ke7 Kd3 Kd6 e4");
  // The last e4 fails because White's pawn already stands there, leaving the six moves before it.
  EXPECT_EQ(line.gencnt, 6);
  MoveSeqFromString(&board, &line, "e4 e4 d4");
  EXPECT_EQ(line.gencnt, 1);
  MoveSeqFromString(&board, &line, "");
  EXPECT_EQ(line.gencnt, 0);
  // A line longer than the record holds is cut at its capacity.
  std::string many;
  for (int i = 0; i < MOVESEQ_SIZE + 20; i++) many += i % 4 == 0 ? "Nf3 " : i % 4 == 1 ? "Nf6 " : i % 4 == 2 ? "Ng1 " : "Ng8 ";
  MoveSeqFromString(&board, &line, many.c_str());
  EXPECT_EQ(line.gencnt, MOVESEQ_SIZE);
}

TEST(MoveSeq, PrependAndShift) {
  moveseq_t src, dst;
  MoveSeqInit(&src);
  for (int i = 0; i < 3; i++) src.moves[src.gencnt++] = 100 + i;
  MoveSeqPrependMove(&dst, &src, 7);
  ASSERT_EQ(dst.gencnt, 4);
  EXPECT_EQ(dst.moves[0], 7);
  EXPECT_EQ(dst.moves[3], 102);
  // Source and destination are the same record; the result is the new length, 4 - 1 = 3.
  EXPECT_EQ(MoveSeqShiftLeft(&dst, &dst), 3);
  EXPECT_EQ(dst.moves[0], 100);
  EXPECT_EQ(dst.moves[2], 102);
  // In place, as the search builds its principal variation.
  MoveSeqPrependMove(&dst, &dst, 9);
  EXPECT_EQ(dst.gencnt, 4);
  EXPECT_EQ(dst.moves[0], 9);
  EXPECT_EQ(dst.moves[1], 100);
  moveseq_t empty;
  MoveSeqInit(&empty);
  EXPECT_EQ(MoveSeqShiftLeft(&dst, &empty), 0);
  EXPECT_EQ(dst.gencnt, 0);

  // A full line loses its last move rather than overflow.
  moveseq_t full;
  MoveSeqInit(&full);
  for (int i = 0; i < MOVESEQ_SIZE; i++) full.moves[full.gencnt++] = i + 1;
  MoveSeqPrependMove(&full, &full, 5000);
  EXPECT_EQ(full.gencnt, MOVESEQ_SIZE);
  EXPECT_EQ(full.moves[0], 5000);
  // The words were 1 to MOVESEQ_SIZE; after the shift the last slot holds MOVESEQ_SIZE - 1 and the
  // final word is gone.
  EXPECT_EQ(full.moves[MOVESEQ_SIZE - 1], MOVESEQ_SIZE - 1);
}

TEST(MoveSeq, Validate) {
  const board_t board = BoardTestFen(START_FEN);
  const moveseq_t good = LineOf(board, {"e2e4", "e7e5", "g1f3"});
  EXPECT_EQ(MoveSeqValidate(&board, &good), 1);
  moveseq_t line = LineOf(board, {"e2e4", "e7e5"});
  line.moves[line.gencnt++] = MoveWord(E4, E6);
  EXPECT_EQ(MoveSeqValidate(&board, &line), 0);

  // The knight is pinned: moving it exposes the king, also as the last move.
  const board_t pin = BoardTestFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  moveseq_t knight;
  MoveSeqInit(&knight);
  knight.moves[knight.gencnt++] = MoveWord(E2, C3);
  EXPECT_EQ(MoveSeqValidate(&pin, &knight), 0);
  // With a reply added, the exposing move is no longer last and must still be rejected.
  knight.moves[knight.gencnt++] = MoveWord(E7, E6);
  EXPECT_EQ(MoveSeqValidate(&pin, &knight), 0);
  // Only the count is cut back; the old reply stays in slot 1, outside the line.
  knight.gencnt = 1;
  knight.moves[0] = MoveWord(E1, D1);
  EXPECT_EQ(MoveSeqValidate(&pin, &knight), 1);

  // A null move is no answer to a check, but fine otherwise.
  const board_t check = BoardTestFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  moveseq_t pass;
  MoveSeqInit(&pass);
  pass.moves[pass.gencnt++] = NULLMOVE;
  EXPECT_EQ(MoveSeqValidate(&check, &pass), 0);
  EXPECT_EQ(MoveSeqValidate(&board, &pass), 1);
}

}  // namespace
