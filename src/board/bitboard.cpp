/*
 * Precomputes the square-set, ray and distance tables that other code looks up, and adds helpers
 * to mirror and print a set. BitBoardInit clears the shared record and then runs the builders in
 * order, because later ones read what earlier ones wrote: piece moves and rays come first, the
 * pawn masks are cut from them, and the constant and neighbour masks build on those. Moves and
 * rays are walked on a bordered mailbox, where a -1 cell marks the edge. The tables hold nothing
 * useful until that call has run.
 */
#include "board/bitboard.h"

#include "base/log.h"

bitboard_t bitboards;
unsigned char _lzArray[65536];
unsigned char _BitCount[65536];
short distance[64][64];
short taxicab[64][64];
short directions[64][64];

namespace {

constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }
constexpr int Abs(int x) { return x < 0 ? -x : x; }
constexpr int Max(int a, int b) { return a > b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }

// Mailbox cell of each square (inverse of map).
constexpr int MailboxOf(int sq) { return 21 + 10 * RankOf(sq) + FileOf(sq); }

// The set of the given squares.
template <typename... Sq>
constexpr BitBoard Squares(Sq... sq) {
  // The empty set seeds the fold, so a call without squares still yields a valid, empty set.
  return (BitBoard{0} | ... | Bit(sq));
}

// Squares of the block of files f0..f1 and ranks r0..r1.
constexpr BitBoard Block(int f0, int r0, int f1, int r1) {
  // Both corners are included: Block(2, 2, 5, 5) is the 16 squares c3 to f6.
  BitBoard b = 0;
  for (int r = r0; r <= r1; ++r)
    for (int f = f0; f <= f1; ++f) b |= Bit(8 * r + f);
  return b;
}

// Walks each kind's mailbox steps from each square. The border is just wide enough for the longest
// jump: from a1 (cell 21) a step of -21 lands on cell 0, from h8 (cell 98) +21 lands on cell 119,
// so map is never read out of bounds.
void InitMoveArray(bitboard_t &t) {
  for (int kind = 1; kind <= 7; ++kind) {
    for (int sq = 0; sq < 64; ++sq) {
      BitBoard b = 0;
      for (int j = 0; j < ndir[kind]; ++j) {
        int cell = MailboxOf(sq);
        // The body runs once for kinds that do not slide; sliders repeat until they reach a -1
        // cell. No other piece blocks here, since these are empty-board moves.
        do {
          cell += dir[kind][j];
          if (map[cell] < 0) break;
          b |= Bit(map[cell]);
        } while (range[kind]);
      }
      t.MoveArray[kind][sq] = b;
    }
  }
}

void InitRays(bitboard_t &t) {
  // Square 0 and ray 0 are real values, so pairs without a common line need -1; the loops below
  // write only the aligned pairs.
  for (int f = 0; f < 64; ++f)
    for (int to = 0; to < 64; ++to) directions[f][to] = -1;
  // Bishop steps give rays 0-3, rook steps rays 4-7.
  const int steps[8] = {dir[3][0], dir[3][1], dir[3][2], dir[3][3],
                        dir[4][0], dir[4][1], dir[4][2], dir[4][3]};
  for (int sq = 0; sq < 64; ++sq) {
    for (int r = 0; r < 8; ++r) {
      BitBoard ray = 0;
      BitBoard walked = 0;
      // walked grows by one square per step and is stored at each stop: going north from a1,
      // FromToRay[0][8] is {a2} and FromToRay[0][16] is {a2, a3}. Pairs off a common line keep the
      // empty set from the initial clearing.
      for (int cell = MailboxOf(sq) + steps[r]; map[cell] >= 0; cell += steps[r]) {
        const int to = map[cell];
        ray |= Bit(to);
        directions[sq][to] = static_cast<short>(r);
        walked |= Bit(to);
        t.FromToRay[sq][to] = walked;
      }
      t.Ray[sq][r] = ray;
    }
  }
}

