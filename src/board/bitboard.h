#pragma once

#include <bit>

// Square sets and every precomputed square-set table of the engine.
//
// A BitBoard holds square s (a1 = 0, b1 = 1, ... h8 = 63) in bit 63 - s: a1 is the
// most significant bit, h8 the least. Counting leading zeros therefore finds the
// lowest square, and sets are walked from a1 upwards. One rank up is a right
// shift by 8; a white pawn captures towards the a-file with >> 7 and towards the
// h-file with >> 9 (black shifts left).

#include <cstdint>

using BitBoard = uint64_t;

// Mailbox tables, only used to build the bitboards. The 10 x 12 mailbox has the
// board in rows 2-9 (rank 1 first) and columns 1-8 (file a first); -1 is off board.
inline constexpr int map[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  -1,  //
    -1, 8,  9,  10, 11, 12, 13, 14, 15, -1,  //
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,  //
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,  //
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,  //
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,  //
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,  //
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
};

// Mailbox steps per piece kind (+1 is one file towards h, +10 one rank up).
// Kind 1 is the white pawn's captures, kind 7 the black pawn's.
inline constexpr int dir[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {9, 11, 0, 0, 0, 0, 0, 0},
    {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-9, -11, 0, 0, 0, 0, 0, 0},
};
inline constexpr int ndir[8] = {0, 2, 8, 4, 4, 8, 8, 2};
// 1 when the kind slides along its steps.
inline constexpr int range[8] = {0, 0, 0, 1, 1, 1, 0, 0};

// Rays: 0 south-west, 1 south-east, 2 north-west, 3 north-east, 4 south, 5 west,
// 6 east, 7 north. Rays 0, 1, 4, 5 run towards lower squares, 2, 3, 6, 7 higher.
// A sliding kind uses the rays raybeg[kind] ... rayend[kind] - 1.
inline constexpr short raybeg[7] = {0, 0, 0, 0, 4, 0, 0};
inline constexpr short rayend[7] = {0, 0, 0, 4, 8, 8, 0};

// Seen from colour c, "ahead" means towards rank 8 for white and rank 1 for black.
struct bitboard_t {
  BitBoard DistMap[64][8];         // squares at king distance <= d from s
  BitBoard BitPosArray[64];        // the single square s
  BitBoard NotBitPosArray[64];     // every square but s
  BitBoard MoveArray[8][64];       // empty-board moves of each kind (1/7: pawn captures)
  BitBoard Ray[64][8];             // from s (excluded) to the edge along ray r
  BitBoard FromToRay[64][64];      // from f (excluded) to t (included) on a queen line
  BitBoard RankBit[8];
  BitBoard FileBit[8];
  BitBoard PassedPawnMask[2][64];  // ahead of s on its file and the adjacent files
  BitBoard Front[2][64];           // ahead of s on its file
  BitBoard Supporters[2][64];      // behind s on the adjacent files
  BitBoard IsolaniMask[8];         // the files next to file f
  BitBoard SquarePawnMask[2][64];  // the square of the pawn (double step included)
  BitBoard boardhalf[2];
  BitBoard boardside[2];
  BitBoard rings[4];
  BitBoard boxes[2];
  BitBoard stonewall[2];
  BitBoard d2e2[2];
  BitBoard brank7[2];
  BitBoard brank8[2];
  BitBoard brank67[2];
  BitBoard bfile0167;
  BitBoard bfile2345;
  BitBoard nn[2];
  BitBoard bb[2];
  BitBoard WhiteSquares;
  BitBoard BlackSquares;
  BitBoard Corners;
  BitBoard mask_kr_trapped_w[3];
  BitBoard mask_kr_trapped_b[3];
  BitBoard mask_qr_trapped_w[3];
  BitBoard mask_qr_trapped_b[3];
  BitBoard CastlingMask[2][8][8];  // [colour][king file][rook file]: squares that must be empty
  BitBoard PawnCover[2][64];       // king-move squares of s on the next rank ahead
  BitBoard Neighbours[64];         // the squares left and right of s
  BitBoard Guards[2][64];
};

extern bitboard_t bitboards;

// 16-bit bit-scan tables: leading zeros of a 16-bit value (entry 0 is 0) and
// the number of one bits.
extern unsigned char _lzArray[65536];
extern unsigned char _BitCount[65536];

extern short distance[64][64];    // king distance
extern short taxicab[64][64];     // file difference + rank difference
extern short directions[64][64];  // ray from f to t, -1 when none (or f == t)

// Builds bitboards, the bit-scan tables, distance, taxicab and directions.
void BitBoardInit();

// The set of the single square sq (0..63). A shift, not a table load: it costs
// one instruction and needs no initialised tables.
constexpr BitBoard Bit(int sq) { return BitBoard{0x8000000000000000ULL} >> sq; }

// Lowest square of a non-empty set (square 0 is the top bit). An empty set gives 48, as
// the 16-bit table form always did.
inline int leadz(BitBoard b) { return b ? std::countl_zero(b) : 48; }

// Number of squares in the set. Without a POPCNT instruction the four table loads are
// faster than the library's bit arithmetic.
inline int nbits(BitBoard b) {
#ifdef __POPCNT__
  return std::popcount(b);
#else
  return _BitCount[b >> 48] + _BitCount[(b >> 32) & 0xffff] + _BitCount[(b >> 16) & 0xffff] +
         _BitCount[b & 0xffff];
#endif
}

// Mirrors a set rank-wise (a1 <-> a8).
BitBoard BitBoardFlipVertical(BitBoard b);
// Mirrors a set file-wise (a1 <-> h1).
BitBoard BitBoardFlipHorizontal(BitBoard b);

// Prints the set as a board, rank 8 first.
void BitBoardShow(BitBoard b);
