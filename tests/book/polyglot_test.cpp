// The Polyglot reader: the binary search at the file's edges, odd file sizes,
// move conversion, the header of the converter, and books made by the
// reference Polyglot tool from real games.
#include "book/polyglot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/square.h"
#include "book/book.h"
#include "book/pgheader.h"
#include "book_fixture.h"
#include "record/game.h"
#include "record/pgn.h"

namespace {

// Query goes straight to PolyglotBookQuery, not through BookQuery, so the tests see what the
// search and the move conversion return, even words that are no legal move on the board.
class PolyglotTest : public BookTest {
 protected:
  // Queries a Polyglot file written from records, unfiltered.
  std::vector<std::pair<int, int>> Query(const std::string &bytes, const board_t &board) {
    // Each call overwrites the same p.bin, so a test can run many small files through one fixture;
    // the file has to be there before BookSetFile and the query use it.
    Write("p.bin", bytes);
    BookSetFile(&book_, "p.bin");
    movelist_t list;
    PolyglotBookQuery(&book_, &board, &list);
    return Moves(list);
  }
};

TEST_F(PolyglotTest, SearchFindsRunsAnywhereAndNothingBetween) {
  board_t board = Start();
  // Neighbouring keys are made as k - 1 and k + 1, so a search that ends one entry off lands on a
  // wrong key and shows up as an extra or missing move.
  const uint64_t k = board.HashKey;
  const uint16_t e2e4 = MoveWord(E2, E4), d2d4 = MoveWord(D2, D4);
  using result_t = std::vector<std::pair<int, int>>;
  struct case_t {
    const char *what;
    // Records are listed in ascending key order, which the binary search depends on; PolyglotBytes
    // gets them exactly as written here.
    std::vector<pg_record_t> records;
    // Pairs of move word and weight in file order, not by weight: "at the end" expects weight 5
    // before weight 6.
    result_t want;
  } cases[] = {
      {"alone at index 0", {{k, e2e4, 7, 0}}, {{e2e4, 7}}},
      {"first of a header-less file", {{k, e2e4, 7, 0}, {k, d2d4, 3, 0}, {k + 1, e2e4, 1, 0}}, {{e2e4, 7}, {d2d4, 3}}},
      {"at the end", {{1, e2e4, 1, 0}, {2, e2e4, 1, 0}, {k, d2d4, 5, 0}, {k, e2e4, 6, 0}}, {{d2d4, 5}, {e2e4, 6}}},
      {"in the middle", {{1, e2e4, 1, 0}, {k, d2d4, 5, 0}, {k + 1, e2e4, 1, 0}, {k + 2, e2e4, 1, 0}}, {{d2d4, 5}}},
      {"below every key", {{k + 1, e2e4, 1, 0}, {k + 2, e2e4, 1, 0}}, {}},
      {"above every key", {{k - 2, e2e4, 1, 0}, {k - 1, e2e4, 1, 0}}, {}},
      {"between two keys", {{k - 1, e2e4, 1, 0}, {k + 1, e2e4, 1, 0}}, {}},
      {"empty file", {}, {}},
  };
  for (const case_t &c : cases) EXPECT_EQ(Query(PolyglotBytes(c.records), board), c.want) << c.what;
}

TEST_F(PolyglotTest, FileSizesThatAreNoMultipleOfSixteen) {
  board_t board = Start();
  const uint64_t k = board.HashKey;
  const uint16_t e2e4 = MoveWord(E2, E4);
  // Two entries of 16 bytes make 32. The one for k starts at byte 16, so substr(16, 15) below is
  // that entry less its last byte: the key still matches the board, but the entry is not whole.
  const std::string whole = PolyglotBytes({{1, e2e4, 1, 0}, {k, e2e4, 9, 0}});
  using result_t = std::vector<std::pair<int, int>>;
  // Trailing bytes are no entry; the whole entries are all found.
  EXPECT_EQ(Query(whole + "abcde", board), (result_t{{e2e4, 9}}));
  // The longest possible tail, 47 bytes in all: 47 / 16 still gives two entries. Read as an entry,
  // its key would start with the highest possible bytes.
  EXPECT_EQ(Query(whole + std::string(15, '\xff'), board), (result_t{{e2e4, 9}}));
  // 17 bytes hold one entry, so the search has only index 0 to look at.
  EXPECT_EQ(Query(PolyglotBytes({{k, e2e4, 9, 0}}) + "x", board), (result_t{{e2e4, 9}}));
  // Shorter than one entry: nothing, whatever the bytes.
  EXPECT_EQ(Query(whole.substr(16, 15), board), result_t{});
  EXPECT_EQ(Query("", board), result_t{});
  // A truncated file is still taken as a (sorted, empty) book and answers nothing.
  Write("short.bin", whole.substr(16, 15));
  BookSetFile(&book_, "short.bin");
  movelist_t list;
  Printed([&] { BookQuery(&book_, &board, &list); });
  EXPECT_EQ(book_.type, BOOK_POLYGLOT);
  EXPECT_EQ(list.gencnt, 0);
}

TEST_F(PolyglotTest, AtMostTwoHundredMovesOfOnePosition) {
  board_t board = Start();
  std::vector<pg_record_t> records;
  // The words run from 528 (a2a3, 8 * 64 + 16) to 777, all different and all below 4096, so no
  // promotion bits come in. Most are no legal moves, which is fine as Query does not filter.
  for (int i = 0; i < 250; i++) records.push_back({board.HashKey, static_cast<uint16_t>(MoveWord(A2, A3) + i), 1, 0});
  // A higher key after the run, so the end of the file is not what stops the reading.
  records.push_back({board.HashKey + 1, 1, 1, 0});
  // The size must be exactly PG_MAX_MOVES, not merely within it; the 250 records must stay above
  // that limit for the test to mean anything.
  EXPECT_EQ(Query(PolyglotBytes(records), board).size(), static_cast<size_t>(PG_MAX_MOVES));
}

TEST_F(PolyglotTest, ValidationChecksTheOrderOfTheFirstTenEntries) {
  struct case_t {
    const char *what;
    // Equal neighbours count as sorted, as one position may have several moves. In the last two
    // cases the key that breaks the order is the eleventh and the tenth, one on each side of the
    // limit.
    std::vector<uint64_t> keys;
    int valid;
  } cases[] = {
      {"sorted", {0, 0, 1, 2, 2, 3}, 1},
      {"empty", {}, 1},
      {"descending", {5, 4}, 0},
      {"disorder after the tenth", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}, 1},
      {"disorder at the tenth", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 0},
  };
  for (const case_t &c : cases) {
    std::vector<pg_record_t> records;
    // Move and weight are the same in every record, so the result can depend on the keys alone.
    for (uint64_t key : c.keys) records.push_back({key, 1, 1, 0});
    Write("v.bin", PolyglotBytes(records));
    BookSetFile(&book_, "v.bin");
    EXPECT_EQ(PolyglotBookValidate(&book_), c.valid) << c.what;
  }
  // A file that cannot be opened is invalid and reported, unlike the empty file above, which is
  // valid and has no entries.
  BookSetFile(&book_, "none.bin");
  std::string out = Printed([&] { EXPECT_EQ(PolyglotBookValidate(&book_), 0); });
  EXPECT_EQ(out, "Can't open none.bin\n");
}