// Reads Ray and the king row of MoveArray, so InitMoveArray and InitRays must have run before it.
void InitPawnMasks(bitboard_t &t) {
  for (int i = 0; i < 8; ++i) {
    t.RankBit[i] = Block(0, i, 7, i);
    t.FileBit[i] = Block(i, 0, i, 7);
  }
  for (int sq = 0; sq < 64; ++sq) {
    for (int c = 0; c < 2; ++c) {
      const int ahead = c == 0 ? 7 : 4;  // north for white, south for black
      BitBoard b = t.Ray[sq][ahead];
      // The neighbour's ray starts one rank ahead, so for white on e4 the mask is d5-d8, e5-e8 and
      // f5-f8. The file tests stop a wrap: one less than an a-file square is the h-file square of
      // the rank below.
      if (FileOf(sq) != 0) b |= t.Ray[sq - 1][ahead];
      if (FileOf(sq) != 7) b |= t.Ray[sq + 1][ahead];
      t.PassedPawnMask[c][sq] = b;
    }
  }
  for (int f = 0; f < 8; ++f) {
    if (f == 0)
      t.IsolaniMask[f] = t.FileBit[1];
    else if (f == 7)
      t.IsolaniMask[f] = t.FileBit[6];
    else
      t.IsolaniMask[f] = t.FileBit[f - 1] | t.FileBit[f + 1];
  }
  // The square of the pawn: the region a king must reach to catch the pawn.
  for (int sq = 0; sq < 64; ++sq) {
    const int rank = RankOf(sq), file = FileOf(sq);
    BitBoard w = 0, b = 0;
    for (int to = 0; to < 64; ++to) {
      // The file distance may not exceed the ranks left to promotion. A white pawn on e5 has 7 - 4
      // = 3 left, giving files b to h on ranks 5 to 8.
      const int fd = Abs(FileOf(to) - file);
      if (RankOf(to) >= rank && fd <= 7 - rank) w |= Bit(to);
      if (RankOf(to) <= rank && fd <= rank) b |= Bit(to);
    }
    t.SquarePawnMask[0][sq] = w;
    t.SquarePawnMask[1][sq] = b;
  }
  // A pawn on its start rank may double-step: it counts as one rank further on.
  for (int sq = 8; sq < 16; ++sq) t.SquarePawnMask[0][sq] = t.SquarePawnMask[0][sq + 8];
  for (int sq = 48; sq < 56; ++sq) t.SquarePawnMask[1][sq] = t.SquarePawnMask[1][sq - 8];
  for (int sq = 0; sq < 64; ++sq) {
    const int rank = RankOf(sq);
    const BitBoard king = t.MoveArray[6][sq];
    // The rank test keeps the RankBit index within 0..7 and leaves the set empty where no rank
    // lies ahead. For white on g1 the set is f2, g2, h2.
    t.PawnCover[0][sq] = rank < 7 ? king & t.RankBit[rank + 1] : 0;
    t.PawnCover[1][sq] = rank > 0 ? king & t.RankBit[rank - 1] : 0;
  }
}

void InitScanTables() {
  _lzArray[0] = 0;
  _BitCount[0] = 0;
  for (int x = 1; x < 65536; ++x) {
    // Starts at 15 and loses one per halving until v is 1: x = 5 goes 5, 2, 1 and gives 13. Zero
    // has no leading one bit to find, which is why it is set apart above.
    int lz = 15;
    for (int v = x; v > 1; v >>= 1) --lz;
    _lzArray[x] = static_cast<unsigned char>(lz);
    // x >> 1 is smaller than x, so its count is already in the table: for 6 it is the count of 3,
    // which is 2, plus a low bit of 0.
    _BitCount[x] = static_cast<unsigned char>(_BitCount[x >> 1] + (x & 1));
  }
}

