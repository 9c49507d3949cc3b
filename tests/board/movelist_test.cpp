#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "move_test_util.h"

namespace {

movelist_t ListOfScores(const std::vector<int> &scores) {
  movelist_t list;
  MoveListInit(&list);
  for (size_t i = 0; i < scores.size(); i++) {
    list.moves[i] = {MoveWord(static_cast<int>(i), static_cast<int>(i) + 8), scores[i]};
    list.gencnt++;
  }
  return list;
}

TEST(MoveListPick, BestAndSelection) {
  movelist_t list = ListOfScores({5, 9, 9});
  EXPECT_EQ(MoveListPickBest(&list), &list.moves[1]);
  MoveListPickSel(&list, &list.moves[0]);
  EXPECT_EQ(list.moves[0].score, 9);
  EXPECT_EQ(list.moves[0].move, MoveWord(1, 9));  // the first 9 comes to the head
  EXPECT_EQ(list.moves[1].score, 5);
  EXPECT_EQ(list.moves[2].move, MoveWord(2, 10));
  // From the second entry on: the later 9 beats the 5.
  MoveListPickSel(&list, &list.moves[1]);
  EXPECT_EQ(list.moves[1].move, MoveWord(2, 10));

  // Scores at or below -100000 leave the first entry as the best.
  movelist_t low = ListOfScores({-100000, -200000, -100000});
  EXPECT_EQ(MoveListPickBest(&low), &low.moves[0]);
  movelist_t mixed = ListOfScores({-100000, -99999, 7, 7});
  EXPECT_EQ(MoveListPickBest(&mixed), &mixed.moves[2]);

  movelist_t none = ListOfScores({});
  EXPECT_EQ(MoveListPickBest(&none), nullptr);
  EXPECT_EQ(MoveListPickUniform(&none), nullptr);
  EXPECT_EQ(MoveListPickRandom(&none), nullptr);
  // Selection on a list of one, or at its last entry, changes nothing.
  movelist_t one = ListOfScores({3});
  MoveListPickSel(&one, &one.moves[0]);
  EXPECT_EQ(one.moves[0].score, 3);
}

TEST(MoveListPick, RandomFollowsTheWeights) {
  srand(7);
  movelist_t zero = ListOfScores({0, 0, 0});
  EXPECT_EQ(MoveListPickRandom(&zero), nullptr);
  // Only entries with weight can be picked, in proportion to it.
  movelist_t list = ListOfScores({0, 30, 0, 10});
  int picks[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4000; i++) {
    const leaf *p = MoveListPickRandom(&list);
    ASSERT_NE(p, nullptr);
    picks[p - list.moves]++;
  }
  EXPECT_EQ(picks[0], 0);
  EXPECT_EQ(picks[2], 0);
  EXPECT_NEAR(picks[1] / 4000.0, 0.75, 0.04);
  // Uniform picking reaches every entry.
  movelist_t uniform = ListOfScores({1, 1, 1, 1, 1});
  int seen[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 500; i++) seen[MoveListPickUniform(&uniform) - uniform.moves]++;
  for (int n : seen) EXPECT_GT(n, 50);
}

TEST(MoveList, AddCopyContainsFind) {
  const board_t board = BoardTestFen(START_FEN);
  movelist_t list;
  MoveListInit(&list);
  const leaf e4 = {MoveWord(E2, E4), 12};
  EXPECT_EQ(MoveListAdd(&board, &list, &e4), 1);
  // Captured-piece bits do not make another move.
  EXPECT_EQ(MoveListContains(&list, MoveWord(E2, E4) | (knight << 15)), 1);
  EXPECT_EQ(MoveListContains(&list, MoveWord(E2, E3)), 0);
  EXPECT_EQ(MoveListContains(&list, MoveWord(E2, E4, queen)), 0);
  EXPECT_EQ(MoveListFind(&list, MoveWord(E2, E4)), &list.moves[0]);
  EXPECT_EQ(MoveListFind(&list, MoveWord(D2, D4)), nullptr);

  movelist_t copy;
  MoveListCopy(&copy, &list);
  EXPECT_EQ(copy.gencnt, 1);
  EXPECT_EQ(copy.moves[0].score, 12);

  // A full list takes no more entries.
  for (int i = 1; i < MAXMOVES; i++) ASSERT_EQ(MoveListAdd(&board, &list, &e4), 1);
  EXPECT_EQ(MoveListAdd(&board, &list, &e4), 0);
  EXPECT_EQ(list.gencnt, MAXMOVES);
}

TEST(MoveListText, WritesMovesWithScores) {
  const board_t board = BoardTestFen(START_FEN);
  movelist_t list;
  MoveListInit(&list);
  const leaf e4 = {MoveByLan(board, "e2e4"), 100000}, d4 = {MoveByLan(board, "d2d4"), 35};
  MoveListAdd(&board, &list, &e4);
  MoveListAdd(&board, &list, &d4);
  char text[MOVELIST_TEXT_SIZE];
  MoveListToString(&board, &list, text);
  EXPECT_STREQ(text, "e4  d4=35");
  MoveListToString(nullptr, &list, text);
  EXPECT_STREQ(text, "e2e4  d2d4=35");

  ::testing::internal::CaptureStdout();
  MoveListShow(&board, &list);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "e4  d4=35\n");