TEST_F(PolyglotTest, BooksAreOpenedForReadingOnly) {
  board_t board = Start();
  Write("ro.bin", PolyglotBytes({{board.HashKey, static_cast<uint16_t>(MoveWord(E2, E4)), 1, 0}}));
  // Write permission is taken away, but a process running as root could open the file for writing
  // all the same, so the open mode itself is checked below.
  ASSERT_EQ(chmod("ro.bin", 0444), 0);
  BookSetFile(&book_, "ro.bin");
  movelist_t list;
  Printed([&] { BookQuery(&book_, &board, &list); });
  ASSERT_EQ(list.gencnt, 1);
  // The handle stays open after the query. This has to stop the test on null, since fileno needs a
  // real stream.
  ASSERT_NE(book_.pg_file, nullptr);
  // F_GETFL also returns status flags; O_ACCMODE leaves only the read and write mode to compare.
  EXPECT_EQ(fcntl(fileno(book_.pg_file), F_GETFL) & O_ACCMODE, O_RDONLY);
}

TEST_F(PolyglotTest, MovesConvertToTheEnginesWords) {
  board_t start = Start();
  board_t castle = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  board_t bcastle = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1");
  board_t ep = Position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  // The knight on b8 gives the pawn on a7 a capture that promotes, beside the plain push to a8.
  board_t promo = Position("1n5k/P7/8/8/8/8/8/4K3 w - - 0 1");
  // King and rooks on the standard squares, but under Fischer Random rules.
  board_t frc = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", 1);
  struct case_t {
    const char *what;
    const board_t *board;
    // The word is from * 64 + to, plus 4096 times the promotion code, with a1 as 0 and h8 as 63.
    // So e1h1 is 4 * 64 + 7 = 263 and e8h8 is 60 * 64 + 63 = 3903.
    int pg;
    int want;
  } cases[] = {
      {"e1h1", &castle, 263, MoveWord(E1, G1, 0, CASTLING)},
      {"e1g1", &castle, 262, MoveWord(E1, G1, 0, CASTLING)},
      {"e1a1", &castle, 256, MoveWord(E1, C1, 0, CASTLING)},
      {"e1c1", &castle, 258, MoveWord(E1, C1, 0, CASTLING)},
      {"e8h8", &bcastle, 3903, MoveWord(E8, G8, 0, CASTLING)},
      {"e8g8", &bcastle, 3902, MoveWord(E8, G8, 0, CASTLING)},
      {"e8a8", &bcastle, 3896, MoveWord(E8, C8, 0, CASTLING)},
      {"e8c8", &bcastle, 3898, MoveWord(E8, C8, 0, CASTLING)},
      {"other king move", &castle, MoveWord(E1, F1), MoveWord(E1, F1)},
      {"fischer random e1h1", &frc, 263, 263},
      {"fischer random e1g1", &frc, 262, 262},
      {"en passant", &ep, MoveWord(E5, D6), MoveWord(E5, D6, 0, ENPASSANT)},
      {"pawn push", &start, MoveWord(E2, E4), MoveWord(E2, E4)},
      {"knight", &start, MoveWord(G1, F3), MoveWord(G1, F3)},
      {"promote knight", &promo, MoveWord(A7, A8) + 1 * 4096, MoveWord(A7, A8, knight)},
      {"promote bishop", &promo, MoveWord(A7, A8) + 2 * 4096, MoveWord(A7, A8, bishop)},
      {"promote rook", &promo, MoveWord(A7, A8) + 3 * 4096, MoveWord(A7, A8, rook)},
      {"promote queen", &promo, MoveWord(A7, A8) + 4 * 4096, MoveWord(A7, A8, queen)},
      {"capture promoting", &promo, MoveWord(A7, B8) + 4 * 4096, MoveWord(A7, B8, queen)},
      {"promotion code 5", &promo, MoveWord(A7, A8) + 5 * 4096, 0},
      {"promotion code 7", &promo, MoveWord(A7, A8) + 7 * 4096, 0},
  };
  // Castling is accepted both as king takes rook and as the king's two-square step, and both give
  // the same flagged word. Under Fischer Random rules the word passes through unflagged, and
  // promotion codes above 4 give 0.
  for (const case_t &c : cases) EXPECT_EQ(qelchess_move(c.board, c.pg), c.want) << c.what;
}

