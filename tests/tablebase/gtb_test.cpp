/*
 * Checks the engine's Gaviota tablebase layer against the reader library itself and against
 * distances written out by hand. StartOn sets the global GTB to one directory and scheme;
 * DirectProbe then asks the library with piece lists read from the FEN text, and Expected turns
 * that answer into an engine score. Since this second path bypasses the engine's board, a mistake
 * in handing over the position shows as a difference. The tests are built when QEL_HAVE_GAVIOTATB
 * is defined, and those that expect hits need the table files under /usr/share/gaviotatb.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../board/board_tables.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/movelist.h"
#include "record/protocol.h"
#include "tablebase/gtb.h"

#ifdef QEL_HAVE_GAVIOTATB
#include <gtb-probe.h>

namespace {

// The number in the directory name is the compression scheme of its files, and StartOn must be
// given the same one for a probe to succeed.
const char *const GTB4 = "/usr/share/gaviotatb/gtb4";
const char *const GTB2 = "/usr/share/gaviotatb/gtb2";

// The reader answering with the given directory and scheme, as at start-up.
void StartOn(const char *path, int scheme = 4) {
  BoardTestTables();
  // GTBInit puts the settings back to their defaults, so nothing from an earlier test carries
  // over. Path, scheme and cache size come before GTBSync, so that a single start applies them
  // all.
  GTBInit(&GTB);
  GTBSetPath(&GTB, path);
  GTBSetScheme(&GTB, scheme);
  GTBSetCacheSize(&GTB, GTBCacheBytes(4));
  GTBSync(&GTB);
}

// What the reader says of a FEN, with the piece lists built from the FEN text
// itself (not from the engine's board).
struct direct_t {
  bool found;
  unsigned res;
  // Stays 0 after a win/draw/loss probe, which returns no distance.
  unsigned plies;
};
direct_t DirectProbe(const std::string &fen, bool dtm = true) {
  // Six entries hold at most five pieces a side, because the end marker needs one too.
  unsigned sq[2][6], n[2] = {0, 0};
  unsigned char pc[2][6];
  // FEN begins with the eighth rank, so rank starts at 7 and squares count from a1 = 0. In
  // "8/8/8/4k3/8/8/8/4K2Q" three slashes bring rank to 4 and the digit brings file to 4, which
  // puts the black king on 4 * 8 + 4 = 36, e5.
  int rank = 7, file = 0;
  size_t i = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    const char c = fen[i];
    if (c == '/') {
      rank--;
      file = 0;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else {
      const int colour = isupper(static_cast<unsigned char>(c)) ? 0 : 1;
      // The leading blank makes a letter's index equal to the library's piece code: p is 1, n is
      // 2, and so on up to k, which is 6.
      const char *kinds = " pnbrqk";
      const unsigned char kind =
          static_cast<unsigned char>(std::string(kinds).find(static_cast<char>(tolower(c))));
      sq[colour][n[colour]] = static_cast<unsigned>(rank * 8 + file);
      pc[colour][n[colour]++] = kind;
      file++;
    }
  }
  for (int c = 0; c < 2; c++) {
    // The library takes no piece count; it reads each list up to these markers.
    sq[c][n[c]] = tb_NOSQUARE;
    pc[c][n[c]] = tb_NOPIECE;
  }
  // The loop stopped at the blank after the piece placement, so the next character is the side to
  // move.
  const unsigned stm = fen.at(i + 1) == 'w' ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  direct_t d{false, tb_UNKNOWN, 0};
  // Both probes are told that there is no en-passant square and no castling right, so a FEN passed
  // in must have neither.
  if (dtm)
    d.found = tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, sq[0], sq[1], pc[0], pc[1], &d.res, &d.plies);
  else
    d.found = tb_probe_WDL_hard(stm, tb_NOSQUARE, tb_NOCASTLE, sq[0], sq[1], pc[0], pc[1], &d.res);
  return d;
}

// The engine score that a reader answer stands for, from the side to move's view.
int Expected(const std::string &fen, const direct_t &d, int plies) {
  // The library names the winner by colour, while an engine score is seen from the side to move. A
  // white win in 13 plies is 10000 - 13 = 9987 with White to move and -9987 with Black to move.
  // The distance is a separate parameter because a win/draw/loss answer has none of its own.
  const unsigned stm = fen.find(" w ") != std::string::npos ? 0 : 1;
  if (d.res == tb_WMATE) return stm == 0 ? 10000 - plies : plies - 10000;
  if (d.res == tb_BMATE) return stm == 1 ? 10000 - plies : plies - 10000;
  return 0;
}

std::string FenOf(const board_t &board) { return BoardTestToFen(board); }

// Adds up several of the library's counters. The sum means nothing by itself; callers compare it
// before and after a call to see whether the library was reached.
uint64_t ReaderProbes() {
  TB_STATS st;
  tbstats_get(&st);
  // Each counter comes as two 32-bit halves, low half first: {5, 1} stands for 5 + 4294967296.
  auto both = [](const long unsigned int v[2]) { return static_cast<uint64_t>(v[0]) | (static_cast<uint64_t>(v[1]) << 32); };
  return both(st.wdl_hard_prob) + both(st.wdl_soft_prob) + both(st.dtm_hard_prob) + both(st.dtm_soft_prob) +
         both(st.total_hits) + both(st.drive_miss);
}

// Three-piece positions without castling rights or an en-passant square, as DirectProbe requires.
// An entry added here is also used by the query test, which probes the position after each legal
// move.
const char *const Endings[] = {
    // KQK, both sides to move, near and far from mate
    "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
    "8/8/8/4k3/8/8/8/4K2Q b - - 0 1",
    "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1",
    "7k/8/8/8/8/4q3/8/K7 b - - 0 1",
    "7k/8/8/8/8/4q3/8/K7 w - - 0 1",
    // KRK
    "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",
    "8/8/8/3k4/8/8/8/R3K3 b - - 0 1",
    "4k3/8/4K3/8/8/8/8/7R w - - 0 1",
    "8/8/8/8/8/2k5/1r6/K7 w - - 0 1",
    // KPK: wins, draws, black pawns
    "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1",
    "8/8/8/8/8/4k3/4P3/4K3 b - - 0 1",
    "8/4k3/8/4KP2/8/8/8/8 w - - 0 1",
    "8/8/4k3/8/8/8/P7/K7 b - - 0 1",
    "8/8/8/8/8/8/p7/k1K5 b - - 0 1",
    "7k/7P/6K1/8/8/8/8/8 b - - 0 1",
    // KBK and KNK are drawn
    "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/1N2K3 b - - 0 1",
};

TEST(GtbScore, DistanceToMateAgreesWithTheReader) {
  StartOn(GTB4);
  for (const char *fen : Endings) {
    const board_t board = BoardTestFen(fen);
    const direct_t d = DirectProbe(fen);
    // Expected returns 0 for an unknown result as it does for a draw, so a probe without an answer
    // has to stop the test here.
    ASSERT_TRUE(d.found) << fen;
    for (int mode : {GTB_MODE_DTM, GTB_MODE_DTM_ALT}) {
      int flags = 0;
      EXPECT_EQ(GTBScore(&GTB, &board, mode, &flags), Expected(fen, d, static_cast<int>(d.plies)))
          << fen << " mode " << mode;
      EXPECT_EQ(flags, GTB_FOUND) << fen;
    }
  }
}

TEST(GtbScore, KnownDistances) {
  StartOn(GTB4);
  // These scores do not pass through Expected, so a wrong formula shared by it and GTBScore would
  // still be noticed.
  const struct {
    const char *fen;
    int score;
  } cases[] = {
      {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 9999},   // Qg8 mates at once
      {"k5Q1/8/1K6/8/8/8/8/8 b - - 0 1", -10000},  // mated: no ply left
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 9987},   // mate in 13 plies
      {"8/8/8/8/8/8/p7/k1K5 b - - 0 1", 0},       // the king cannot leave the corner
      {"8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", 0},
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    int flags = 0;
    EXPECT_EQ(GTBScore(&GTB, &board, GTB_MODE_DTM, &flags), c.score) << c.fen;
    EXPECT_EQ(flags, GTB_FOUND);
  }
}

TEST(GtbScore, WinDrawLossCountsNoDistance) {
  StartOn(GTB4);
  for (const char *fen : Endings) {
    const board_t board = BoardTestFen(fen);
    const direct_t d = DirectProbe(fen, false);
    ASSERT_TRUE(d.found) << fen;
    // A fixed ply count takes the place of the unknown distance: with 2999 plies a win scores
    // 10000 - 2999 = 7001, below the wins with a known distance in these tests.
    const int expected = Expected(fen, d, GTB_WDL_PLIES);
    int flags = 0;
    EXPECT_EQ(GTBScore(&GTB, &board, GTB_MODE_WDL, &flags), expected) << fen;
    EXPECT_EQ(flags, GTB_FOUND);
    EXPECT_TRUE(expected == 0 || expected == 7001 || expected == -7001);
    // The soft probe answers from memory only: when it answers, it agrees.
    const int soft = GTBScore(&GTB, &board, GTB_MODE_WDL_SOFT, &flags);
    if (flags == GTB_FOUND) {
      EXPECT_EQ(soft, expected) << fen;
    } else {
      EXPECT_EQ(soft, GTB_NO_SCORE);
    }
  }
}

TEST(GtbScore, NotFoundCases) {
  StartOn(GTB4);
  // The first two cases use a position that other tests do find, so the mode alone causes the
  // failure; the modes in use run from 0 to 3.
  const struct {
    const char *fen;
    int mode;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", 4},       // no such mode
      {"8/8/8/4k3/8/8/8/4K2Q w - - 0 1", -1},
      {"8/8/8/4k3/8/8/8/3QK2Q w - - 0 1", 0},      // KQQK: no 4-piece files here
      {"8/8/8/4k3/8/8/8/RN1QK2R w - - 0 1", 1},    // five pieces, no files
      {"8/8/8/4k3/8/8/8/R3K3 w Q - 0 1", 0},       // castling rights: not in tablebases
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    int flags = 0;
    const uint64_t hits = GTB.tbhits;
    EXPECT_EQ(GTBScore(&GTB, &board, c.mode, &flags), GTB_NO_SCORE) << c.fen;
    EXPECT_EQ(flags, GTB_NOT_FOUND);
    EXPECT_EQ(GTB.tbhits, hits);
  }
}

TEST(GtbScore, SixPiecesAndBrokenPositionsNeverReachTheReader) {
  StartOn(GTB4);
  board_t six = BoardTestFen("8/8/8/4k3/8/8/8/RNBQK3 w - - 0 1");
  // Pieces put by hand: no black king; a pawn on the last rank.
  board_t no_king;
  BoardInit(&no_king);
  BoardPut(&no_king, king, white, 4);
  BoardPut(&no_king, queen, white, 7);
  board_t last_rank;
  BoardInit(&last_rank);
  BoardPut(&last_rank, king, white, 4);
  BoardPut(&last_rank, king, black, 36);
  // Squares count from a1 = 0, so 60 = 7 * 8 + 4 is e8, a square where no pawn can stand.
  BoardPut(&last_rank, pawn, white, 60);
  for (const board_t *board : {&six, &no_king, &last_rank}) {
    // GTB_NOT_FOUND alone would not tell a position turned away by GTBScore from one the library
    // looked up in vain. Unchanged counters over the four modes show that it was turned away.
    const uint64_t before = ReaderProbes();
    for (int mode = 0; mode < 4; mode++) {
      int flags = 0;
      EXPECT_EQ(GTBScore(&GTB, board, mode, &flags), GTB_NO_SCORE);
      EXPECT_EQ(flags, GTB_NOT_FOUND);
    }
    EXPECT_EQ(ReaderProbes(), before) << FenOf(*board);
  }
  // A real probe moves the reader's counters, so the check above can fail.
  const uint64_t before = ReaderProbes();
  const board_t kqk = BoardTestFen("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  int flags = 0;
  GTBScore(&GTB, &kqk, GTB_MODE_DTM, &flags);
  EXPECT_GT(ReaderProbes(), before);
}

TEST(GtbPath, MissingOrUnreadableDirectoriesFindNothing) {
  namespace fs = std::filesystem;
  const fs::path tmp = fs::temp_directory_path() / ("qel-gtb-" + std::to_string(getpid()));
  fs::create_directories(tmp / "empty_file");
  // Here a directory bears a table's file name, and the next line makes an empty file with that
  // name. Finding the name must not count as having the table.
  fs::create_directories(tmp / "dir_named_file" / "kqk.gtb.cp4");
  std::ofstream(tmp / "empty_file" / "kqk.gtb.cp4").close();
  // A semicolon separates directories, so ";;;" is a list of empty entries; /etc/passwd exists but
  // is a file, not a directory.
  const std::string paths[] = {
      "/nonexistent/gtb",
      "/etc/passwd",
      "",
      ";;;",
      std::string(3000, 'x'),
      (tmp / "empty_file").string(),
      (tmp / "dir_named_file").string(),
  };
  const board_t board = BoardTestFen("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  for (const std::string &path : paths) {
    StartOn(path.c_str());
    EXPECT_EQ(tb_availability(), 0u) << path;
    int flags = 0;
    EXPECT_EQ(GTBScore(&GTB, &board, GTB_MODE_DTM, &flags), GTB_NO_SCORE) << path;
    EXPECT_EQ(flags, GTB_NOT_FOUND);
    movelist_t list;
    GTBQuery(&GTB, &board, &list);
    // Moves whose resulting position is not found are left out, so without tables the list is
    // empty rather than full of moves without scores.
    EXPECT_EQ(list.gencnt, 0);
  }
  // A broken directory does not spoil a good one next to it.
  StartOn(((tmp / "empty_file").string() + ";" + GTB4).c_str());
  int flags = 0;
  EXPECT_EQ(GTBScore(&GTB, &board, GTB_MODE_DTM, &flags), 9987);
  fs::remove_all(tmp);
}

// What a console run prints at start-up for the directories it was given: a
// path lacking every 3-piece file, one with part of them, one with all.
TEST(GtbShow, AvailabilityLinesForNoneSomeAndAllThreePieceFiles) {
  namespace fs = std::filesystem;
  const fs::path tmp = fs::temp_directory_path() / ("qel-gtbshow-" + std::to_string(getpid()));
  fs::create_directories(tmp / "none");
  fs::create_directories(tmp / "part");
  // KPK, KBK and KNK are left out, which makes the 3-piece set incomplete.
  for (const char *name : {"kqk.gtb.cp4", "krk.gtb.cp4"})
    fs::create_symlink(fs::path(GTB4) / name, tmp / "part" / name);
  const struct {
    std::string path;
    const char *three;
  } cases[] = {
      {(tmp / "none").string(), "No 3-pc GTBs available\n"},
      {(tmp / "part").string(), "Some 3-pc GTBs available\n"},
      {GTB4, "3-pc GTBs complete\n"},
  };
  const int console = Protocol.console;
  ProtocolSetConsole(&Protocol, 1);
  for (const auto &c : cases) {
    // The reader starts before the capture begins, so anything printed during the start stays out
    // of the compared text.
    StartOn(c.path.c_str());
    ::testing::internal::CaptureStdout();
    GTBShow(&GTB);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The last two lines hold as long as the installed directory has no 4- or 5-piece tables;
    // adding some there would change them.
    EXPECT_EQ(out, std::string(c.three) + "No 4-pc GTBs available\nNo 5-pc GTBs available\n") << c.path;
  }
  ProtocolSetConsole(&Protocol, console);
  fs::remove_all(tmp);
}

TEST(GtbSync, SchemeSelectsTheFiles) {
  const board_t board = BoardTestFen("8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
  const struct {
    const char *path;
    int scheme;
    bool found;
  } cases[] = {
      {GTB2, 2, true},
      {GTB2, 4, false},  // the ".gtb.cp4" files are not in gtb2
      {GTB4, 2, false},
      {"/usr/share/gaviotatb/gtb1", 1, true},
      {"/usr/share/gaviotatb/gtb3", 3, true},
  };
  for (const auto &c : cases) {
    StartOn(c.path, c.scheme);
    int flags = 0;
    const int score = GTBScore(&GTB, &board, GTB_MODE_DTM, &flags);
    EXPECT_EQ(flags == GTB_FOUND, c.found) << c.path << " scheme " << c.scheme;
    EXPECT_EQ(tb_availability() != 0, c.found);
    if (c.found) {
      // More than 9744 means a mate in fewer than 256 plies, so this is a real distance and not
      // the 7001 of a win without one.
      EXPECT_GT(score, 9744);
    }
  }
  // A changed scheme restarts the reader at the next probe.
  StartOn(GTB2, 4);
  // The reader was started with a scheme that finds nothing in this directory. The setter merely
  // marks the change; GTBScore below has to restart the reader itself, since the test does not
  // call GTBSync.
  GTBSetScheme(&GTB, 2);
  EXPECT_EQ(GTB.state, GTB_STATE_CHANGED);
  int flags = 0;
  GTBScore(&GTB, &board, GTB_MODE_DTM, &flags);
  EXPECT_EQ(flags, GTB_FOUND);
  EXPECT_EQ(GTB.state, GTB_STATE_SYNCED);
}

// The state is NEW until the first GTBSync makes it SYNCED. After that a setter turns it to
// CHANGED, and the next sync brings it back.
TEST(GtbSync, StatesAndSetters) {
  BoardTestTables();
  GTBInit(&GTB);
  EXPECT_EQ(GTB.state, GTB_STATE_NEW);
  EXPECT_EQ(GTB.scheme, 4);
  // 32 * 1048576 bytes, or 32 MiB.
  EXPECT_EQ(GTB.cache_size, 33554432u);
  EXPECT_EQ(GTB.wdl_fraction, 96);
  EXPECT_EQ(GTB.verbosity, 1);
  EXPECT_EQ(GTB.have_libgtb, 1);
  // Before the first start every setter leaves the reader to be started.
  GTBSetPath(&GTB, GTB4);
  GTBSetCacheSize(&GTB, 8u << 20);
  EXPECT_EQ(GTB.state, GTB_STATE_NEW);
  GTBSync(&GTB);
  EXPECT_EQ(GTB.state, GTB_STATE_SYNCED);
  GTBSync(&GTB);
  EXPECT_EQ(GTB.state, GTB_STATE_SYNCED);
  // Path and scheme are set to the values they already have, and the state must still change: a
  // setter marks a change without comparing old and new.
  void (*const setters[])() = {
      [] { GTBSetPath(&GTB, GTB4); },           [] { GTBSetCacheSize(&GTB, 4u << 20); },
      [] { GTBSetScheme(&GTB, 4); },            [] { GTBSetWdlFraction(&GTB, 50); },
      [] { GTBSetVerbosity(&GTB, 0); },
  };
  for (auto set : setters) {
    set();
    EXPECT_EQ(GTB.state, GTB_STATE_CHANGED);
    set();
    EXPECT_EQ(GTB.state, GTB_STATE_CHANGED);
    GTBSync(&GTB);
    EXPECT_EQ(GTB.state, GTB_STATE_SYNCED);
  }
  // A scheme out of range is ignored.
  for (int bad : {-1, 5, 1000}) {
    GTBSetScheme(&GTB, bad);
    EXPECT_EQ(GTB.scheme, 4);
    EXPECT_EQ(GTB.state, GTB_STATE_SYNCED);
  }
}

TEST(GtbSync, CacheBytesClampedToTheOptionRange) {
  // The limits are 4 and 1000 megabytes. The two INT64 extremes need the limit applied before the
  // conversion to bytes, which would overflow on them.
  const struct {
    int64_t mb;
    uint64_t bytes;
  } cases[] = {
      {-5, 4u << 20}, {0, 4u << 20}, {4, 4u << 20}, {16, 16u << 20}, {1000, 1000ull << 20},
      {1001, 1000ull << 20}, {INT64_MAX, 1000ull << 20}, {INT64_MIN, 4u << 20},
  };
  for (const auto &c : cases) EXPECT_EQ(GTBCacheBytes(c.mb), c.bytes) << c.mb;
}

TEST(GtbQuery, EveryLegalMoveScoredFromTheMoversView) {
  StartOn(GTB4);
  for (const char *fen : Endings) {
    const board_t board = BoardTestFen(fen);
    movelist_t legal, list;
    GenMoves(&board, &legal);
    GTBQuery(&GTB, &board, &list);
    // Moves that capture the last piece reach king against king, which no
    // file holds; every other successor is known.
    int to_bare_kings = 0;
    for (int i = 0; i < legal.gencnt; i++) {
      // Each move is made on a copy, so board stays the root position for the next one.
      board_t next = board;
      MoveMake(&next, legal.moves[i].move);
      // The two friends bitboards together hold one bit for each piece on the board, so a count of
      // 2 leaves just the kings.
      if (nbits(next.friends[0] | next.friends[1]) == 2) to_bare_kings++;
    }
    // Listed and excluded moves must add up to the legal ones, so a move dropped for another
    // reason fails here.
    ASSERT_EQ(list.gencnt + to_bare_kings, legal.gencnt) << fen;
    for (int i = 0; i < list.gencnt; i++) {
      EXPECT_TRUE(MoveListContains(&legal, list.moves[i].move));
      board_t next = board;
      MoveMake(&next, list.moves[i].move);
      const std::string next_fen = FenOf(next);
      const direct_t d = DirectProbe(next_fen);
      ASSERT_TRUE(d.found) << next_fen;
      // The mover wins in one ply more than the opponent loses, or the reverse.
      const int r = Expected(next_fen, d, static_cast<int>(d.plies));
      // r is the opponent's score, hence the turned sign. If the opponent is mated in 12 plies, r
      // is -9988 and the mover gets 10000 - 13 = 9987. If the opponent wins in 11, r is 9989 and
      // the mover gets 12 - 10000 = -9988.
      const int expected = r == 0 ? 0 : r < 0 ? 10000 - (static_cast<int>(d.plies) + 1)
                                              : static_cast<int>(d.plies) + 1 - 10000;
      EXPECT_EQ(list.moves[i].score, expected) << fen << " " << next_fen;
    }
  }
}

TEST(GtbQuery, DrawnEndingScoresEveryMoveZeroAndKeepsTheBoard) {
  StartOn(GTB4);
  const board_t board = BoardTestFen("8/8/8/4k3/8/8/8/1N2K3 w - - 0 1");
  const board_t before = board;
  movelist_t legal, list;
  GenMoves(&board, &legal);
  GTBQuery(&GTB, &board, &list);
  // Black has a bare king, so no white move captures anything and each position reached is still
  // king and knight against king, which the tables hold.
  ASSERT_EQ(list.gencnt, legal.gencnt);
  for (int i = 0; i < list.gencnt; i++) {
    EXPECT_EQ(list.moves[i].move, legal.moves[i].move);  // generation order
    EXPECT_EQ(list.moves[i].score, 0);
  }
  // BoardIsEqual returns 0 for equal boards, in the manner of memcmp.
  EXPECT_EQ(BoardIsEqual(&board, &before), 0);
  // The best move of a won ending is one that keeps the shortest mate.
  const board_t kqk = BoardTestFen("8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  GTBQuery(&GTB, &kqk, &list);
  const leaf *best = MoveListPickBest(&list);
  ASSERT_NE(best, nullptr);
  // The same 9987 that GTBScore gives for this position, a mate in 13 plies, so query and score
  // agree on the root.
  EXPECT_EQ(best->score, 9987);
}

TEST(GtbStats, HitsCountFoundProbesOnly) {
  StartOn(GTB4);
  GTBResetStats(&GTB);
  const board_t known = BoardTestFen("8/8/8/8/8/4k3/4P3/4K3 w - - 0 1");
  const board_t unknown = BoardTestFen("8/8/8/4k3/8/8/8/3QK2Q w - - 0 1");
  int flags = 0;
  // Of these 20 probes the 10 for KQQK find no table and must leave the count alone.
  for (int i = 0; i < 10; i++) {
    GTBScore(&GTB, &known, GTB_MODE_WDL, &flags);
    GTBScore(&GTB, &unknown, GTB_MODE_WDL, &flags);
  }
  EXPECT_EQ(GTB.tbhits, 10u);
  GTBResetStats(&GTB);
  EXPECT_EQ(GTB.tbhits, 0u);
}

}  // namespace
#endif
