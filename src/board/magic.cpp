#include "board/magic.h"

#include <bit>
#include <cinttypes>
#include <cstdlib>

#include "board/board.h"
#include "board/magicdata.h"
#include "base/log.h"

// MagicRookTable and MagicBishopTable are filled at build time (tools/gen_magic_tables.cpp)
// and come with the binary.

namespace {

// Rays 2, 3, 6 and 7 run towards higher squares.
constexpr bool RayAscends(int r) { return r == 2 || r == 3 || r == 6 || r == 7; }

uint64_t random_uint64() {
  const uint64_t u1 = static_cast<uint64_t>(rand()) & 0xffff;
  const uint64_t u2 = static_cast<uint64_t>(rand()) & 0xffff;
  const uint64_t u3 = static_cast<uint64_t>(rand()) & 0xffff;
  const uint64_t u4 = static_cast<uint64_t>(rand()) & 0xffff;
  return u1 | (u2 << 16) | (u3 << 32) | (u4 << 48);
}

// Sparse candidates are far more likely to be good multipliers.
uint64_t random_uint64_fewbits() { return random_uint64() & random_uint64() & random_uint64(); }

const BitBoard *MaskOf(int kind) { return kind == bishop ? BMask : RMask; }
const int *BitsOf(int kind) { return kind == bishop ? BBits : RBits; }

}  // namespace

BitBoard MagicAttack(int sq, int kind, BitBoard blocker) {
  if (kind < bishop || kind > queen) return 0;
  BitBoard attack = 0;
  for (int r = raybeg[kind]; r < rayend[kind]; ++r) {
    const BitBoard ray = bitboards.Ray[sq][r];
    const BitBoard hit = ray & blocker;
    if (!hit) {
      attack |= ray;
      continue;
    }
    // The nearest blocker: the lowest square going up, the highest going down.
    const int b = RayAscends(r) ? std::countl_zero(hit) : 63 - std::countr_zero(hit);
    attack |= bitboards.FromToRay[sq][b];
  }
  return attack;
}

BitBoard MagicBitBoardFromIndex(unsigned index, int bits, BitBoard mask) {
  BitBoard result = 0;
  for (int j = 0; j < bits && mask; ++j) {
    const int sq = leadz(mask);
    mask &= bitboards.NotBitPosArray[sq];
    if (index & (1u << j)) result |= bitboards.BitPosArray[sq];
  }
  return result;
}

int MagicSquareFill(int sq, int kind, magic_form_t form, uint64_t magic, BitBoard *row) {
  const int bits = BitsOf(kind)[sq];
  const BitBoard mask = MaskOf(kind)[sq];
  const unsigned n = 1u << bits;
  for (unsigned i = 0; i < n; ++i) row[i] = 0;
  for (unsigned i = 0; i < n; ++i) {
    const BitBoard reachable = MagicBitBoardFromIndex(i, bits, mask);
    const BitBoard attack = MagicAttack(sq, kind, bitboards.MoveArray[kind][sq] & ~reachable);
    const unsigned slot = form == MAGIC_FORM_PEXT ? MagicIndexPext(reachable, mask)
                          : form == MAGIC_FORM32  ? MagicIndex32(reachable, magic, bits)
                                                  : MagicIndex64(reachable, magic, bits);
    // Different occupancies may share a slot only when they give the same attacks.
    if (row[slot] && row[slot] != attack) return 0;
    row[slot] = attack;
  }
  return 1;
}

int MagicTableFill(int kind, magic_form_t form, const uint64_t magic[64], BitBoard *table, int stride) {
  for (int sq = 0; sq < 64; ++sq)
    if (!MagicSquareFill(sq, kind, form, magic[sq], table + static_cast<size_t>(sq) * stride)) return sq;
  return -1;
}

void MagicPieceInit(int kind) {
  const bool is_bishop = kind == bishop;
  const uint64_t *magic = MAGIC_BUILD_FORM == MAGIC_FORM32 ? (is_bishop ? BMagic32 : RMagic32)
                                                         : (is_bishop ? BMagic64 : RMagic64);
  BitBoard *table = is_bishop ? &MagicBishopTable[0][0] : &MagicRookTable[0][0];
  const int stride = is_bishop ? 512 : 4096;
  for (size_t i = 0; i < static_cast<size_t>(64) * stride; ++i) table[i] = 0;
  if (MagicTableFill(kind, MAGIC_BUILD_FORM, magic, table, stride) >= 0) {
    Output("Error initializig magics\n");
    exit(1);
  }
}