TEST_F(PolyglotTest, FischerRandomCastlingEntryIsNeverPlayed) {
  board_t frc = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", 1);
  // Both entries, e1h1 and e1a1, carry the board's own key, so the search does find them. The
  // empty list below therefore comes from BookQuery dropping the unflagged words, not from a
  // missed key.
  Write("f.bin", PolyglotBytes({{frc.HashKey, 263, 10, 0}, {frc.HashKey, 256, 10, 0}}));
  BookSetFile(&book_, "f.bin");
  movelist_t list;
  Printed([&] { BookQuery(&book_, &frc, &list); });
  EXPECT_EQ(list.gencnt, 0);
}

TEST_F(PolyglotTest, HeaderTextAndRawForm) {
  char *header = nullptr;
  ASSERT_EQ(pgheader_create(&header, "normal", "Created by QelChess."), PGHEADER_OK);
  EXPECT_STREQ(header, "@PG@\n1.0\n2\n1\nnormal\nCreated by QelChess.");
  // The third line of the header is one more than the number of variants, the fourth the number
  // itself. The lengths are 5 + 4 + 2 + 2 + 7 and 20 for the comment.
  EXPECT_EQ(strlen(header), 40u);
  char *raw = nullptr;
  unsigned int size = 0;
  ASSERT_EQ(pgheader_create_raw(&raw, header, &size), PGHEADER_OK);
  // 40 characters and the zero byte make 41, which takes six records of 8 text bytes, 6 * 16 = 96
  // bytes.
  ASSERT_EQ(size, 96u);
  // The first half of each record is its key, and zero keys sort before all others, so the header
  // can stand at the front of a sorted book.
  for (int r = 0; r < 6; r++) EXPECT_EQ(std::string(raw + 16 * r, 8), std::string(8, '\0')) << r;
  EXPECT_EQ(std::string(raw + 4 * 16 + 8, 8), "elChess.");
  EXPECT_EQ(std::string(raw + 5 * 16 + 8, 8), std::string(8, '\0'));
  EXPECT_EQ(std::string(raw + 8, 8), "@PG@\n1.0");
  free(raw);
  free(header);

  // An exact multiple of 8 with its zero byte still gets a record of its own.
  ASSERT_EQ(pgheader_create_raw(&raw, "1234567", &size), PGHEADER_OK);
  // Seven characters and the zero byte fill one record; the eight characters below need nine bytes
  // and so a second one.
  EXPECT_EQ(size, 16u);
  free(raw);
  ASSERT_EQ(pgheader_create_raw(&raw, "12345678", &size), PGHEADER_OK);
  EXPECT_EQ(size, 32u);
  free(raw);

  ASSERT_EQ(pgheader_create(&header, "normal\nfischerandom", ""), PGHEADER_OK);
  EXPECT_STREQ(header, "@PG@\n1.0\n3\n2\nnormal\nfischerandom\n");
  free(header);
}

