// The principal variation search: mates at their distance, node endings
// (stalemate, mate, repetition, fifty moves, table, null move), the ply
// limit, the switches and tables, the tree dump.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "../board/genmove_test_util.h"
#include "search_fixture.h"
#include "base/log.h"
#include "base/option.h"
#include "board/position.h"
#include "board/genmove.h"

namespace {

class PVSTest : public SearchTest {};

// Plain full-width check of "the side to move mates in at most n moves".
bool MatesIn(board_t *b, int n);
bool Escapes(board_t *b, int n) {  // the defender to move survives n more attacker moves
  movelist_t list;
  GenMoves(b, &list);
  if (list.gencnt == 0) return !b->in_check;
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(b, &list.moves[i].move, &undo);
    const bool mated = n > 0 && MatesIn(b, n);
    MoveUnMakeS(b, &undo);
    if (!mated) return true;
  }
  return false;
}
bool MatesIn(board_t *b, int n) {
  movelist_t list;
  GenMoves(b, &list);
  for (int i = 0; i < list.gencnt; i++) {
    undo_t undo;
    MoveMakeS(b, &list.moves[i].move, &undo);
    const bool wins = !Escapes(b, n - 1);
    MoveUnMakeS(b, &undo);
    if (wins) return true;
  }
  return false;
}

TEST_F(PVSTest, MatesAreFoundWithTheirDistance) {
  struct case_t {
    const char *fen;
    int moves;         // mate in
    const char *best;  // the mating move
  };
  const case_t cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 2, "g3g6"},    // WAC 1
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", 2, "h6h7"},     // WAC 4
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2, "c6c4"},            // WAC 5
      {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 3, "b7b6"},         // WAC 50
      {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", 3, "f3f8"},           // WAC 57
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.fen);
    board_t b = BoardTestFen(c.fen);
    const board_t before = b;
    TTableZero(&TTable);
    SearchDataInit(&sd_);
    const int score = Deepen(&b, 2 * c.moves - 1);
    EXPECT_EQ(score, MATE - (2 * c.moves - 1));
    EXPECT_EQ(TestLan(best_), c.best);
    EXPECT_EQ(BoardIsEqual(&b, &before), 0);
    // The line is playable, starts with the best move and ends in mate.
    ASSERT_GE(pv_.gencnt, 1);
    EXPECT_EQ(pv_.moves[0] & MOVEMASK, best_ & MOVEMASK);
    EXPECT_EQ(MoveSeqValidate(&b, &pv_), 1);
    if (pv_.gencnt == 2 * c.moves - 1) {
      board_t end = b;
      for (int i = 0; i < pv_.gencnt; i++) MoveMake(&end, pv_.moves[i]);
      EXPECT_EQ(BoardState(&end), b.side == white ? STATE_WHITE_MATES : STATE_BLACK_MATES);
    }
    // A full-width check confirms the distance for the short ones.
    if (c.moves <= 2) {
      board_t r = b;
      EXPECT_TRUE(MatesIn(&r, c.moves));
      if (c.moves > 1) {
        EXPECT_FALSE(MatesIn(&r, c.moves - 1));
      }
    }
  }
}

TEST_F(PVSTest, TheMatedSideSeesItsMate) {
  board_t b = BoardTestFen("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
  genmove_test::Play(&b, {"g3g6"});
  EXPECT_EQ(Deepen(&b, 2), -(MATE - 2));
}

TEST_F(PVSTest, NodesWithoutMovesAndDrawnNodes) {
  struct case_t {
    const char *fen;
    int ply;
    int score;
  };
  const case_t cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 3, -MATE + 3},     // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0},                // stalemate
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 99 80", 3, -MATE + 3},   // mate on the 99th ply still counts
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", 3, 0},          // fifty moves are up first
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 3, 0},                // a knight cannot mate
  };
  for (const case_t &c : cases) {
    board_t b = BoardTestFen(c.fen);
    EXPECT_EQ(RunSearch(&b, 2, -INFINITE_SCORE, INFINITE_SCORE, c.ply), c.score) << c.fen;
  }
}

TEST_F(PVSTest, RepetitionInsideTheSearchScoresZero) {
  // White is a queen up, so any score but 0 is far from it.
  board_t b = BoardTestFen("4k3/8/8/8/8/8/8/Q3K1Nn w - - 0 1");
  genmove_test::Play(&b, {"g1f3", "h1g3", "f3g1", "g3h1"});
  ASSERT_EQ(BoardRepeat(&b), 1);
  // The earlier occurrence four plies back lies inside a search from ply 4 on...
  EXPECT_EQ(RunSearch(&b, 2, -INFINITE_SCORE, INFINITE_SCORE, 4), 0);
  // ...but only in the game history for a search started at ply 1.
  EXPECT_GT(RunSearch(&b, 2, -INFINITE_SCORE, INFINITE_SCORE, 1), 500);
  // Twice before counts from anywhere.
  genmove_test::Play(&b, {"g1f3", "h1g3", "f3g1", "g3h1"});
  ASSERT_EQ(BoardRepeat(&b), 2);
  EXPECT_EQ(RunSearch(&b, 2, -INFINITE_SCORE, INFINITE_SCORE, 1), 0);
}

