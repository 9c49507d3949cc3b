#include <gtest/gtest.h>

#include <vector>

#include "../board/move_test_util.h"
#include "board/attack.h"
#include "eval/hung.h"

namespace {

struct hung_case_t {
  const char *fen;
  int side;
  std::vector<int> hung;
};

TEST(HungGen, PiecesEnPrise) {
  const hung_case_t cases[] = {
      // A knight attacked by a pawn is hung even when defended.
      {"4k3/8/2p5/3N4/4P3/8/8/4K3 w - - 0 1", white, {D5}},
      // Attacked by a knight and defended: safe; undefended: hung.
      {"4k3/8/1n6/3N4/4P3/8/8/4K3 w - - 0 1", white, {}},
      {"4k3/8/1n6/3N4/8/8/8/4K3 w - - 0 1", white, {D5}},
      // A defended rook attacked by a bishop, a defended queen attacked by a rook.
      {"4k3/8/8/1b6/8/3R4/4P3/4K3 w - - 0 1", white, {D3}},
      {"4k3/8/8/3r4/8/3Q4/4P3/4K3 w - - 0 1", white, {D3}},
      // A defended queen attacked by a queen is not listed.
      {"4k3/8/8/3q4/8/3Q4/4P3/4K3 w - - 0 1", white, {}},
      // Pawns and the king are never listed.
      {"4k3/8/8/3r4/8/3P4/8/3K4 w - - 0 1", white, {}},
      // Black's pieces, seen from black.
      {"4k3/8/2n5/3P4/8/8/8/4K3 b - - 0 1", black, {C6}},
      {"4k3/8/2n5/3P4/8/8/8/4K3 b - - 0 1", white, {}},
  };
  for (const hung_case_t &c : cases) {
    const board_t board = BoardTestFen(c.fen);
    attack_t attack;
    AttackGen(&board, &attack);
    BitBoard expected = 0;
    for (int sq : c.hung) expected |= bitboards.BitPosArray[sq];
    EXPECT_EQ(HungGen(&board, &attack, c.side), expected) << c.fen << " side " << c.side;
  }
}

}  // namespace
