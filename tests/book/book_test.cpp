// The native book: its file, the table it is loaded into, the builder, the
// query with its choice of book kind and its legality check, and the converter.
#include "book/book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/square.h"
#include "book/polyglot.h"
#include "book_fixture.h"
#include "base/option.h"

namespace {

// Plain from-to words without promotion or flags. For such moves the Polyglot number is the same,
// which is why the tests below also write them into Polyglot entries.
const int E2E4 = MoveWord(E2, E4);
const int D2D4 = MoveWord(D2, D4);
const int G1F3 = MoveWord(G1, F3);

// Goes straight to the native loader and skips the choice of book kind that BookQuery makes, so a
// file of another kind shows up as a return code.
int Load(book_t *book, const std::string &file) {
  BookSetFile(book, file.c_str());
  return BookLoad(book);
}

// The entries of a table as (key, move) -> (wins, losses, draws).
std::vector<native_record_t> Slots(const book_t &book) {
  std::vector<native_record_t> out;
  if (book.bookpos == nullptr) return out;
  // The table has 2^digest_bits slots, so 1 bit gives 2 slots and 12 bits give 4096.
  for (size_t i = 0; i < (size_t{1} << book.digest_bits); i++) {
    const hashtype &s = book.bookpos[i];
    // A slot is empty only when all five fields are zero. An unfinished game leaves an entry whose
    // three counters are 0, so testing the counters alone would lose it.
    if (s.key || s.move || s.wins || s.losses || s.draws) out.push_back({s.wins, s.losses, s.draws, s.key, s.move});
  }
  return out;
}

// The records of a native book file, by parsing its bytes.
std::vector<native_record_t> FileRecords(const std::string &bytes, uint32_t *count = nullptr) {
  std::vector<native_record_t> out;
  // Nine bytes are the header: five of magic and four of count. On any other start the caller's
  // count stays untouched.
  if (bytes.size() < 9 || bytes.compare(0, 5, "QelCx") != 0) return out;
  if (count) *count = static_cast<uint32_t>(GetBE(bytes, 5, 4));
  // A record takes 18 bytes: three 2-byte counters, an 8-byte key at offset 6 and a 4-byte move at
  // offset 14. A cut record at the end is ignored.
  for (size_t at = 9; at + 18 <= bytes.size(); at += 18)
    out.push_back({static_cast<uint16_t>(GetBE(bytes, at, 2)), static_cast<uint16_t>(GetBE(bytes, at + 2, 2)),
                   static_cast<uint16_t>(GetBE(bytes, at + 4, 2)), GetBE(bytes, at + 6, 8),
                   static_cast<uint32_t>(GetBE(bytes, at + 14, 4))});
  return out;
}

// The expected totals further down depend on these games: 16 plies with a result and one titled
// player, then 4 plies without a result. Both start from the same position with different first
// moves, so they share no (key, move) pair.
const char *TWO_GAMES =
    "[Event \"a\"]\n[White \"Anyone\"]\n[Black \"Nobody\"]\n[WhiteTitle \"GM\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 1-0\n\n"
    "[Event \"b\"]\n[White \"Somebody\"]\n[Black \"Else\"]\n[Result \"*\"]\n\n"
    "1. d4 d5 2. c4 e6 *\n";

using NativeFileTest = BookTest;

TEST_F(NativeFileTest, MagicAloneIsAnEmptyBookOfTwoSlots) {
  // The four count bytes are missing as well, which the loader takes as a book without records and
  // not as a foreign file.
  Write("empty.dat", "QelCx");
  std::string out = Printed([&] { EXPECT_EQ(Load(&book_, "empty.dat"), BOOK_OK); });
  EXPECT_EQ(out, "Loading book from empty.dat.\n0 hash collisions... \n");
  EXPECT_EQ(book_.digest_bits, 1);
  EXPECT_EQ(book_.bookcnt, 0);
  EXPECT_TRUE(Slots(book_).empty());
}

TEST_F(NativeFileTest, OtherFilesAreNoNativeBook) {
  // The first file differs from a valid book in one letter of the magic, so nothing but the magic
  // can cause its refusal.
  const std::vector<std::pair<const char *, std::string>> files = {
      {"other magic", "QelCy" + NativeBytes({{1, 0, 0, 5, 7}}).substr(5)},
      {"short", "Qel"},
      {"empty", ""},
      {"pgn text", TWO_GAMES},
  };
  for (const auto &[what, bytes] : files) {
    Write("x.dat", bytes);
    EXPECT_EQ(BookFileOpen("x.dat"), nullptr) << what;
    EXPECT_EQ(Load(&book_, "x.dat"), BOOK_NOT_NATIVE) << what;
  }
  EXPECT_EQ(Load(&book_, "missing.dat"), BOOK_NOT_NATIVE);
}

TEST_F(NativeFileTest, TableSizeFollowsTheRecordsTheFileHolds) {
  struct case_t {
    // Wide and signed so that 0xffffffff stays positive: NativeBytes takes a negative count as a
    // request to write the real number of records.
    int64_t count;
    int records;
    int bits;
  } cases[] = {
      {1, 1, 2}, {0, 0, 1}, {1000, 1000, 12},
      // A count that understates the file: the table still fits every record.
      {0, 1000, 12}, {3, 1000, 12},
      // A count far beyond the file: the table is capped.
      {0xffffffffLL, 2, BOOK_MAX_BITS},
  };
  for (const case_t &c : cases) {
    std::vector<native_record_t> records;
    // The multiplier is odd, so the products are distinct modulo 2^64 and no two records merge.
    // That lets the slot count below equal the record count.
    for (int i = 0; i < c.records; i++) records.push_back({1, 0, 0, 0x9e3779b97f4a7c15ULL * (i + 1), 100u + i});
    Write("n.dat", NativeBytes(records, c.count));
    Printed([&] { EXPECT_EQ(Load(&book_, "n.dat"), BOOK_OK); });
    EXPECT_EQ(book_.digest_bits, c.bits) << c.count << " " << c.records;
    EXPECT_EQ(book_.bookcnt, c.records);
    EXPECT_EQ(Slots(book_).size(), static_cast<size_t>(c.records));
  }
}

TEST_F(NativeFileTest, SamePairTwiceIsMergedAndCountersSaturate) {
  // The first pair adds up to 7 wins, 1 loss and 3 draws. The second would reach 120000 wins,
  // which does not fit 16 bits, so it must stop at 65535. The cut at 9 + 4 * 18 + 10 bytes keeps
  // the header, four whole records and ten bytes of the fifth.
  const uint64_t key = Start().HashKey;
  Write("d.dat", NativeBytes({{3, 1, 2, key, (uint32_t)E2E4},
                              {4, 0, 1, key, (uint32_t)E2E4},
                              {60000, 0, 0, key, (uint32_t)D2D4},
                              {60000, 0, 0, key, (uint32_t)D2D4},
                              // A truncated last record is no record.
                              {1, 1, 1, key, (uint32_t)G1F3}}).substr(0, 9 + 4 * 18 + 10));
  Printed([&] { ASSERT_EQ(Load(&book_, "d.dat"), BOOK_OK); });
  // Counts the records read, not the slots filled: four records end up in two slots.
  EXPECT_EQ(book_.bookcnt, 4);
  std::vector<native_record_t> slots = Slots(book_);
  ASSERT_EQ(slots.size(), 2u);
  for (const native_record_t &s : slots) {
    if (s.move == (uint32_t)E2E4) {
      EXPECT_EQ(s.wins, 7);
      EXPECT_EQ(s.losses, 1);
      EXPECT_EQ(s.draws, 3);
    } else {
      EXPECT_EQ(s.move, (uint32_t)D2D4);
      EXPECT_EQ(s.wins, 65535);
    }
  }
}

TEST_F(NativeFileTest, OverfullFileStopsAtNinetyFivePercentAndQueriesEnd) {
  // A table far too small for the records: loading stops with slots to spare,
  // so that a probe for an absent key still meets an empty slot.
  std::string bytes = NativeBytes({});
  // Each record is built as a book of its own and stripped of its 9-byte header, so the stream is
  // one header followed by 40 records.
  for (int i = 0; i < 40; i++)
    bytes += NativeBytes({{1, 0, 0, 0x100000001ULL * (i + 1), static_cast<uint32_t>(i + 1)}}).substr(9);
  FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(f, nullptr);
  // read_book expects the stream at the first record and the table size already set; here the test
  // does both in place of BookLoad.
  fseek(f, 9, SEEK_SET);
  book_.digest_bits = 4;
  std::string out = Printed([&] { EXPECT_EQ(read_book(&book_, f), BOOK_FULL); });
  fclose(f);
  EXPECT_NE(out.find("Warning: book table full"), std::string::npos) << out;
  // 15 of 16 slots is 93.75 percent; a sixteenth entry would pass 95 percent and leave no empty
  // slot to end a probe.
  EXPECT_EQ(Slots(book_).size(), 15u);
  movelist_t list;
  BookLookup(&book_, 0x123456789ULL, &list);
  EXPECT_EQ(list.gencnt, 0);
}

// The rows fit 100 * (wins + draws / 2) / games + wins / 2 in whole numbers: 10, 5, 5 gives 100 *
// 12 / 20 + 5 = 65. A move without games weighs 0, so there must be no division by the number of
// games in that case.
TEST_F(NativeFileTest, WeightOfAMove) {
  struct case_t {
    uint16_t wins, losses, draws;
    int weight;
  } cases[] = {
      {10, 5, 5, 65}, {0, 7, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 100}, {0, 0, 4, 50}, {65535, 0, 0, 100 + 32767},
  };
  for (const case_t &c : cases) {
    hashtype h{c.wins, c.losses, c.draws, 1, 1};
    EXPECT_EQ(BookMoveWeight(&h), c.weight) << c.wins << "/" << c.losses << "/" << c.draws;
  }
}

TEST_F(NativeFileTest, LookupStopsAfterTheHundredAndFirstMove) {
  const uint64_t key = 0xabcdef0123456789ULL;
  std::vector<native_record_t> records;
  // Wins equal the move number, so each score reveals which record it came from.
  for (uint32_t m = 1; m <= 150; m++) records.push_back({static_cast<uint16_t>(m), 0, 0, key, m});
  // A neighbouring key with a move that also exists under the first key. If it leaked into the
  // result, move 7 would score 100 instead of 100 + 7 / 2 = 103.
  records.push_back({1, 0, 0, key + 1, 7});
  Write("many.dat", NativeBytes(records));
  Printed([&] { ASSERT_EQ(Load(&book_, "many.dat"), BOOK_OK); });
  movelist_t list;
  std::string out = Printed([&] { BookLookup(&book_, key, &list); });
  EXPECT_EQ(out, " Too many matches in book.\n\n");
  EXPECT_EQ(list.gencnt, BOOK_MAX_MATCHES);
  std::set<int> moves;
  for (int i = 0; i < list.gencnt; i++) {
    moves.insert(list.moves[i].move);
    EXPECT_EQ(list.moves[i].score, 100 + list.moves[i].move / 2);
  }
  // A set of 101 proves that no move was listed twice, and the absence of 0 that no empty slot was
  // taken for a match.
  EXPECT_EQ(moves.size(), 101u);
  EXPECT_EQ(moves.count(0), 0u);
}

TEST_F(NativeFileTest, LookupReportsAFullListOnlyOnceItHoldsAHundredAndOne) {
  const uint64_t key = 0x0123456789abcdefULL;
  struct case_t {
    uint32_t matches;
    const char *printed;
  } cases[] = {{100, ""}, {101, " Too many matches in book.\n\n"}, {102, " Too many matches in book.\n\n"}};
  // The message depends on the list being full, not on a match being dropped: exactly 101 matches
  // print it although all of them are returned.
  for (const case_t &c : cases) {
    std::vector<native_record_t> records;
    for (uint32_t m = 1; m <= c.matches; m++) records.push_back({1, 0, 0, key, m});
    Write("count.dat", NativeBytes(records));
    BookSetFile(&book_, "count.dat");
    Printed([&] { ASSERT_EQ(BookLoad(&book_), BOOK_OK); });
    movelist_t list;
    std::string out = Printed([&] { BookLookup(&book_, key, &list); });
    EXPECT_EQ(out, c.printed) << c.matches;
    EXPECT_EQ(list.gencnt, static_cast<int>(std::min<uint32_t>(c.matches, BOOK_MAX_MATCHES))) << c.matches;
  }
}

using BuilderTest = BookTest;

TEST_F(BuilderTest, NewBookIsWrittenWholeAtTheCloseAndOutcomesCountForTheMover) {
  BookSetFile(&book_, "new.dat");
  std::string out = Printed([&] { ASSERT_EQ(BookBuilderOpen(&book_), BOOK_OK); });
  EXPECT_EQ(out, "Created new book new.dat!\n");
  // Nothing is on the disk until the close: a run killed before it leaves no half book.
  EXPECT_NE(access("new.dat", F_OK), 0);
  // A new book has no record count to size the table from, so the builder uses a fixed size.
  EXPECT_EQ(book_.digest_bits, BOOK_BUILDER_BITS);

  board_t white = Start();
  board_t black = Position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const int e7e5 = MoveWord(E7, E5);
  // result: 1 white won, 2 black won, 3 drawn, 4 unfinished
  for (short r : {1, 2, 3, 4, 1}) EXPECT_EQ(BookBuilder(&book_, &white, E2E4, r), BOOK_OK);
  // With Black to move the meaning turns round: the two results of 2 are wins and the 1 is a loss.
  for (short r : {1, 2, 2, 3}) EXPECT_EQ(BookBuilder(&book_, &black, e7e5, r), BOOK_OK);
  EXPECT_EQ(book_.newpos, 2);
  // The first call for each pair creates the entry and the others update it: 4 from White's five
  // calls and 3 from Black's four.
  EXPECT_EQ(book_.existpos, 7);
  Printed([&] { EXPECT_EQ(BookBuilderClose(&book_), BOOK_OK); });
  EXPECT_EQ(book_.bookpos, nullptr);

  uint32_t count = 0;
  std::vector<native_record_t> records = FileRecords(Read("new.dat"), &count);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(count, 2u);
  for (const native_record_t &r : records) {
    if (r.key == white.HashKey) {
      EXPECT_EQ(r.move, (uint32_t)E2E4);
      EXPECT_EQ(r.wins, 2);
      EXPECT_EQ(r.losses, 1);
      EXPECT_EQ(r.draws, 1);
    } else {
      EXPECT_EQ(r.key, black.HashKey);
      EXPECT_EQ(r.move, (uint32_t)e7e5);
      EXPECT_EQ(r.wins, 2);
      EXPECT_EQ(r.losses, 1);
      EXPECT_EQ(r.draws, 1);
    }
  }
}

TEST_F(BuilderTest, CounterStopsTheGameAtItsLimitAndNeverWraps) {
  board_t start = Start();
  Write("c.dat", NativeBytes({{65519, 0, 0, start.HashKey, (uint32_t)E2E4}}));
  BookSetFile(&book_, "c.dat");
  std::string out = Printed([&] { ASSERT_EQ(BookBuilderOpen(&book_), BOOK_OK); });
  EXPECT_EQ(out, "Opened existing book!\nRead 1 book positions\nGot 0 hash collisions\n");
  EXPECT_EQ(BookBuilder(&book_, &start, E2E4, 1), BOOK_OK);  // 65520
  // The limit is reported from 65520 on, before the 16-bit counter is full. Forty more wins would
  // make 65560, so a counter without a stop would wrap round to a small number.
  for (int i = 0; i < 40; i++) EXPECT_EQ(BookBuilder(&book_, &start, E2E4, 1), BOOK_COUNTER_LIMIT);
  std::vector<native_record_t> slots = Slots(book_);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].wins, 65535);
}

