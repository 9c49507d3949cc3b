// Move ordering: the stages of the pickers, what each stage hands out and
// skips, the scores, and the history table with its rescale.
#include <algorithm>
#include <map>
#include <random>

#include "../board/genmove_test_util.h"
#include "search_fixture.h"

namespace {

struct picked_t {
  std::string move;
  int phase;
};

// Every move a picker hands out, with the phase it left behind.
template <class Pick>
std::vector<picked_t> Drain(board_t *board, searchdata_t *sd, Pick pick, int ply, int depth) {
  pickstate_t ps;
  PickStateInit(&ps);
  std::vector<picked_t> out;
  leaf *p = nullptr;
  while (pick(board, sd, &ps, &p, ply, depth)) {
    out.push_back({TestLan(p->move), ps.phase});
    if (out.size() > 1000) break;
  }
  return out;
}

std::vector<std::string> Moves(const std::vector<picked_t> &picked) {
  std::vector<std::string> out;
  for (const picked_t &p : picked) out.push_back(p.move);
  return out;
}

// Two good pawn captures, a defended pawn the queen should not take, a
// quiet king move for the hash move and two quiet killers.
constexpr const char *STAGES = "4k3/8/8/3p3p/1b2P1p1/2N5/8/3Q2K1 w - - 0 1";

class SortTest : public SearchTest {
 protected:
  void SetKillers(int ply, const board_t &b, const char *k1, const char *k2) {
    sd_.killer1[ply] = k1 ? TestMove(b, k1) & MOVEMASK : 0;
    sd_.killer2[ply] = k2 ? TestMove(b, k2) & MOVEMASK : 0;
  }
};

TEST_F(SortTest, StagesComeInOrderAndTellWhereTheMoveCameFrom) {
  board_t b = BoardTestFen(STAGES);
  const int ply = 3;
  sd_.Hashmv[ply] = TestMove(b, "g1h1") & MOVEMASK;
  SetKillers(ply, b, "c3e2", "d1d4");
  HistoryGood(sd_.history, &b, TestMove(b, "d1f3"), 6);

  const std::vector<picked_t> got = Drain(&b, &sd_, PhasePick, ply, 5);
  ASSERT_GE(got.size(), 8u);
  const std::vector<picked_t> head(got.begin(), got.begin() + 7);
  const std::vector<std::pair<std::string, int>> want = {
      {"g1h1", PICK_CAPTURES},       // the hash move
      {"e4d5", PICK_GOOD_CAPTURES},  // pawn takes pawn before knight and queen take it
      {"c3d5", PICK_GOOD_CAPTURES},
      {"d1d5", PICK_GOOD_CAPTURES},
      {"c3e2", PICK_KILLER2},        // killer 1
      {"d1d4", PICK_QUIET_GEN},      // killer 2
      {"d1f3", PICK_QUIETS},         // the quiet move with history first
  };
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(head[i].move, want[i].first) << i;
    EXPECT_EQ(head[i].phase, want[i].second) << i;
  }
  // The queen's capture of a defended pawn comes after every quiet move.
  EXPECT_EQ(got.back().move, "d1g4");
  EXPECT_EQ(got.back().phase, PICK_BAD_CAPTURES);
  for (size_t i = 7; i + 1 < got.size(); i++) EXPECT_EQ(got[i].phase, PICK_QUIETS) << got[i].move;

  // Every pseudo-legal move exactly once.
  movelist_t all;
  GenPseudoMoves(&b, &all);
  EXPECT_EQ(genmove_test::Sorted(Moves(got)), genmove_test::Sorted(genmove_test::Coords(all)));
}