void MagicInit() {
  if constexpr (MAGIC_BUILD_FORM == MAGIC_FORM32)
    OutputConsole("Initializing 32 bit magics...\n");
  else
    OutputConsole("Initializing 64 bit magics...\n");
}

BitBoard MagicBishopAttack_(const board_t *board, int sq) { return MagicBishopAttack(sq, board->blocker); }
BitBoard MagicRookAttack_(const board_t *board, int sq) { return MagicRookAttack(sq, board->blocker); }
BitBoard MagicQueenAttack_(const board_t *board, int sq) { return MagicQueenAttack(sq, board->blocker); }

void MagicFindForm(magic_form_t form) {
  static BitBoard row[4096];
  const char *width = form == MAGIC_FORM32 ? "32" : "64";
  static BitBoard reachable[4096], attack[4096];
  static uint32_t used[4096];
  static uint32_t epoch = 0;
  const int kinds[2] = {bishop, rook};
  for (int kind : kinds) {
    uint64_t found[64];
    for (int sq = 0; sq < 64; ++sq) {
      const int bits = BitsOf(kind)[sq];
      const unsigned n = 1u << bits;
      // The subsets and their attacks stay the same for every candidate.
      for (unsigned i = 0; i < n; ++i) {
        reachable[i] = MagicBitBoardFromIndex(i, bits, MaskOf(kind)[sq]);
        attack[i] = MagicAttack(sq, kind, bitboards.MoveArray[kind][sq] & ~reachable[i]);
      }
      uint64_t candidate;
      bool fits;
      do {
        candidate = random_uint64_fewbits();
        // Most candidates fail within a few slots: a new stamp empties the row
        // without clearing all of it.
        ++epoch;
        fits = true;
        for (unsigned i = 0; i < n && fits; ++i) {
          const unsigned slot = form == MAGIC_FORM32 ? MagicIndex32(reachable[i], candidate, bits)
                                                     : MagicIndex64(reachable[i], candidate, bits);
          if (used[slot] != epoch) {
            used[slot] = epoch;
            row[slot] = attack[i];
          } else {
            fits = row[slot] == attack[i];
          }
        }
      } while (!fits);
      found[sq] = candidate;
    }
    Output("const uint64_t %cMagic%s[64] ={\n", kind == bishop ? 'B' : 'R', width);
    for (int sq = 0; sq < 64; ++sq) Output("  ULL(0x%016" PRIx64 "), \n", found[sq]);
    Output("};\n");
  }
}

// A PEXT build looks for the multipliers of the 64-bit form, which it does not use itself.
void MagicFind() { MagicFindForm(MAGIC_BUILD_FORM == MAGIC_FORM32 ? MAGIC_FORM32 : MAGIC_FORM64); }

void MagicMakeMasks() {
  Output("const uint64_t BMask[64] ={\n");
  for (int sq = 0; sq < 64; ++sq)
    Output("  ULL(0x%016" PRIx64 "), \n", bitboards.MoveArray[bishop][sq] & bitboards.boxes[1]);
  Output("};\n");
  Output("const uint64_t RMask[64] ={\n");
  for (int sq = 0; sq < 64; ++sq) {
    // A ray's last square never blocks anything behind it, so the edges drop out
    // (except the edge the rook stands on, along which it moves).
    BitBoard b = bitboards.MoveArray[rook][sq];
    const int file = sq & 7, rank = sq >> 3;
    if (file != 0) b &= ~bitboards.FileBit[0];
    if (file != 7) b &= ~bitboards.FileBit[7];
    if (rank != 0) b &= ~bitboards.RankBit[0];
    if (rank != 7) b &= ~bitboards.RankBit[7];
    Output("  ULL(0x%016" PRIx64 "), \n", b);
  }
  Output("};\n");
}