TEST_F(BuilderTest, TableFullRefusesNewEntriesButUpdatesOld) {
  book_.digest_bits = 4;
  // Must be zeroed memory, since an all-zero slot is what marks a free place. Sixteen slots match
  // the 4 digest bits set above.
  book_.bookpos = static_cast<hashtype *>(calloc(16, sizeof(hashtype)));
  board_t board = Start();
  int added = 0;
  for (uint32_t m = 1; m <= 40; m++) {
    const int r = BookBuilder(&book_, &board, m, 1);
    if (r == BOOK_OK) {
      added++;
    } else {
      EXPECT_EQ(r, BOOK_FULL);
    }
  }
  // The bounds leave the exact filling limit open; what matters is that the small table is used
  // nearly to the end and never beyond its 16 slots.
  EXPECT_GT(added, 14);
  EXPECT_LE(added, 16);
  EXPECT_EQ(book_.newpos, added);
  // Move 1 was the first one added, so this call finds its entry and needs no free slot.
  EXPECT_EQ(BookBuilder(&book_, &board, 1, 1), BOOK_OK);
  EXPECT_EQ(book_.existpos, 1);
}

TEST_F(BuilderTest, FilesOfOtherKindsAreLeftAlone) {
  const std::vector<std::pair<const char *, std::string>> files = {
      {"polyglot", PolyglotBytes({{1, 796, 10, 0}, {2, 796, 10, 0}})},
      {"pgn", TWO_GAMES},
      {"short", "Qe"},
  };
  for (const auto &file : files) {
    const char *what = file.first;
    const std::string &bytes = file.second;
    Write("keep.bin", bytes);
    BookSetFile(&book_, "keep.bin");
    int code = 0;
    std::string out = Printed([&] { code = BookBuilderOpen(&book_); });
    EXPECT_EQ(code, BOOK_FILE_ERROR) << what;
    EXPECT_EQ(out, "keep.bin is not a qelchess book; it is left as it was.\n") << what;
    EXPECT_EQ(Read("keep.bin"), bytes) << what;
    // The same refusal must hold through BookAdd, which opens the builder itself: no game is
    // compiled and the bytes stay equal.
    Write("games.pgn", TWO_GAMES);
    out = Printed([] { BookAdd("games.pgn", "keep.bin"); });
    EXPECT_EQ(out.find("Games compiled"), std::string::npos) << out;
    EXPECT_EQ(Read("keep.bin"), bytes) << what;
  }
  // An empty file holds nothing to lose: it becomes a book.
  Write("zero.dat", "");
  BookSetFile(&book_, "zero.dat");
  Printed([&] { EXPECT_EQ(BookBuilderOpen(&book_), BOOK_OK); });
  Printed([&] { EXPECT_EQ(BookBuilderClose(&book_), BOOK_OK); });
  // A book without entries is just the header: the magic and a count of four zero bytes.
  EXPECT_EQ(Read("zero.dat"), std::string("QelCx") + std::string(4, '\0'));
}