// Special cases of the hash move and the killers, each handed out once.
TEST_F(SortTest, HashMoveAndKillersAreNeverHandedOutTwice) {
  struct case_t {
    const char *name;
    const char *hash;  // coordinates, or a foreign move word when null
    const char *k1, *k2;
    const char *first;  // first move handed out
    int first_phase;
  };
  const case_t cases[] = {
      // A hash move from a key collision: skipped, captures come first.
      {"not pseudo-legal", nullptr, nullptr, nullptr, "e4d5", PICK_GOOD_CAPTURES},
      // A killer that is a capture here is a capture, not a killer.
      {"killer is a capture", "g1h1", "c3d5", "d1d4", "g1h1", PICK_CAPTURES},
      // A killer equal to the hash move.
      {"killer is the hash move", "g1h1", "g1h1", "c3e2", "g1h1", PICK_CAPTURES},
      // A losing capture as the hash move comes first and not again at the end.
      {"hash is a losing capture", "d1g4", "c3e2", nullptr, "d1g4", PICK_CAPTURES},
  };
  for (const case_t &c : cases) {
    SCOPED_TRACE(c.name);
    board_t b = BoardTestFen(STAGES);
    SearchDataInit(&sd_);
    const int ply = 7;
    sd_.Hashmv[ply] = c.hash ? TestMove(b, c.hash) & MOVEMASK : MoveWord(A1, A8);
    SetKillers(ply, b, c.k1, c.k2);
    const std::vector<picked_t> got = Drain(&b, &sd_, PhasePick, ply, 5);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].move, c.first);
    EXPECT_EQ(got[0].phase, c.first_phase);
    std::map<std::string, int> seen;
    for (const picked_t &p : got) EXPECT_EQ(++seen[p.move], 1) << p.move;
    movelist_t all;
    GenPseudoMoves(&b, &all);
    EXPECT_EQ(got.size(), static_cast<size_t>(all.gencnt));
  }
}

// Over many positions, with hash moves and killers taken from other
// positions (often foreign here), the ordinary picker hands out exactly the
// pseudo-legal moves and the check picker exactly the evasions.
TEST_F(SortTest, PickersHandOutEveryMoveOnceWhateverTheHints) {
  std::mt19937 rng(4711);
  std::vector<int> foreign;
  int positions = 0;
  for (const board_t &pos : genmove_test::WacAndPlayouts(6, 99)) {
    board_t b = pos;
    movelist_t all;
    if (b.in_check)
      GenPseudoCheckEscapes(&b, &all);
    else
      GenPseudoMoves(&b, &all);
    for (int i = 0; i < all.gencnt; i++) foreign.push_back(all.moves[i].move & MOVEMASK);
    const int ply = 2 + static_cast<int>(rng() % 10);
    auto hint = [&] {
      // Half from this position, half from anywhere seen so far.
      if (all.gencnt && rng() % 2) return all.moves[rng() % all.gencnt].move & MOVEMASK;
      return foreign[rng() % foreign.size()];
    };
    sd_.Hashmv[ply] = hint();
    sd_.killer1[ply] = hint();
    sd_.killer2[ply] = hint();
    if (sd_.killer2[ply] == sd_.killer1[ply]) sd_.killer2[ply] = 0;
    const std::vector<picked_t> got = b.in_check ? Drain(&b, &sd_, PhasePick1, ply, 4)
                                               : Drain(&b, &sd_, PhasePick, ply, 4);
    EXPECT_EQ(genmove_test::Sorted(Moves(got)), genmove_test::Sorted(genmove_test::Coords(all)))
        << BoardTestToFen(b);
    EXPECT_TRUE(BoardIsEqual(&b, &pos) == 0);
    positions++;
  }
  EXPECT_GT(positions, 1000);
}

TEST_F(SortTest, QuietMovesComeInTheOrderOfRepeatedSelection) {
  // Few distinct history values, so that most scores tie: the picker must hand
  // the quiet moves out exactly as selecting and swapping to the front does.
  std::mt19937 rng(1213);
  int lists = 0;
  for (const board_t &pos : genmove_test::WacAndPlayouts(6, 99)) {
    board_t b = pos;
    if (b.in_check) continue;
    for (int i = 0; i < HISTORY_SIZE; i++) sd_.history->history[i] = 64 * static_cast<int>(rng() % 3);
    const int ply = 3;
    sd_.Hashmv[ply] = sd_.killer1[ply] = sd_.killer2[ply] = 0;
    std::vector<std::string> got;
    for (const picked_t &p : Drain(&b, &sd_, PhasePick, ply, 4))
      if (p.phase == PICK_QUIETS) got.push_back(p.move);
    movelist_t ref;
    GenPseudoNonCaptures(&b, &ref);
    std::vector<std::string> want;
    for (int i = 0; i < ref.gencnt; i++) {
      leaf &l = ref.moves[i];
      l.score = HistoryGet(sd_.history, &b, l.move) + ((l.move & CASTLING) ? 500 : 0);
    }
    for (int i = 0; i < ref.gencnt; i++) {
      MoveListPickSel(&ref, ref.moves + i);
      want.push_back(TestLan(ref.moves[i].move));
    }
    ASSERT_EQ(got, want) << BoardTestToFen(b);
    lists += ref.gencnt >= 8;
  }
  EXPECT_GT(lists, 500);
}