  movelist_t empty;
  MoveListInit(&empty);
  MoveListToString(&board, &empty, text);
  EXPECT_STREQ(text, "");
}

TEST(MoveListText, NeverWritesBeyondTheBuffer) {
  const board_t board = BoardTestFen(START_FEN);
  movelist_t list;
  MoveListInit(&list);
  const leaf worst = {MoveByLan(board, "g1f3"), -2147483647 - 1};
  while (MoveListAdd(&board, &list, &worst)) {
  }
  // The largest list with the longest scores fits the documented size.
  std::vector<char> text(MOVELIST_TEXT_SIZE + 16, '#');
  MoveListToString(&board, &list, text.data(), MOVELIST_TEXT_SIZE);
  EXPECT_EQ(std::string(text.data()).size(), static_cast<size_t>(MAXMOVES) * 17 - 2);
  for (size_t i = MOVELIST_TEXT_SIZE; i < text.size(); i++) EXPECT_EQ(text[i], '#');
  // A small buffer takes whole entries only.
  char small[20];
  std::fill(small, small + sizeof small, '#');
  MoveListToString(&board, &list, small, 16);
  EXPECT_STREQ(small, "Nf3=-2147483648");
  EXPECT_EQ(small[19], '#');
  // Printing a list longer than one output message keeps every entry.
  ::testing::internal::CaptureStdout();
  MoveListShow(&board, &list);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.size(), static_cast<size_t>(MAXMOVES) * 17 - 2 + 1);
}

TEST(MoveListText, ReadsMovesAndScores) {
  const board_t board = BoardTestFen(START_FEN);
  movelist_t list;
  MoveListFromString(&board, &list, "e4=35 d4, Nf3=7\r\nzz 12 c4=99999999999");
  ASSERT_EQ(list.gencnt, 4);
  EXPECT_EQ(Lan(nullptr, list.moves[0].move), "e2e4");
  EXPECT_EQ(list.moves[0].score, 35);
  EXPECT_EQ(Lan(nullptr, list.moves[1].move), "d2d4");
  EXPECT_EQ(list.moves[1].score, 100000);
  EXPECT_EQ(Lan(nullptr, list.moves[2].move), "g1f3");
  // An illegal text is skipped; the number after it scores the last move read.
  EXPECT_EQ(list.moves[2].score, 12);
  EXPECT_EQ(list.moves[3].score, 2147483647);

  // A score before any move is ignored; "0-0" starts with a digit and is a number.
  MoveListFromString(&board, &list, "5 e4");
  ASSERT_EQ(list.gencnt, 1);
  EXPECT_EQ(list.moves[0].score, 100000);
  MoveListFromString(&board, &list, "");
  EXPECT_EQ(list.gencnt, 0);
  MoveListFromString(&board, &list, nullptr);
  EXPECT_EQ(list.gencnt, 0);

  // Promotions are written without '=' since it separates the score.
  const board_t promo = BoardTestFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  MoveListFromString(&promo, &list, "e8Q=20 e7e8n");
  ASSERT_EQ(list.gencnt, 2);
  EXPECT_EQ(Lan(nullptr, list.moves[0].move), "e7e8q");
  EXPECT_EQ(list.moves[0].score, 20);

  // More moves than a list holds are dropped, never written past its end.
  std::string many;
  for (int i = 0; i < MAXMOVES + 50; i++) many += "e4 ";
  MoveListFromString(&board, &list, many.c_str());
  EXPECT_EQ(list.gencnt, MAXMOVES);
}

// The generator's legality filter against making every move: it keeps
// exactly the moves that leave the own king safe, writes each move's
// captured piece, and keeps the survivors' order but for the replacements.
TEST(MoveListFilter, AgreesWithMakingTheMoves) {
  srand(99);
  int filtered = 0;
  for (const std::string &fen : WacFens()) {
    board_t board = BoardTestFen(fen.c_str());
    for (int ply = 0; ply < 20; ply++) {
      movelist_t pseudo;
      if (board.in_check)
        GenPseudoCheckEscapes(&board, &pseudo);
      else
        GenPseudoMoves(&board, &pseudo);
      // The reference: make each move, test the king, overwrite with the last.
      movelist_t reference = pseudo;
      for (int i = 0; i < reference.gencnt;) {
        undo_t undo;
        int move = reference.moves[i].move;
        MoveMakeS(&board, &move, &undo);
        const bool legal = !board.xin_check;
        MoveUnMakeS(&board, &undo);
        if (legal) {
          reference.moves[i++].move = move;
        } else {
          reference.moves[i] = reference.moves[--reference.gencnt];
          filtered++;
        }
      }
      movelist_t list = pseudo;
      MoveListFilter(&board, &list);
      ASSERT_EQ(list.gencnt, reference.gencnt) << BoardTestToFen(board);
      for (int i = 0; i < list.gencnt; i++)
        EXPECT_EQ(list.moves[i].move, reference.moves[i].move) << BoardTestToFen(board);
      if (list.gencnt == 0) break;
      MoveMake(&board, MoveListPickUniform(&list)->move);
    }
  }
  EXPECT_GT(filtered, 100);
}

}  // namespace
