#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <string>
#include <vector>

#include "board_tables.h"

namespace {

// The compiled-in table holds exactly the published list, in its order.
TEST(HashTest, RandomNumbersMatchThePublishedList) {
  std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/polyglot-random64.txt");
  ASSERT_TRUE(in.good());
  std::vector<uint64_t> published;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) published.push_back(std::stoull(line, nullptr, 16));
  ASSERT_EQ(published.size(), 781u);
  for (size_t i = 0; i < published.size(); i++) ASSERT_EQ(Random64[i], published[i]) << "entry " << i;
  EXPECT_EQ(Random64[0], 0x9d39247e33776d41ULL);
  EXPECT_EQ(Random64[780], 0xf8d626aaaf278509ULL);
}

TEST(HashTest, KeyTablesFollowThePolyglotLayout) {
  BoardTestTables();
  EXPECT_EQ(RandomPiece, &Random64[0]);
  EXPECT_EQ(RandomCastle, &Random64[768]);
  EXPECT_EQ(RandomEnPassant, &Random64[772]);
  EXPECT_EQ(RandomTurn, &Random64[780]);
  // Polyglot's piece order: black pawn, white pawn, black knight, ... white king.
  struct {
    int colour, kind, block;
  } cases[] = {
      {black, pawn, 0}, {white, pawn, 1}, {black, knight, 2}, {white, knight, 3},
      {black, bishop, 4}, {white, bishop, 5}, {black, rook, 6}, {white, rook, 7},
      {black, queen, 8}, {white, queen, 9}, {black, king, 10}, {white, king, 11},
  };
  for (const auto &c : cases)
    for (int sq : {A1, E4, H8})
      EXPECT_EQ(hashcode[c.colour][c.kind][sq], Random64[64 * c.block + sq]) << c.colour << c.kind << sq;
  for (int colour : {white, black})
    for (int sq = 0; sq < 64; sq++) EXPECT_EQ(hashcode[colour][empty][sq], 0u);
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(ephash[sq], Random64[772 + (sq & 7)]);
  EXPECT_EQ(WKCastlehash, Random64[768]);
  EXPECT_EQ(WQCastlehash, Random64[769]);
  EXPECT_EQ(BKCastlehash, Random64[770]);
  EXPECT_EQ(BQCastlehash, Random64[771]);
  EXPECT_EQ(Sidehash, Random64[780]);
}

// Keys of positions with castling and en passant changes, computed by hand from the published numbers.
TEST(HashTest, KeysOfHandComputedPositions) {
  BoardTestTables();
  auto piece = [](int block, int sq) { return Random64[64 * block + sq]; };
  struct {
    const char *fen;
    uint64_t key;
  } cases[] = {
      // Kings only, black to move: no side key.
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", piece(11, E1) ^ piece(10, E8)},
      // Kings and rooks with the white king-side and black queen-side rights, white to move.
      {"r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
       piece(11, E1) ^ piece(7, H1) ^ piece(10, E8) ^ piece(6, A8) ^ Random64[768] ^ Random64[771] ^ Random64[780]},
      // A kept en passant square on the h-file.
      {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1",
       piece(11, E1) ^ piece(10, E8) ^ piece(1, G5) ^ piece(0, H5) ^ Random64[772 + 7] ^ Random64[780]},
  };
  for (const auto &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    EXPECT_EQ(board.HashKey, c.key) << c.fen;
  }
  const board_t ep = BoardTestFen("4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1");
  EXPECT_EQ(ep.PawnHashKey, piece(1, G5) ^ piece(0, H5));
}

TEST(HashTest, HashKeyShowPrintsBothHalves) {
  BoardTestTables();
  ::testing::internal::CaptureStdout();
  HashKeyShow(0x463b96181691fc9cULL);
  HashKeyShow(0x0000000100000002ULL);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hashkey = 463b96181691fc9c\nHashkey = 12\n");
}

}  // namespace