TEST_F(PolyglotTest, HeaderRejectsBadVariants) {
  std::string many = "normal";
  for (int i = 1; i < PGHEADER_MAX_VARIANTS; i++) many += "\nnormal";
  char *header = nullptr;
  ASSERT_EQ(pgheader_create(&header, many.c_str(), "c"), PGHEADER_OK);  // 998 lines
  free(header);
  // free leaves the old address in the pointer, so it is cleared to let the loop check that a
  // failed call sets nothing.
  header = nullptr;
  for (std::string bad : {std::string("Normal"), std::string("two words"), many + "\nnormal"}) {
    EXPECT_EQ(pgheader_create(&header, bad.c_str(), "c"), PGHEADER_BAD_PARAMETER) << bad.substr(0, 20);
    EXPECT_EQ(header, nullptr);
  }
}

// Books made from the test games by the reference tool: every entry it
// wrote for a position on the way through the games is what the reader
// returns, move for move and weight for weight, and all of them are legal.
TEST_F(PolyglotTest, ReadsBooksOfTheReferenceTool) {
  const char *tool = "/usr/games/polyglot";
  struct stat st;
  if (stat(tool, &st) != 0) GTEST_SKIP() << "polyglot is not installed";
  const std::string data = QEL_TEST_DATA;
  int checked = 0, found = 0;
  for (const char *name : {"WorldChamp1886", "tatamast22", "London1851", "Capablanca"}) {
    const std::string pgn = data + "/pgn/" + name + ".pgn";
    const std::string bin = dir_ + "/" + name + ".bin";
    // With -min-game 1 the tool keeps moves that were played in a single game, so even a small
    // collection gives many entries.
    const std::string cmd = std::string(tool) + " make-book -min-game 1 -pgn " + pgn + " -bin " + bin + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Several moves share a key, hence the multimap. It is filled by parsing the whole file,
    // independent of the binary search it is compared with.
    std::multimap<uint64_t, pg_record_t> entries;
    for (const pg_record_t &r : PolyglotParse(Read(bin))) entries.insert({r.key, r});
    ASSERT_FALSE(entries.empty()) << name;

    BookSetFile(&book_, bin.c_str());
    pgn_iter_t iter;
    PGNIterInit(&iter);
    ASSERT_EQ(PGNIterStart(&iter, pgn.c_str()), 1);
    game_t *game = new game_t;
    GameInit(game);
    while (PGNIterNext(&iter, game)) {
      board_t board;
      BoardFromGame(&board, game, -1);
      for (int i = 0; i < GameLength(game) && i < 40; i++) {
        auto [lo, hi] = entries.equal_range(board.HashKey);
        std::vector<std::pair<int, int>> want;
        for (auto it = lo; it != hi; ++it) want.push_back({it->second.move, it->second.weight});
        movelist_t raw;
        PolyglotBookQuery(&book_, &board, &raw);
        std::vector<std::pair<int, int>> got;
        for (int m = 0; m < raw.gencnt; m++) {
          // Back to the Polyglot form: castling as king takes rook, en passant plain.
          const int move = raw.moves[m].move;
          int pg = move & 0xfff;
          // Bit 4 of the target square is set on files e to h. To g1 (6) the rook stands at 4 + 3
          // = h1, to c1 (2) at 4 - 4 = a1; the same holds on the eighth rank.
          if (move & CASTLING) pg = MoveWord(MoveFrom(move), MoveTo(move) & 4 ? MoveFrom(move) + 3 : MoveFrom(move) - 4);
          if (MovePromotion(move)) pg += (MovePromotion(move) - 1) * 4096;
          got.push_back({pg, raw.moves[m].score});
        }
        // Sorting both sides compares moves and weights only, whatever order they came in.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << name << " ply " << i;
        movelist_t legal, book;
        GenMoves(&board, &legal);
        BookQuery(&book_, &board, &book);
        // BookQuery filters what the raw query returns, so equal counts mean that no entry was
        // dropped as illegal.
        EXPECT_EQ(book.gencnt, raw.gencnt) << name << " ply " << i;
        for (int m = 0; m < book.gencnt; m++) EXPECT_NE(MoveListFind(&legal, book.moves[m].move), nullptr);
        checked++;
        found += raw.gencnt > 0;
        MoveMake(&board, game->boards[i].move);
      }
    }
    PGNIterClose(&iter);
    GameFree(game);
    delete game;
  }
  // Two empty lists compare equal, so the test could pass without finding a move; this demands
  // over a thousand positions with book moves, and the next line some without.
  EXPECT_GT(found, 1000);
  EXPECT_GT(checked, found);
}

}  // namespace
