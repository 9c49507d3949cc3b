#pragma once
// Zobrist keys of positions. They are the Polyglot opening-book keys, so a
// position's HashKey can be looked up in a Polyglot book directly.
#include <cstdint>

// A 64-bit Zobrist key.
using HashType = uint64_t;

// The 781 numbers published with the Polyglot book format, in their published
// order (compiled in from data/polyglot-random64.txt at build time).
extern const uint64_t Random64[781];
// Views into Random64: 768 piece keys, 4 castling keys, 8 en passant file keys, the side key.
extern const uint64_t *const RandomPiece;
extern const uint64_t *const RandomCastle;
extern const uint64_t *const RandomEnPassant;
extern const uint64_t *const RandomTurn;

// hashcode[colour][kind][square]; kind 0 stays zero.
extern HashType hashcode[2][7][64];
// One key per en passant file, repeated over the ranks.
extern HashType ephash[64];
extern HashType WKCastlehash, WQCastlehash, BKCastlehash, BQCastlehash;
// XORed into the key when white is to move.
extern HashType Sidehash;

// Fills the key tables. Called once at start-up, before any position is built.
void HashKeyInit();
// Prints a key as "Hashkey = %lx%lx" (high and low 32 bits).
void HashKeyShow(HashType key);
