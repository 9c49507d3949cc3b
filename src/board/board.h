#pragma once
// The position record: bitboards, a mailbox of piece kinds and incrementally
// kept summaries (material, piece-square sums, material index, keys), with
// FEN set-up and output, printing, repetition and game-end detection and a
// full consistency check.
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

// Clears every field; ep and the castling rook squares become -1.
void BoardInit(board_t *board);
// Copies the whole record.
void BoardCopy(board_t *dst_board, const board_t *src_board);

// Sets the position from a FEN or EPD text; frc non-zero marks a Fischer
// Random game. Returns FEN_SUCCESS, or FEN_ERROR with the reason in the log.
int BoardFromFen(board_t *board, const char *fen, int frc);
// The number of the first error BoardFromFen finds in fen (0 when it takes it),
// and the name of the FEN field an error number is about ("castling rights").
int BoardFenError(const char *fen, int frc);
const char *BoardFenFieldText(int error);
// Writes the FEN of the position into fen (at most size bytes, always terminated).
void BoardToFen(const board_t *board, char *fen, size_t size = FEN_SIZE);
// Rebuilds the position of a game record at ply gamecnt (-2: after the last
// move, -1: the initial position).
void BoardFromGame(board_t *board, const game_t *game, int gamecnt);
// Adds one piece and refreshes the derived sets, the material index and the key.
void BoardPut(board_t *board, int kind, int colour, int square);

// Prints the position (console runs only).
void BoardShow(const board_t *board);
// BoardShow and the move counts of every square.
void BoardShowEx(const board_t *board);

// How often the current position occurred before since the last irreversible move.
int BoardRepeat(const board_t *board);
// The same, looking back at most ply plies.
int BoardRepeatEx(const board_t *board, int ply);
// Game-end state of the position (STATE_...).
int BoardState(const board_t *board);

// Full consistency check: 0, or the code of the first failed check.
int BoardValidate(const board_t *board);
// Compares two records field by field: 0, or the code of the first difference.
int BoardIsEqual(const board_t *first, const board_t *second);

// Reasons why a set-up position cannot be played (BoardCheckPlayable).
enum {
  PLAYABLE_OK = 0,
  PLAYABLE_WHITE_KINGS,    // white does not have exactly one king
  PLAYABLE_BLACK_KINGS,    // black does not have exactly one king
  PLAYABLE_KING_IN_CHECK,  // the side not to move is in check
  PLAYABLE_PAWN_RANK,      // a pawn on the first or last rank
  PLAYABLE_WHITE_PIECES,   // more white pawns or promoted pieces than a game can produce
  PLAYABLE_BLACK_PIECES    // the same for black
};
// Whether a set-up position can be played: PLAYABLE_OK or the first reason against it.
int BoardCheckPlayable(const board_t *board);
// A short English text for a BoardCheckPlayable result.
const char *BoardPlayableText(int reason);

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