// Black's rook checks along the first rank: the king steps off it, or the
// bishop takes the rook.
constexpr const char *CHECK = "4k3/8/8/8/8/2B2N2/8/r3K3 w - - 0 1";

TEST_F(SortTest, EvasionsHashMoveFirstThenCapturesThenKillers) {
  board_t b = BoardTestFen(CHECK);
  ASSERT_TRUE(b.in_check);
  const int ply = 4;
  sd_.Hashmv[ply] = TestMove(b, "e1f2") & MOVEMASK;
  sd_.killer1[ply - 2] = TestMove(b, "e1e2") & MOVEMASK;  // a killer two plies up counts too
  const std::vector<picked_t> got = Drain(&b, &sd_, PhasePick1, ply, 4);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0].move, "e1f2");
  EXPECT_EQ(got[1].move, "c3a1");
  EXPECT_EQ(got[2].move, "e1e2");
  for (const picked_t &p : got) EXPECT_EQ(p.phase, PICK_QUIETS);
  movelist_t all;
  GenPseudoCheckEscapes(&b, &all);
  EXPECT_EQ(genmove_test::Sorted(Moves(got)), genmove_test::Sorted(genmove_test::Coords(all)));
}

TEST_F(SortTest, EvasionScores) {
  board_t b = BoardTestFen(CHECK);
  const int ply = 1;
  const int bonus = 12345 * 64;  // one history counter, read back / 64
  movelist_t list;
  GenPseudoCheckEscapes(&b, &list);
  const int kd2 = TestMove(b, "e1d2");
  sd_.history->history[D2 * 12 + white * 6 + (king - 1)] = bonus;
  SortMoves(&b, &sd_, &list, ply);
  for (int i = 0; i < list.gencnt; i++) {
    const int m = list.moves[i].move;
    int want = -49999;
    if (b.cboard[MoveTo(m)] != empty)
      want = evals.Value[b.cboard[MoveTo(m)]] + evals.ValueK - evals.Value[b.cboard[MoveFrom(m)]] - 49999;
    if ((m & MOVEMASK) == (kd2 & MOVEMASK)) want += bonus / 64;
    EXPECT_EQ(list.moves[i].score, want) << TestLan(m);
  }
}

TEST_F(SortTest, UnstoppablePawnMovesGetABonus) {
  // The a-pawn has no black pawn ahead on its own or the b-file; the h-pawn has one on g6.
  board_t b = BoardTestFen("4k3/8/6p1/8/8/8/P6P/4K3 w - - 0 1");
  movelist_t root;
  GenMoves(&b, &root);
  SortRoot(&b, &root);
  std::map<std::string, int> score;
  for (int i = 0; i < root.gencnt; i++) score[TestLan(root.moves[i].move)] = root.moves[i].score;
  auto quiet = [&](const char *lan) {
    const int m = TestMove(b, lan);
    return SwapOff(&b, m) - 3000 + taxicab[MoveFrom(m)][D5] - taxicab[MoveTo(m)][E4];
  };
  EXPECT_EQ(score["a2a3"], quiet("a2a3") + 50);
  EXPECT_EQ(score["h2h3"], quiet("h2h3"));
  EXPECT_EQ(score["e1d2"], quiet("e1d2"));
  // Among equals, moves from afar towards the centre come first.
  EXPECT_GT(score["e1d2"], score["e1f1"]);

  // The same bonus for an evasion.
  board_t c = BoardTestFen("4k3/8/6p1/8/8/8/P6P/r3K3 w - - 0 1");
  movelist_t ev;
  GenPseudoCheckEscapes(&c, &ev);
  SortMoves(&c, &sd_, &ev, 1);
  for (int i = 0; i < ev.gencnt; i++) EXPECT_EQ(ev.moves[i].score, -49999) << TestLan(ev.moves[i].move);
}

