#pragma once
// The position record: bitboards, a mailbox of piece kinds and incrementally
// kept summaries (material, piece-square sums, material index, keys), with
// repetition detection. FEN, validation and printing are in position.h, the
// game-end state (BoardState) in genmove.h.
#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"
#include "board/hash.h"
#include "board/piece.h"
#include "board/square.h"

struct game_t;

// Slots of the repetition key stack.
inline constexpr int KEYSTACK_SIZE = 105;

// Castling rights and mode bits of board_t::flag.
inline constexpr short WKINGCASTLE = 0x1;
inline constexpr short WQUEENCASTLE = 0x2;
inline constexpr short BKINGCASTLE = 0x4;
inline constexpr short BQUEENCASTLE = 0x8;
// The position is played under Fischer Random Chess rules.
inline constexpr short FISCHERANDOM = 0x10;

// Results of BoardFromFen.
enum { FEN_SUCCESS = 0, FEN_ERROR = 1 };

// Game states returned by BoardState.
enum {
  STATE_PLAYING = 0,
  STATE_WHITE_MATES = 1,
  STATE_BLACK_MATES = 2,
  STATE_REPETITION = 3,
  STATE_FIFTY_MOVES = 4,
  STATE_STALEMATE = 5
};

// A buffer of this size always holds the FEN written by BoardToFen.
inline constexpr size_t FEN_SIZE = 128;

struct board_t {
  BitBoard b[2][7];         // b[colour][kind] for kinds 1-6; b[colour][0] stays empty
  BitBoard friends[2];      // all pieces of each colour
  BitBoard blocker;         // all occupied squares
  short ep;                 // en passant target square, or -1
  short flag;               // castling rights and FISCHERANDOM
  short side;               // side to move
  short material[2];        // piece values per colour, kings excluded
  short pmaterial[2];       // the same without pawns
  short O, E;               // material balance white minus black, opening and ending values
  short PSTO, PSTE;         // piece-square sums, white minus black
  short castled[2];         // 1 once that colour has castled since set-up
  short king[2];            // square of each king
  int cboard[64];           // piece kind on each square, 0 when empty
  int Mvboard[64];          // how often the piece on each square has moved since set-up
  int Game50;               // GameCnt at the last irreversible move
  int GameCnt;              // plies since the start of the game
  int in_check;             // the side to move is in check
  int xin_check;            // the side not to move is in check (the last move was illegal)
  HashType HashKey;         // Zobrist key, equal to the Polyglot key
  HashType PawnHashKey;     // the pawn part of HashKey
  int material_index;       // index into Material
  int phase;                // Material[material_index].phase
  int8_t wqrc, wkrc, bqrc, bkrc;  // castling rook squares, -1 when unknown
  HashType stack[KEYSTACK_SIZE];  // stack[i]: key of the position at ply Game50 + i
};

// The four castling rights in the order K, Q, k, q (the order of FEN), with
// their colour, wing and letter.
struct castle_right_t {
  short bit;
  int colour;
  int wing;  // 0 king side, 1 queen side
  char letter;
};
inline constexpr castle_right_t CASTLE_RIGHTS[4] = {
    {WKINGCASTLE, white, 0, 'K'},
    {WQUEENCASTLE, white, 1, 'Q'},
    {BKINGCASTLE, black, 0, 'k'},
    {BQUEENCASTLE, black, 1, 'q'},
};

// The rook square of CASTLE_RIGHTS[right], -1 when unknown.
inline int CastleRookSquare(const board_t *board, int right) {
  const int squares[4] = {board->wkrc, board->wqrc, board->bkrc, board->bqrc};
  return squares[right];
}

// Clears every field; ep and the castling rook squares become -1.
void BoardInit(board_t *board);
// Copies the whole record.
void BoardCopy(board_t *dst_board, const board_t *src_board);

// Adds one piece and refreshes the derived sets, the material index and the key.
void BoardPut(board_t *board, int kind, int colour, int square);


// How often the current position occurred before since the last irreversible move.
int BoardRepeat(const board_t *board);
// The same, looking back at most ply plies.
int BoardRepeatEx(const board_t *board, int ply);

// Compares two records field by field: 0, or the code of the first difference.
int BoardIsEqual(const board_t *first, const board_t *second);


// Recompute one group of derived fields from the bitboards.
void BoardUpdateFriends(board_t *board);
void BoardUpdateCBoard(board_t *board);
void BoardUpdateMvboard(board_t *board);
void BoardUpdateMaterial(board_t *board);
int BoardUpdateMaterialIndex(board_t *board);
void BoardUpdatePST(board_t *board);
void BoardUpdateHashKey(board_t *board);
// Everything the board keeps from the weights: the material and piece-square
// sums and the phase (after the weights changed).
void BoardUpdateWeightSums(board_t *board);
void BoardUpdateCastlingRooks(board_t *board);

// The castling rook of side on a wing (0 king side, 1 queen side) for a king
// on square king: the outermost rook of rook on that side of the king on the
// side's first rank, or -1.
int OuterMostRook(BitBoard rook, int side, int wing, int king);