// Constant masks of the evaluation. Squares: a1 0, h1 7, a8 56, h8 63.
void InitConstantMasks(bitboard_t &t) {
  // Each of these four groups is nested: every further index keeps the earlier squares and adds
  // one.
  t.mask_kr_trapped_w[0] = Squares(15);
  t.mask_kr_trapped_w[1] = Squares(15, 7);
  t.mask_kr_trapped_w[2] = Squares(15, 7, 6);
  t.mask_kr_trapped_b[0] = Squares(55);
  t.mask_kr_trapped_b[1] = Squares(55, 63);
  t.mask_kr_trapped_b[2] = Squares(55, 63, 62);
  t.mask_qr_trapped_w[0] = Squares(8);
  t.mask_qr_trapped_w[1] = Squares(8, 0);
  t.mask_qr_trapped_w[2] = Squares(8, 0, 1);
  t.mask_qr_trapped_b[0] = Squares(48);
  t.mask_qr_trapped_b[1] = Squares(48, 56);
  t.mask_qr_trapped_b[2] = Squares(48, 56, 57);
  t.stonewall[0] = Squares(27, 20, 29);  // d4, e3, f4
  t.stonewall[1] = Squares(35, 44, 37);  // d5, e6, f5
  t.boxes[0] = Block(2, 2, 5, 5);
  t.boxes[1] = Block(1, 1, 6, 6);
  t.rings[0] = Block(3, 3, 4, 4);
  // Subtracting each box from the next larger one makes the four rings disjoint, and together they
  // cover the board.
  t.rings[1] = t.boxes[0] & ~t.rings[0];
  t.rings[2] = t.boxes[1] & ~t.boxes[0];
  t.rings[3] = ~t.boxes[1];
  t.boardhalf[0] = Block(0, 0, 7, 3);
  t.boardhalf[1] = Block(0, 4, 7, 7);
  t.boardside[0] = Block(4, 0, 7, 7);
  t.boardside[1] = Block(0, 0, 3, 7);
  BitBoard light = 0;
  // a1 has file + rank = 0 and is dark, b1 has 1 and is light.
  for (int sq = 0; sq < 64; ++sq)
    if ((FileOf(sq) + RankOf(sq)) & 1) light |= Bit(sq);
  t.WhiteSquares = light;
  t.BlackSquares = ~light;
  t.Corners = Squares(0, 7, 56, 63);
  t.d2e2[0] = Squares(11, 12);
  t.d2e2[1] = Squares(51, 52);
  // Needs RankBit and FileBit from InitPawnMasks. Index 1 mirrors the ranks, so black's seventh
  // rank is RankBit[1].
  t.brank7[0] = t.RankBit[6];
  t.brank7[1] = t.RankBit[1];
  t.brank8[0] = t.RankBit[7];
  t.brank8[1] = t.RankBit[0];
  t.brank67[0] = t.RankBit[5] | t.RankBit[6];
  t.brank67[1] = t.RankBit[1] | t.RankBit[2];
  t.bfile0167 = t.FileBit[0] | t.FileBit[1] | t.FileBit[6] | t.FileBit[7];
  t.bfile2345 = t.FileBit[2] | t.FileBit[3] | t.FileBit[4] | t.FileBit[5];
  t.nn[0] = Squares(1, 6);
  t.nn[1] = Squares(57, 62);
  t.bb[0] = Squares(2, 5);
  t.bb[1] = Squares(58, 61);
}

void InitDistances(bitboard_t &t) {
  for (int a = 0; a < 64; ++a) {
    for (int d = 0; d < 8; ++d) t.DistMap[a][d] = 0;
    for (int b = 0; b < 64; ++b) {
      const int fd = Abs(FileOf(a) - FileOf(b)), rd = Abs(RankOf(a) - RankOf(b));
      // From a1 to c2 the files differ by 2 and the ranks by 1: king distance 2, taxicab 3.
      distance[a][b] = static_cast<short>(Max(fd, rd));
      taxicab[a][b] = static_cast<short>(fd + rd);
      t.DistMap[a][distance[a][b]] |= Bit(b);
    }
    // Up to here each entry holds only the squares at exactly distance d. Going upwards, each one
    // takes in its already summed predecessor, so entry 7 becomes the whole board.
    for (int d = 1; d < 8; ++d) t.DistMap[a][d] |= t.DistMap[a][d - 1];
  }
}