TEST_F(SortTest, RootCapturesByGainOrExchange) {
  // Pawn takes an undefended knight: gain; queen takes a defended pawn: exchange.
  board_t b = BoardTestFen("4k3/8/2p5/1p1n4/4P3/8/8/1Q2K3 w - - 0 1");
  movelist_t root;
  GenMoves(&b, &root);
  SortRoot(&b, &root);
  std::map<std::string, int> score;
  for (int i = 0; i < root.gencnt; i++) score[TestLan(root.moves[i].move)] = root.moves[i].score;
  const int exd5 = TestMove(b, "e4d5"), qxb5 = TestMove(b, "b1b5");
  EXPECT_EQ(score["e4d5"], evals.Value[knight] - evals.Value[pawn] - 1000 + taxicab[E4][D5] - taxicab[D5][E4]);
  EXPECT_EQ(score["b1b5"], SwapOff(&b, qxb5) - 1000 + taxicab[B1][D5] - taxicab[B5][E4]);
  EXPECT_LT(SwapOff(&b, qxb5), 0);
  EXPECT_NE(exd5, 0);
}

TEST_F(SortTest, QuiescencePickerCapturesThenSafeChecksOnlyAtItsFirstPly) {
  // Captures: Rxd5 (pawn, defended by nothing). Quiet checks: Re8+ is safe,
  // Qh5+ ... (the queen on h5 is taken by the g6 pawn).
  board_t b = BoardTestFen("7k/6p1/8/3p4/8/8/4R3/4K2Q w - - 0 1");
  const std::vector<picked_t> at_minus1 = Drain(&b, &sd_, PhasePickQuiesce, 1, -1);
  movelist_t caps;
  GenPseudoCaptures(&b, &caps);
  ASSERT_EQ(at_minus1.size(), static_cast<size_t>(caps.gencnt));
  for (const picked_t &p : at_minus1) EXPECT_EQ(p.phase, PICK_GOOD_CAPTURES);

  const std::vector<picked_t> at0 = Drain(&b, &sd_, PhasePickQuiesce, 1, 0);
  ASSERT_GT(at0.size(), at_minus1.size());
  movelist_t checks;
  GenPseudoQuietChecks(&b, &checks);
  int safe = 0;
  for (int i = 0; i < checks.gencnt; i++) safe += SwapOff(&b, checks.moves[i].move) >= 0;
  EXPECT_EQ(at0.size() - at_minus1.size(), static_cast<size_t>(safe));
  EXPECT_LT(safe, checks.gencnt);  // some check loses the piece
  for (size_t i = at_minus1.size(); i < at0.size(); i++) {
    EXPECT_EQ(at0[i].phase, PICK_QUIET_CHECKS);
    EXPECT_GE(SwapOff(&b, TestMove(b, at0[i].move.c_str())), 0) << at0[i].move;
  }
}