TEST_F(PVSTest, PlyLimitWritesNoSlotAndScoresFinitely) {
  // In check at the last ply: the static score, not an open bound.
  board_t b = BoardTestFen("4k3/8/3N4/8/8/8/P7/4K3 b - - 0 1");
  ASSERT_TRUE(b.in_check);
  // The slots just after each per-ply array (the next array's first entry).
  sd_.nodetype[0] = 77;
  sd_.singular[0] = 55;
  sd_.seldepth = 0;
  const int score = RunSearch(&b, 5, -INFINITE_SCORE, INFINITE_SCORE, MAXPLYDEPTH, ALL_NODE);
  EXPECT_EQ(score, StaticEval(b));
  EXPECT_LT(std::abs(score), MATE_BOUND);
  EXPECT_EQ(sd_.nodetype[0], 77);
  EXPECT_EQ(sd_.singular[0], 55);
  EXPECT_EQ(sd_.seldepth, MAXPLYDEPTH);

  // A search that runs into the limit from below stays finite and legal.
  board_t c = BoardTestFen("r3k2r/ppp2ppp/2n1bn2/3qp3/3P4/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  const board_t before = c;
  const int deep = RunSearch(&c, 8, -INFINITE_SCORE, INFINITE_SCORE, MAXPLYDEPTH - 4);
  EXPECT_LT(std::abs(deep), MATE_BOUND);
  EXPECT_EQ(BoardIsEqual(&c, &before), 0);
  EXPECT_EQ(sd_.nodetype[0], 77);
  EXPECT_EQ(sd_.singular[0], 55);
}

TEST_F(PVSTest, NullMoveCutStoresNothing) {
  // White is far ahead: passing still beats beta at a CUT node.
  board_t b = BoardTestFen("4k3/8/8/8/8/8/PPP5/QQQ1K3 w - - 0 1");
  const int score = RunSearch(&b, 3, -1, 0, 1, CUT_NODE);
  EXPECT_GE(score, 0);
  EXPECT_EQ(best_, NULLMOVE);
  EXPECT_EQ(ss_.NullCutCnt, 1u);
  uint8_t depth, flag;
  int s, move;
  EXPECT_EQ(TTableGet(&TTable, &b, 1, &depth, &flag, &s, &move), 0);

  // Without null moves the node searches its moves and stores the result.
  search.UseNull = 0;
  RunSearch(&b, 3, -1, 0, 1, CUT_NODE);
  EXPECT_NE(best_, NULLMOVE);
  EXPECT_NE(best_, 0);
  EXPECT_EQ(TTableGet(&TTable, &b, 1, &depth, &flag, &s, &move), 1);
  EXPECT_EQ(flag & LOWERBOUND, LOWERBOUND);
  EXPECT_EQ(move & MOVEMASK, best_ & MOVEMASK);
}

TEST_F(PVSTest, ShallowMateEntryEndsADeeperNode) {
  board_t b = BoardTestFen("r3k2r/ppp2ppp/2n1bn2/3qp3/3P4/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  const int mate = MATE - 7;
  const int move = TestMove(b, "e1g1");
  TTablePut(&TTable, &b, 1, 1, -INFINITE_SCORE, INFINITE_SCORE, 0, mate, move);
  EXPECT_EQ(RunSearch(&b, 6, -INFINITE_SCORE, INFINITE_SCORE, 1, CUT_NODE), mate);
  EXPECT_EQ(ss_.NodeCnt, 1u);
  EXPECT_EQ(best_, move & MOVEMASK);

  // Without mate scores from the table the shallow entry only orders moves.
  search.UseMateScores = 0;
  memset(&ss_, 0, sizeof ss_);
  const int searched = RunSearch(&b, 3, -INFINITE_SCORE, INFINITE_SCORE, 1, CUT_NODE);
  EXPECT_GT(ss_.NodeCnt, 1u);
  EXPECT_LT(std::abs(searched), MATE_BOUND);
}

TEST_F(PVSTest, SearchesLeaveTheBoardAloneAndReturnPlayableMoves) {
  int n = 0;
  for (const std::string &fen : genmove_test::WacPositions()) {
    if (n++ % 5) continue;  // a sample
    board_t b = BoardTestFen(fen.c_str());
    const board_t before = b;
    TTableZero(&TTable);
    SearchDataInit(&sd_);
    const int score = Deepen(&b, 4);
    ASSERT_EQ(BoardIsEqual(&b, &before), 0) << fen;
    EXPECT_LE(std::abs(score), MATE) << fen;
    movelist_t legal;
    GenMoves(&b, &legal);
    EXPECT_TRUE(MoveListContains(&legal, best_)) << fen << " " << TestLan(best_);
    if (pv_.gencnt > 0) {
      EXPECT_EQ(MoveSeqValidate(&b, &pv_), 1) << fen;
    }
    EXPECT_EQ(sd_.moveseq.gencnt, 0);
  }
}

TEST_F(PVSTest, SwitchesAndTablesFollowTheOptions) {
  SearchInit(DefaultSearchOptions());
  EXPECT_EQ(LMRReductionMatrix[0][10][10], 3);
  EXPECT_EQ(LMRReductionMatrix[1][10][10], 1);
  EXPECT_EQ(LMRReductionMatrix[0][3][4], 1);
  EXPECT_EQ(LMRReductionMatrix[1][63][63], 5);
  EXPECT_EQ(LMRReductionMatrix[0][63][63], 11);
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(LMRReductionMatrix[0][0][i], 0);
    EXPECT_EQ(LMRReductionMatrix[1][i][0], 0);
  }
  const int lmp[16] = {4, 4, 5, 7, 11, 11, 19, 35, 67, 67, 131, 259, 515, 515, 1027, 2051};
  for (int i = 0; i < 16; i++) EXPECT_EQ(FutilityMoveCountArray[i], lmp[i]) << i;
  const int fut[5] = {0, 179, 209, 239, 269};
  for (int d = 0; d < 5; d++) EXPECT_EQ(search.FutMargins[d], fut[d]);
  EXPECT_EQ(search.AspirationWindow, 15);

  // The options' hooks write the settings; the snapshot is taken from them.
  static option_list_t options;
  ProgramOptionsInit(&options);
  const char *changes[][2] = {{"AggressiveLMR", "false"}, {"LateMovePruning", "false"}, {"NullMovePruning", "false"},
                              {"AspirationWindow", "40"}, {"PonderCredit", "35"}};
  for (const auto &c : changes) OptionChange(&options, c[0], c[1]);
  EXPECT_EQ(search.UseNull, 1);  // not before the next snapshot
  SearchInit(&SearchOptions);
  EXPECT_EQ(search.UseNull, 0);
  EXPECT_EQ(search.UseNullVer, 1);
  EXPECT_EQ(search.AspirationWindow, 15);  // tuned, the option is not used
  EXPECT_FLOAT_EQ(search.PonderCredit, 0.35f);
  EXPECT_EQ(search.SEDepth, 7);
  for (int d = 1; d < 64; d++) {
    // Non-PV nodes from the third move on, PV nodes from the sixth, one ply.
    EXPECT_EQ(LMRReductionMatrix[0][d][2], 0);
    EXPECT_EQ(LMRReductionMatrix[0][d][3], 1);
    EXPECT_EQ(LMRReductionMatrix[1][d][5], 0);
    EXPECT_EQ(LMRReductionMatrix[1][d][6], 1);
    EXPECT_EQ(LMRReductionMatrix[1][d][63], 1);
  }
  for (int i = 0; i < 16; i++) EXPECT_EQ(FutilityMoveCountArray[i], 512);
}

TEST_F(PVSTest, TreeDumpWritesOneLinePerReturningNode) {
  char path[] = "/tmp/qelchess_dumpXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  LogInit(&LogDump);
  LogSetFile(&LogDump, path);
  LogSetTimeStamp(&LogDump, 0);
  LogSetNewlinePrefix(&LogDump, "");
  LogSetState(&LogDump, 1);
  search.DumpTree = 1;
  board_t b = BoardTestFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  RunSearch(&b, 2);
  search.DumpTree = 0;
  LogSetState(&LogDump, 0);
  LogSetFile(&LogDump, nullptr);

  std::ifstream in(path);
  std::string line, last;
  const std::set<std::string> labels = {"nor", "qui", "tre", "rec", "bai", "re3", "mat", "trb", "nul",
                                        "nuv", "bet", "mdp", "d50", "stm", "raz", "gtb", "eno", "enl"};
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;  // the channel starts its file with a line end
    int id, count, ply, depth, alpha, beta, score, end = 0;
    char key[17], label[4];
    const int fields = sscanf(line.c_str(), "%8d (%8d) [%16[0-9a-f]] p:%d d:%d a:%d b:%d s:%d [%3[a-z0-9]]%n", &id,
                              &count, key, &ply, &depth, &alpha, &beta, &score, label, &end);
    ASSERT_EQ(fields, 9) << line;
    EXPECT_EQ(strlen(key), 16u) << line;
    EXPECT_EQ(labels.count(label), 1u) << line;
    EXPECT_GE(count, 1) << line;
    EXPECT_EQ(line.compare(end, 5, "     "), 0) << line;
    EXPECT_EQ(line.substr(line.size() - 5), ")    ") << line;
    last = line;
    lines++;
  }
  unlink(path);
  EXPECT_EQ(lines, sd_.DumpId);  // every node entered returned
  // The root returns last: number 0, every node below it, mate in one.
  char key[17];
  snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(b.HashKey));
  EXPECT_NE(last.find("       0 ("), std::string::npos) << last;
  EXPECT_NE(last.find(key), std::string::npos) << last;
  EXPECT_NE(last.find("s: 9999"), std::string::npos) << last;
  EXPECT_NE(last.find("(a1a8)"), std::string::npos) << last;
}

}  // namespace