void InitCastlingAndNeighbours(bitboard_t &t) {
  for (int c = 0; c < 2; ++c) {
    const int base = c == 0 ? 0 : 56;
    for (int k = 0; k < 8; ++k) {
      for (int r = 0; r < 8; ++r) {
        // The king ends on g (c) and the rook on f (d): everything the two
        // pieces cross or land on must be empty, except their own squares.
        const int lo = r < k ? Min(r, 2) : Min(k, 5);
        // With the king on e1 and rook on h1 the span is e to h, less both pieces: f1 and g1. With
        // king b1 and rook c1 it is b to g, leaving d1 to g1.
        const int hi = r < k ? Max(k, 3) : Max(r, 6);
        BitBoard b = Block(lo, c == 0 ? 0 : 7, hi, c == 0 ? 0 : 7);
        b &= ~(Bit(base + k) | Bit(base + r));
        t.CastlingMask[c][k][r] = b;
      }
    }
  }
  for (int sq = 0; sq < 64; ++sq)
    t.Neighbours[sq] = t.MoveArray[6][sq] & t.RankBit[RankOf(sq)];
  // A separate loop, because it reads Neighbours of squares 16 further on, which the loop above
  // must have filled first. White's entry for e4 is d6 and f6.
  for (int sq = 0; sq < 64; ++sq) {
    t.Guards[0][sq] = sq <= 47 ? t.Neighbours[sq + 16] : 0;
    t.Guards[1][sq] = sq >= 16 && sq <= 62 ? t.Neighbours[sq - 16] : 0;
  }
  for (int sq = 0; sq < 64; ++sq) {
    for (int c = 0; c < 2; ++c) {
      // What lies ahead for the other colour lies behind for this one; removing the own file
      // leaves d1-d3 and f1-f3 for white on e4.
      t.Supporters[c][sq] = t.PassedPawnMask[c ^ 1][sq] & ~t.FileBit[FileOf(sq)];
    }
    // sq | 56 is the same file on rank 8 and sq & 7 the same file on rank 1. A square already on
    // that rank gets an empty set, as FromToRay[sq][sq] is never written.
    t.Front[0][sq] = t.FromToRay[sq][sq | 56];
    t.Front[1][sq] = t.FromToRay[sq][sq & 7];
  }
}

}  // namespace

void BitBoardInit() {
  // Starting from zero matters: several builders only OR into entries or skip those that should
  // stay empty.
  bitboards = bitboard_t{};
  bitboard_t &t = bitboards;
  for (int sq = 0; sq < 64; ++sq) {
    t.BitPosArray[sq] = Bit(sq);
    t.NotBitPosArray[sq] = ~Bit(sq);
  }
  InitMoveArray(t);
  InitRays(t);
  InitPawnMasks(t);
  InitScanTables();
  InitConstantMasks(t);
  InitDistances(t);
  InitCastlingAndNeighbours(t);
}

// Each rank is one byte, so reversing the bytes swaps the ranks: a1 in bit 63 moves to bit 7,
// which is a8.
BitBoard BitBoardFlipVertical(BitBoard b) { return __builtin_bswap64(b); }

BitBoard BitBoardFlipHorizontal(BitBoard b) {
  // Reverse the bits inside every byte: swap halves, then pairs, then neighbours.
  b = ((b >> 4) & 0x0f0f0f0f0f0f0f0fULL) | ((b & 0x0f0f0f0f0f0f0f0fULL) << 4);
  // Traced for the a-file bit: 0x80 becomes 0x08, then 0x02, then 0x01, the h-file.
  b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
  b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
  return b;
}

void BitBoardShow(BitBoard b) {
  // Eight rows of 16 characters and a newline, then the closing newline and the terminator.
  char text[8 * 17 + 2];
  int n = 0;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      text[n++] = (b & Bit(8 * rank + file)) ? '1' : '.';
      text[n++] = ' ';
    }
    text[n++] = '\n';
  }
  text[n++] = '\n';
  text[n] = '\0';
  Output("%s", text);
}