TEST_F(SortTest, CaptureScores) {
  board_t b = BoardTestFen("1n2k3/P7/8/3q4/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(SortCaptureScore(&b, TestMove(b, "e4d5")), 128 * evals.Value[queen] - evals.Value[pawn]);
  EXPECT_EQ(SortCaptureScore(&b, TestMove(b, "a7b8q")), 256000 + queen);
  EXPECT_EQ(SortCaptureScore(&b, TestMove(b, "a7a8n")), 256000 + knight);
  // En passant: the target square is empty.
  board_t e = BoardTestFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(SortCaptureScore(&e, TestMove(e, "e5d6")), -evals.Value[pawn]);
}

TEST_F(SortTest, KillersKeepTheFirstAndTheLatestOther) {
  board_t b = BoardTestFen(STAGES);
  const int a = TestMove(b, "g1h1"), c = TestMove(b, "c3e2"), d = TestMove(b, "d1d4");
  KillerUpdate(&sd_, 5, a);
  KillerUpdate(&sd_, 5, c);
  KillerUpdate(&sd_, 5, a);  // killer 1 again: no change
  EXPECT_EQ(sd_.killer1[5], a & MOVEMASK);
  EXPECT_EQ(sd_.killer2[5], c & MOVEMASK);
  KillerUpdate(&sd_, 5, d);
  EXPECT_EQ(sd_.killer1[5], a & MOVEMASK);
  EXPECT_EQ(sd_.killer2[5], d & MOVEMASK);
  int capture = TestMove(b, "e4d5");
  undo_t undo;
  MoveMakeS(&b, &capture, &undo);  // the made move carries the captured pawn
  MoveUnMakeS(&b, &undo);
  KillerUpdate(&sd_, 6, capture);
  EXPECT_EQ(sd_.killer1[6], 0);
}

class HistoryTest : public SearchTest {};

TEST_F(HistoryTest, FourRewardsAtDepthTenRescale) {
  board_t b = BoardTestFen("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  const int move = TestMove(b, "g1f3");
  history_t h;
  HistoryInit(&h);
  const int index = F3 * 12 + white * 6 + (knight - 1);
  for (int i = 1; i <= 3; i++) {
    HistoryGood(&h, &b, move, 10);
    EXPECT_EQ(h.history[index], i * 274700);
    EXPECT_EQ(h.history_max, HISTORY_CEILING - i * 9917);
    EXPECT_EQ(h.history_fill, i * 274700);
  }
  HistoryGood(&h, &b, move, 10);
  const int shift = 4 * 9917;
  EXPECT_EQ(h.history_max, HISTORY_CEILING);
  EXPECT_EQ(h.history[index], HISTORY_CEILING / 2);
  EXPECT_EQ(h.history[0], shift / 2);
  EXPECT_EQ(h.history[HISTORY_SIZE - 1], shift / 2);
  EXPECT_EQ(h.history_fill, HISTORY_CEILING / 2);
  EXPECT_EQ(HistoryGet(&h, &b, move), (HISTORY_CEILING / 2) >> 6);
}

TEST_F(HistoryTest, CountersStayBelowTheCeilingUnderManyRewards) {
  board_t b = BoardTestFen("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  movelist_t quiet;
  GenPseudoNonCaptures(&b, &quiet);
  history_t h;
  HistoryInit(&h);
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; i++) {
    HistoryGood(&h, &b, quiet.moves[rng() % quiet.gencnt].move, 1 + static_cast<int>(rng() % 20));
    ASSERT_LE(h.history_fill, h.history_max);
  }
  for (int c : h.history) {
    EXPECT_GE(c, 0);
    EXPECT_LT(c, HISTORY_CEILING);
  }
  for (int i = 0; i < quiet.gencnt; i++) EXPECT_LT(HistoryGet(&h, &b, quiet.moves[i].move), 16384);
}

TEST_F(HistoryTest, IgnoresCapturesPromotionsAndForeignMoves) {
  // White to move: a pawn can take on d5 or promote on a8; h1h2 starts on
  // an empty square, e8e7 on a black piece.
  board_t b = BoardTestFen("4k3/P7/8/3p4/4P3/8/8/4K3 w - - 0 1");
  int made = TestMove(b, "e4d5");
  undo_t undo;
  MoveMakeS(&b, &made, &undo);
  MoveUnMakeS(&b, &undo);
  const int moves[] = {
      TestMove(b, "e4d5"),  // target occupied
      made,                 // captured-piece bits
      TestMove(b, "a7a8q"), // promotion
      MoveWord(H1, H2),     // from an empty square
      MoveWord(E8, E7),     // the other side's king
  };
  history_t h;
  HistoryInit(&h);
  for (int m : moves) {
    HistoryGood(&h, &b, m, 12);
    EXPECT_EQ(HistoryGet(&h, &b, m), 0);
  }
  EXPECT_EQ(h.history_max, HISTORY_CEILING);
  for (int c : h.history) EXPECT_EQ(c, 0);
}

}  // namespace
