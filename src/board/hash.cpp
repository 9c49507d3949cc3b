/*
 * Cuts one flat table of random numbers into separate Zobrist tables for pieces, en passant files,
 * castling rights and side to move. Until HashKeyInit has run, those tables hold only zeros.
 */
#include "board/hash.h"

#include <cinttypes>

#include "board/piece.h"
#include "base/log.h"

// Offsets add up: 12 * 64 = 768, then 4 gives 772, then 8 gives 780.
const uint64_t *const RandomPiece = Random64;
const uint64_t *const RandomCastle = Random64 + 768;
const uint64_t *const RandomEnPassant = Random64 + 772;
const uint64_t *const RandomTurn = Random64 + 780;

HashType hashcode[2][7][64];
HashType ephash[64];
HashType WKCastlehash, WQCastlehash, BKCastlehash, BQCastlehash;
HashType Sidehash;

void HashKeyInit() {
  for (int colour = white; colour <= black; colour++) {
    // XORing zero changes nothing, so an empty square needs no special case.
    for (int sq = 0; sq < 64; sq++) hashcode[colour][empty][sq] = 0;
    for (int kind = pawn; kind <= king; kind++) {
      // Polyglot orders the pieces black pawn, white pawn, black knight, ... white king.
      const int k = 2 * (kind - 1) + (colour == white ? 1 : 0);
      // White with kind 6 gives k = 11, so square 63 reads entry 767, the last piece key.
      for (int sq = 0; sq < 64; sq++) hashcode[colour][kind][sq] = RandomPiece[64 * k + sq];
    }
  }
  for (int sq = 0; sq < 64; sq++) ephash[sq] = RandomEnPassant[sq & 7];
  WKCastlehash = RandomCastle[0];
  WQCastlehash = RandomCastle[1];
  BKCastlehash = RandomCastle[2];
  BQCastlehash = RandomCastle[3];
  Sidehash = RandomTurn[0];
}

void HashKeyShow(HashType key) {
  Output("Hashkey = %" PRIx32 "%" PRIx32 "\n", static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
}