TEST_F(BuilderTest, UnwritablePlacesAreReported) {
  BookSetFile(&book_, "no/such/dir/b.dat");
  std::string out = Printed([&] { EXPECT_EQ(BookBuilderOpen(&book_), BOOK_FILE_ERROR); });
  EXPECT_EQ(out, "Could not create no/such/dir/b.dat file: No such file or directory\n");

  // The directory vanishes between reading and writing: the close fails and says so.
  ASSERT_EQ(mkdir("gone", 0755), 0);
  BookSetFile(&book_, "gone/b.dat");
  Printed([&] { ASSERT_EQ(BookBuilderOpen(&book_), BOOK_OK); });
  board_t start = Start();
  BookBuilder(&book_, &start, E2E4, 1);
  ASSERT_EQ(rmdir("gone"), 0);
  out = Printed([&] { EXPECT_EQ(BookBuilderClose(&book_), BOOK_FILE_ERROR); });
  EXPECT_NE(out.find("Could not create gone/b.dat file: "), std::string::npos) << out;
  // The table is given up even when writing fails, so a failed close cannot be repeated with the
  // same data.
  EXPECT_EQ(book_.bookpos, nullptr);
}

TEST_F(BuilderTest, AddReadsEveryGameWithDepthAndLegacyFilter) {
  Write("games.pgn", TWO_GAMES);
  struct case_t {
    const char *depth;
    const char *legacy;
    int scanned;
    const char *warning;
  } cases[] = {
      // 16 plies of the first game and 4 of the second
      {"1000", "0", 20, nullptr},
      // plies 0 to 10 of the first game, all 4 of the second
      {"10", "0", 15, "Warning: restricting depth to 10 plies\n"},
      // only the grandmaster's 8 moves; nobody in the second game is trusted
      {"1000", "1", 8, "Warning: using legacy filter\n"},
      {"0", "0", 2, "Warning: restricting depth to 0 plies\n"},
  };
  for (const case_t &c : cases) {
    // Without this the next case would open the book of the previous one, and its positions would
    // count as duplicates instead of new ones.
    remove("b.dat");
    qelchess_set_option("BookBuilderDepth", c.depth);
    qelchess_set_option("BookBuilderLegacyFilter", c.legacy);
    std::string out = Printed([] { BookAdd("games.pgn", "b.dat"); });
    if (c.warning) {
      // Position 0 means that the warning comes before every other line, including the one about
      // the new book.
      EXPECT_EQ(out.find(c.warning), 0u) << out;
    }
    EXPECT_NE(out.find("Created new book b.dat!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nGames compiled: 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nPositions scanned: " + std::to_string(c.scanned) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nNew & unique added: " + std::to_string(c.scanned) + " positions\n"), std::string::npos);
    EXPECT_NE(out.find("\nDuplicates not added: 0 positions\n"), std::string::npos);
    EXPECT_EQ(FileRecords(Read("b.dat")).size(), static_cast<size_t>(c.scanned));
  }
  // The unfinished game left its positions without outcomes; white's first move won.
  qelchess_set_option("BookBuilderDepth", "1000");
  qelchess_set_option("BookBuilderLegacyFilter", "0");
  remove("b.dat");
  Printed([] { BookAdd("games.pgn", "b.dat"); });
  for (const native_record_t &r : FileRecords(Read("b.dat"))) {
    if (r.key == Start().HashKey && r.move == (uint32_t)D2D4) {
      EXPECT_EQ(r.wins + r.losses + r.draws, 0);
    }
    if (r.key == Start().HashKey && r.move == (uint32_t)E2E4) {
      EXPECT_EQ(r.wins, 1);
    }
  }
}

TEST_F(BuilderTest, MissingGamesFileTouchesNoBook) {
  std::string out = Printed([] { BookAdd("nothere.pgn", "b.dat"); });
  // The whole output is this one line, without a message about a created book: the games file has
  // to open before the builder is started.
  EXPECT_EQ(out, "Error opening file nothere.pgn\n");
  struct stat st;
  EXPECT_NE(stat("b.dat", &st), 0);
}

// The match is a case-sensitive search for part of the name, so added first names or remarks do
// not matter but lower case does. An empty or null name is simply no match.
TEST_F(BuilderTest, TrustedNamesMatchInsideTheName) {
  EXPECT_EQ(IsTrustedPlayer("Capablanca, Jose Raul"), 1);
  EXPECT_EQ(IsTrustedPlayer("Kasparov, G."), 1);
  EXPECT_EQ(IsTrustedPlayer("Deep Blue (Computer)"), 1);
  EXPECT_EQ(IsTrustedPlayer("capablanca"), 0);
  EXPECT_EQ(IsTrustedPlayer("Smith, John"), 0);
  EXPECT_EQ(IsTrustedPlayer(""), 0);
  EXPECT_EQ(IsTrustedPlayer(nullptr), 0);
}

using QueryTest = BookTest;

TEST_F(QueryTest, FirstQueryDecidesTheKindOnce) {
  board_t start = Start();
  // The native and the Polyglot book hold different moves for the same position, so the move
  // returned shows which reader answered.
  Write("n.dat", NativeBytes({{2, 0, 0, start.HashKey, (uint32_t)E2E4}}));
  Write("p.bin", PolyglotBytes({{start.HashKey, (uint16_t)D2D4, 9, 0}}));
  // Whole 16-byte entries, but the keys fall from 9 to 3, while a Polyglot book is sorted by key.
  Write("junk.bin", PolyglotBytes({{9, 796, 1, 0}, {3, 796, 1, 0}}));
  struct case_t {
    const char *file;
    int type;
    int move;
    const char *printed;
  } cases[] = {
      {"n.dat", BOOK_NATIVE, E2E4, "Loading book from n.dat.\n0 hash collisions... \n"},
      {"p.bin", BOOK_POLYGLOT, D2D4, ""},
      {"junk.bin", BOOK_NONE, 0, "Unable to find a qelchess or a polyglot book...\n"},
      {"missing.bin", BOOK_NONE, 0, "Can't open missing.bin\nUnable to find a qelchess or a polyglot book...\n"},
  };
  for (const case_t &c : cases) {
    // Setting a file must also forget the kind found before, or the second case would still be
    // answered from n.dat.
    BookSetFile(&book_, c.file);
    movelist_t list;
    std::string out = Printed([&] { BookQuery(&book_, &start, &list); });
    EXPECT_EQ(out, c.printed) << c.file;
    EXPECT_EQ(book_.type, c.type) << c.file;
    ASSERT_EQ(list.gencnt, c.move ? 1 : 0) << c.file;
    if (c.move) {
      EXPECT_EQ(list.moves[0].move & MOVEMASK, c.move);
    }
    // Later queries say nothing and answer the same.
    out = Printed([&] { BookQuery(&book_, &start, &list); });
    // Silence is expected for the unusable files too: the failure is remembered, and the file is
    // not tried again on every query.
    EXPECT_EQ(out, "") << c.file;
    EXPECT_EQ(list.gencnt, c.move ? 1 : 0) << c.file;
  }
}

TEST_F(QueryTest, OnlyLegalMovesComeBackInTheLegalListsWords) {
  board_t board = Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const int nxe5 = MoveWord(F3, E5);
  Write("l.dat", NativeBytes({{5, 0, 0, board.HashKey, (uint32_t)nxe5},
                              {5, 0, 0, board.HashKey, (uint32_t)MoveWord(E4, E5)},  // blocked
                              {5, 0, 0, board.HashKey, 0},
                              {5, 0, 0, board.HashKey, (uint32_t)MoveWord(E1, G1, 0, CASTLING)},  // bishop in the way
                              {5, 0, 0, board.HashKey, (uint32_t)MoveWord(A2, A5)},
                              {1, 1, 0, board.HashKey, (uint32_t)MoveWord(F1, C4)}}));
  BookSetFile(&book_, "l.dat");
  movelist_t list;
  Printed([&] { BookQuery(&book_, &board, &list); });
  movelist_t legal;
  GenMoves(&board, &legal);
  // Six records share the key, and only the knight's capture and the bishop's move are legal here.
  ASSERT_EQ(list.gencnt, 2);
  for (int i = 0; i < list.gencnt; i++) {
    const leaf *match = MoveListFind(&legal, list.moves[i].move);
    ASSERT_NE(match, nullptr);
    // The word in the file says nothing of the captured pawn. MoveListFind matches it all the
    // same, and the query hands back the generator's word, which MoveMake can use.
    EXPECT_EQ(list.moves[i].move, match->move);  // with the captured-piece bits of the legal word
  }
  std::set<std::pair<int, int>> got;
  for (auto m : Moves(list)) got.insert(m);
  // Compared as a set because the order of the list follows the slots of the table. The scores are
  // 100 + 5 / 2 = 102 and 100 * 1 / 2 + 0 = 50.
  EXPECT_EQ(got, (std::set<std::pair<int, int>>{{nxe5, 102}, {MoveWord(F1, C4), 50}}));
}

// The score of a list entry is its weight. With false the heaviest move is taken, with true a
// random one; if no move has a weight above 0, both return null.
TEST_F(QueryTest, PickNeedsAWeight) {
  movelist_t list;
  list.gencnt = 0;
  EXPECT_EQ(BookPickMove(&list, false), nullptr);
  EXPECT_EQ(BookPickMove(&list, true), nullptr);
  list.moves[0] = {E2E4, 0};
  list.moves[1] = {D2D4, 0};
  list.gencnt = 2;
  EXPECT_EQ(BookPickMove(&list, false), nullptr);
  EXPECT_EQ(BookPickMove(&list, true), nullptr);
  list.moves[1].score = 3;
  list.moves[2] = {G1F3, 3};
  list.gencnt = 3;
  EXPECT_EQ(BookPickMove(&list, false)->move, D2D4);  // the first of equals
  // The pick is random, so it is repeated: a move of weight 0 must not come up in any of the 50
  // draws.
  for (int i = 0; i < 50; i++) EXPECT_NE(BookPickMove(&list, true)->move, E2E4);
}

TEST_F(QueryTest, RewritingTheBookInUseRefreshesIt) {
  Write("games.pgn", "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  Printed([] { BookAdd("games.pgn", "used.dat"); });
  // The option names the file of the global Book, the one BookAdd has to compare with its own
  // target.
  qelchess_set_option("BookFile", "used.dat");
  board_t start = Start();
  movelist_t list;
  Printed([&] { BookQuery(&Book, &start, &list); });
  ASSERT_EQ(list.gencnt, 1);
  Write("games.pgn", "[Result \"0-1\"]\n\n1. d4 d5 0-1\n");
  Printed([] { BookAdd("games.pgn", "used.dat"); });
  // Writing to the file in use drops the loaded table and the known kind, so the next query reads
  // the file afresh instead of answering from old data.
  EXPECT_EQ(Book.type, BOOK_UNKNOWN);
  EXPECT_EQ(Book.bookpos, nullptr);
  Printed([&] { BookQuery(&Book, &start, &list); });
  // The second run added to the existing book, so e4 is still there. d4 only lost and weighs 0,
  // yet the query lists it; weights matter only when a move is picked.
  EXPECT_EQ(list.gencnt, 2);
}

using ConvertTest = BookTest;

TEST_F(ConvertTest, EntriesHeaderAndOrder) {
  board_t start = Start();
  // Polyglot writes castling as the king moving onto its own rook: E1 to H1 is 4 * 64 + 7 = 263
  // and E1 to A1 is 256. For Black, E8 to H8 is 60 * 64 + 63 = 3903 and E8 to A8 is 3896.
  board_t castle_w = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  board_t castle_b = Position("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1");
  // Polyglot has no en passant flag, so the converted move is the plain E5 to D6. The flag has to
  // be restored from the position when the book is read.
  board_t ep = Position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  // The promotion piece is stored in units of 4096: 1 knight, 2 bishop, 3 rook, 4 queen.
  board_t promo = Position("7k/P7/8/8/8/8/8/4K3 w - - 0 1");
  struct case_t {
    uint64_t key;
    uint32_t move;
    int pgmove;  // -1: left out
  } cases[] = {
      {start.HashKey, (uint32_t)E2E4, E2E4},
      {castle_w.HashKey, (uint32_t)MoveWord(E1, G1, 0, CASTLING), 263},
      {castle_w.HashKey, (uint32_t)MoveWord(E1, C1, 0, CASTLING), 256},
      {castle_b.HashKey, (uint32_t)MoveWord(E8, G8, 0, CASTLING), 3903},
      {castle_b.HashKey, (uint32_t)MoveWord(E8, C8, 0, CASTLING), 3896},
      {ep.HashKey, (uint32_t)MoveWord(E5, D6, 0, ENPASSANT), MoveWord(E5, D6)},
      {promo.HashKey, (uint32_t)MoveWord(A7, A8, queen), MoveWord(A7, A8) + 4 * 4096},
      {promo.HashKey, (uint32_t)MoveWord(A7, A8, knight), MoveWord(A7, A8) + 1 * 4096},
      {promo.HashKey, (uint32_t)MoveWord(A7, A8, rook), MoveWord(A7, A8) + 3 * 4096},
      {promo.HashKey, (uint32_t)MoveWord(A7, A8, bishop), MoveWord(A7, A8) + 2 * 4096},
      // No Polyglot form: a Fischer Random castling, move 0, bad promotion, a key of 0.
      {start.HashKey, (uint32_t)MoveWord(B1, G1, 0, CASTLING), -1},
      {start.HashKey, 0, -1},
      {promo.HashKey, (uint32_t)MoveWord(A7, A8, 7), -1},
      {0, (uint32_t)D2D4, -1},
  };
  std::vector<native_record_t> records;
  for (const case_t &c : cases) records.push_back({10, 5, 5, c.key, c.move});
  Write("src.dat", NativeBytes(records));
  std::string out = Printed([] { BookConvert("dst.bin", "src.dat"); });
  EXPECT_NE(out.find("Conversion finished\n"), std::string::npos) << out;

  const std::string bytes = Read("dst.bin");
  ASSERT_GE(bytes.size(), 96u);
  const std::string text = "@PG@\n1.0\n2\n1\nnormal\nCreated by QelChess.";
  // The header is six entries with key 0, 96 bytes in all, and carries its text in the last eight
  // bytes of each. The 40 characters fill five of them, and the sixth is all zeros.
  for (size_t r = 0; r < 6; r++) {
    EXPECT_EQ(bytes.substr(r * 16, 8), std::string(8, '\0'));
    std::string piece = text.size() > r * 8 ? text.substr(r * 8, 8) : "";
    piece.resize(8, '\0');
    EXPECT_EQ(bytes.substr(r * 16 + 8, 8), piece) << r;
  }
  std::vector<pg_record_t> entries = PolyglotParse(bytes.substr(96));
  EXPECT_EQ(bytes.size() % 16, 0u);
  // Entries with equal keys may come in any order, so the contents are compared as multisets and
  // the order of the keys is checked separately.
  std::multiset<std::pair<uint64_t, int>> want, got;
  for (const case_t &c : cases)
    if (c.pgmove >= 0) want.insert({c.key, c.pgmove});
  for (size_t i = 0; i < entries.size(); i++) {
    got.insert({entries[i].key, entries[i].move});
    // Every record was written with 10 wins, 5 losses and 5 draws, which weigh 65.
    EXPECT_EQ(entries[i].weight, 65);
    EXPECT_EQ(entries[i].learn, 0u);
    if (i) {
      // Not strictly rising, because one position has several moves: the promotion position alone
      // gives four entries with the same key.
      EXPECT_LE(entries[i - 1].key, entries[i].key);
    }
  }
  EXPECT_EQ(got, want);

  // Read back as a Polyglot book, castling and en passant are the engine's moves again.
  BookSetFile(&book_, "dst.bin");
  movelist_t list;
  Printed([&] { BookQuery(&book_, &castle_w, &list); });
  EXPECT_EQ(book_.type, BOOK_POLYGLOT);
  std::set<int> moves;
  for (auto m : Moves(list)) moves.insert(m.first);
  EXPECT_EQ(moves, (std::set<int>{MoveWord(E1, G1, 0, CASTLING), MoveWord(E1, C1, 0, CASTLING)}));
  BookQuery(&book_, &ep, &list);
  ASSERT_EQ(list.gencnt, 1);
  EXPECT_EQ(list.moves[0].move & MOVEMASK, MoveWord(E5, D6, 0, ENPASSANT));
  BookQuery(&book_, &promo, &list);
  EXPECT_EQ(list.gencnt, 4);
}

TEST_F(ConvertTest, FailuresAreReported) {
  std::string out = Printed([] { BookConvert("dst.bin", "nothere.dat"); });
  EXPECT_EQ(out, "Unable to parse \"nothere.dat\"\n");
  Write("src.dat", NativeBytes({{1, 0, 0, Start().HashKey, (uint32_t)E2E4}}));
  out = Printed([] { BookConvert("no/dir/dst.bin", "src.dat"); });
  // A target that cannot be created must not end with the success message, although the source was
  // read without trouble.
  EXPECT_EQ(out.find("Conversion finished"), std::string::npos) << out;
  EXPECT_NE(out.find("Could not create no/dir/dst.bin file: No such file or directory\n"), std::string::npos) << out;
}

}  // namespace
