#include "board/magic.h"

#include <bit>
#include <cinttypes>
#include <cstdlib>

#include "board/board.h"
#include "shell/log.h"

// Found by MagicFind (tools/magicfind) and pasted in as printed.
#define ULL(x) UINT64_C(x)

const BitBoard BMask[64] ={
  ULL(0x0040201008040200), 
  ULL(0x0020100804020000), 
  ULL(0x0050080402000000), 
  ULL(0x0028440200000000), 
  ULL(0x0014224000000000), 
  ULL(0x000a102040000000), 
  ULL(0x0004081020400000), 
  ULL(0x0002040810204000), 
  ULL(0x0000402010080400), 
  ULL(0x0000201008040200), 
  ULL(0x0000500804020000), 
  ULL(0x0000284402000000), 
  ULL(0x0000142240000000), 
  ULL(0x00000a1020400000), 
  ULL(0x0000040810204000), 
  ULL(0x0000020408102000), 
  ULL(0x0040004020100800), 
  ULL(0x0020002010080400), 
  ULL(0x0050005008040200), 
  ULL(0x0028002844020000), 
  ULL(0x0014001422400000), 
  ULL(0x000a000a10204000), 
  ULL(0x0004000408102000), 
  ULL(0x0002000204081000), 
  ULL(0x0020400040201000), 
  ULL(0x0010200020100800), 
  ULL(0x0008500050080400), 
  ULL(0x0044280028440200), 
  ULL(0x0022140014224000), 
  ULL(0x00100a000a102000), 
  ULL(0x0008040004081000), 
  ULL(0x0004020002040800), 
  ULL(0x0010204000402000), 
  ULL(0x0008102000201000), 
  ULL(0x0004085000500800), 
  ULL(0x0002442800284400), 
  ULL(0x0040221400142200), 
  ULL(0x0020100a000a1000), 
  ULL(0x0010080400040800), 
  ULL(0x0008040200020400), 
  ULL(0x0008102040004000), 
  ULL(0x0004081020002000), 
  ULL(0x0002040850005000), 
  ULL(0x0000024428002800), 
  ULL(0x0000402214001400), 
  ULL(0x004020100a000a00), 
  ULL(0x0020100804000400), 
  ULL(0x0010080402000200), 
  ULL(0x0004081020400000), 
  ULL(0x0002040810200000), 
  ULL(0x0000020408500000), 
  ULL(0x0000000244280000), 
  ULL(0x0000004022140000), 
  ULL(0x00004020100a0000), 
  ULL(0x0040201008040000), 
  ULL(0x0020100804020000), 
  ULL(0x0002040810204000), 
  ULL(0x0000020408102000), 
  ULL(0x0000000204085000), 
  ULL(0x0000000002442800), 
  ULL(0x0000000040221400), 
  ULL(0x0000004020100a00), 
  ULL(0x0000402010080400), 
  ULL(0x0040201008040200), 
};
const BitBoard RMask[64] ={
  ULL(0x7e80808080808000), 
  ULL(0x3e40404040404000), 
  ULL(0x5e20202020202000), 
  ULL(0x6e10101010101000), 
  ULL(0x7608080808080800), 
  ULL(0x7a04040404040400), 
  ULL(0x7c02020202020200), 
  ULL(0x7e01010101010100), 
  ULL(0x007e808080808000), 
  ULL(0x003e404040404000), 
  ULL(0x005e202020202000), 
  ULL(0x006e101010101000), 
  ULL(0x0076080808080800), 
  ULL(0x007a040404040400), 
  ULL(0x007c020202020200), 
  ULL(0x007e010101010100), 
  ULL(0x00807e8080808000), 
  ULL(0x00403e4040404000), 
  ULL(0x00205e2020202000), 
  ULL(0x00106e1010101000), 
  ULL(0x0008760808080800), 
  ULL(0x00047a0404040400), 
  ULL(0x00027c0202020200), 
  ULL(0x00017e0101010100), 
  ULL(0x0080807e80808000), 
  ULL(0x0040403e40404000), 
  ULL(0x0020205e20202000), 
  ULL(0x0010106e10101000), 
  ULL(0x0008087608080800), 
  ULL(0x0004047a04040400), 
  ULL(0x0002027c02020200), 
  ULL(0x0001017e01010100), 
  ULL(0x008080807e808000), 
  ULL(0x004040403e404000), 
  ULL(0x002020205e202000), 
  ULL(0x001010106e101000), 
  ULL(0x0008080876080800), 
  ULL(0x000404047a040400), 
  ULL(0x000202027c020200), 
  ULL(0x000101017e010100), 
  ULL(0x00808080807e8000), 
  ULL(0x00404040403e4000), 
  ULL(0x00202020205e2000), 
  ULL(0x00101010106e1000), 
  ULL(0x0008080808760800), 
  ULL(0x00040404047a0400), 
  ULL(0x00020202027c0200), 
  ULL(0x00010101017e0100), 
  ULL(0x0080808080807e00), 
  ULL(0x0040404040403e00), 
  ULL(0x0020202020205e00), 
  ULL(0x0010101010106e00), 
  ULL(0x0008080808087600), 
  ULL(0x0004040404047a00), 
  ULL(0x0002020202027c00), 
  ULL(0x0001010101017e00), 
  ULL(0x008080808080807e), 
  ULL(0x004040404040403e), 
  ULL(0x002020202020205e), 
  ULL(0x001010101010106e), 
  ULL(0x0008080808080876), 
  ULL(0x000404040404047a), 
  ULL(0x000202020202027c), 
  ULL(0x000101010101017e), 
};
const int RBits[64] = {
    12, 11, 11, 11, 11, 11, 11, 12,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    12, 11, 11, 11, 11, 11, 11, 12,
};
const int BBits[64] = {
    6, 5, 5, 5, 5, 5, 5, 6,
    5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 7, 7, 7, 7, 5, 5,
    5, 5, 7, 9, 9, 7, 5, 5,
    5, 5, 7, 9, 9, 7, 5, 5,
    5, 5, 7, 7, 7, 7, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5,
    6, 5, 5, 5, 5, 5, 5, 6,
};
const uint64_t BMagic64[64] ={
  ULL(0x4120011126108200), 
  ULL(0x8800041430023215), 
  ULL(0x0080002020021481), 
  ULL(0x4010310008130404), 
  ULL(0x0014008002104410), 
  ULL(0x0000010105455001), 
  ULL(0x1008410100905c00), 
  ULL(0x0008808088004190), 
  ULL(0x2060390202005828), 
  ULL(0x0010100109040010), 
  ULL(0x800004d03a020020), 
  ULL(0x400000200604808c), 
  ULL(0x0015000104090080), 
  ULL(0x0005860494040001), 
  ULL(0x01180c00c8088124), 
  ULL(0x00810808028820a2), 
  ULL(0x0102040056000082), 
  ULL(0x0004900e820c0911), 
  ULL(0x0040208480808100), 
  ULL(0x0800081011402402), 
  ULL(0x0202884206802800), 
  ULL(0x0402002088001048), 
  ULL(0x9000880406011040), 
  ULL(0x0540322026112000), 
  ULL(0x108082168a020280), 
  ULL(0x0030090040090c00), 
  ULL(0x001014c080011000), 
  ULL(0xa24000c100041100), 
  ULL(0x2010400820020200), 
  ULL(0x0008c03000080040), 
  ULL(0x0001240322101000), 
  ULL(0x9001104000081800), 
  ULL(0x002200208a010b01), 
  ULL(0x00040040040904c0), 
  ULL(0x2010090012628810), 
  ULL(0x0004802002020048), 
  ULL(0x014408000100d100), 
  ULL(0x000a580004026400), 
  ULL(0x8028088320410520), 
  ULL(0x00430800c1080800), 
  ULL(0x041380820080c821), 
  ULL(0x0308480402081408), 
  ULL(0x0029000e00410410), 
  ULL(0x4484804400a00402), 
  ULL(0x0808231404220006), 
  ULL(0x0008011004504006), 
  ULL(0x0010403294082020), 
  ULL(0x0004000808880800), 
  ULL(0x0002092304022108), 
  ULL(0x0428012108014020), 
  ULL(0x6184430108420008), 
  ULL(0x04800110c0020021), 
  ULL(0x2021044100100024), 
  ULL(0x4008881a014e0000), 
  ULL(0x02430424008c0100), 
  ULL(0x4080414842628200), 
  ULL(0x30220200c1041090), 
  ULL(0x1012c43008080910), 
  ULL(0x00820804040a0200), 
  ULL(0x0003104010021409), 
  ULL(0x2004240188021082), 
  ULL(0x4010050200200800), 
  ULL(0x4902101126001400), 
  ULL(0x00701218010408b0), 
};
const uint64_t RMagic64[64] ={
  ULL(0x8040040083006242), 
  ULL(0x8100022181081004), 
  ULL(0x8801000204000821), 
  ULL(0x80600100d0080005), 
  ULL(0x0000900005004821), 
  ULL(0x002000020900a439), 
  ULL(0x4010400124810055), 
  ULL(0x02020d000a42801a), 
  ULL(0x012924011a40a200), 
  ULL(0x100102100088a400), 
  ULL(0x0884000200800c80), 
  ULL(0x0201040080180080), 
  ULL(0x1010984022001200), 
  ULL(0x0080500220008280), 
  ULL(0x0201034224820200), 
  ULL(0x601a800140003080), 
  ULL(0x0401004122820004), 
  ULL(0x00118a1008040001), 
  ULL(0x0084000200808024), 
  ULL(0x2202001020060028), 
  ULL(0x4050f00023010008), 
  ULL(0x0409001060010040), 
  ULL(0x4800c02010004002), 
  ULL(0x00404009a0808000), 
  ULL(0x2220011842000084), 
  ULL(0x0140421004000168), 
  ULL(0x01800c0080804200), 
  ULL(0x0080440080800800), 
  ULL(0x0004209001000900), 
  ULL(0x0002600082801000), 
  ULL(0x1010022000400040), 
  ULL(0x008000a000400041), 
  ULL(0x00020102000488c4), 
  ULL(0x4001460c00081001), 
  ULL(0x0012204801104004), 
  ULL(0x012804b100080100), 
  ULL(0x0008210100100108), 
  ULL(0x403208420012a080), 
  ULL(0x0000400880200080), 
  ULL(0xa00160808002c000), 
  ULL(0x2010060001408104), 
  ULL(0x0010540088100a01), 
  ULL(0x0804808044000200), 
  ULL(0x0900808008010402), 
  ULL(0x0000090021003000), 
  ULL(0x0001010042200091), 
  ULL(0x01100c400042a001), 
  ULL(0x0000420021020480), 
  ULL(0x0002802100005080), 
  ULL(0x1000808021000600), 
  ULL(0x0082000488108200), 
  ULL(0x00c0800800040080), 
  ULL(0x2403000810002501), 
  ULL(0x1000802000100480), 
  ULL(0x0001004002802100), 
  ULL(0x080a800426400181), 
  ULL(0x0100008a00224100), 
  ULL(0x0480210022000080), 
  ULL(0x0080040080020009), 
  ULL(0x2200220020041048), 
  ULL(0x0b00041000610008), 
  ULL(0x0080100080200008), 
  ULL(0x0100108040002102), 
  ULL(0x0480004000a01080), 
};
const uint64_t BMagic32[64] ={
  ULL(0x0051928000100202), 
  ULL(0x01880c8108001012), 
  ULL(0x13820e000015000c), 
  ULL(0x100202008850a000), 
  ULL(0x0042022000000050), 
  ULL(0x0021109005800a47), 
  ULL(0x0482200000020831), 
  ULL(0x009d044008010482), 
  ULL(0x078f46c000180108), 
  ULL(0x2a32268004082009), 
  ULL(0x08428c0082000821), 
  ULL(0x0206004500020414), 
  ULL(0x2082061005009402), 
  ULL(0x010408080000a202), 
  ULL(0x4404304800320844), 
  ULL(0x1148201021410101), 
  ULL(0x2241402210240122), 
  ULL(0x0440040210530202), 
  ULL(0x0200002088a00503), 
  ULL(0x0040008404001012), 
  ULL(0x088009110082800a), 
  ULL(0x8809030100001512), 
  ULL(0x0408080006024410), 
  ULL(0x20c0040282288208), 
  ULL(0x880880c080290202), 
  ULL(0x08041110412800a1), 
  ULL(0x0001284100410202), 
  ULL(0x8004002100010106), 
  ULL(0x0488005858a02011), 
  ULL(0x044202026d0022a1), 
  ULL(0x000c010004010823), 
  ULL(0x001115020a00a108), 
  ULL(0xc089808002351108), 
  ULL(0x40884880100a50d0), 
  ULL(0x8050c800c0085021), 
  ULL(0x8820082001812100), 
  ULL(0x00404c8068608024), 
  ULL(0x90880088000d4100), 
  ULL(0x10040820840a1307), 
  ULL(0x089044a002a00400), 
  ULL(0x0050640804020091), 
  ULL(0x0909940000010004), 
  ULL(0x8084400442002003), 
  ULL(0x6028000000008005), 
  ULL(0x0404821000012004), 
  ULL(0x0cc2820180010012), 
  ULL(0x8804940040889005), 
  ULL(0x0828010010040144), 
  ULL(0x40c22000000224a2), 
  ULL(0x0c20200200029041), 
  ULL(0x6010004200320121), 
  ULL(0x0406000008100902), 
  ULL(0x0081002024004424), 
  ULL(0x4140400080221044), 
  ULL(0x008204c108507104), 
  ULL(0x0490640000200c10), 
  ULL(0x4101100000410401), 
  ULL(0x20e0000100c30509), 
  ULL(0x4008100500008250), 
  ULL(0x0600410400040c20), 
  ULL(0x8084600000440506), 
  ULL(0x120001208806020a), 
  ULL(0x0049001301324202), 
  ULL(0x0101141000210310), 
};
const uint64_t RMagic32[64] ={
  ULL(0x0000844302020061), 
  ULL(0x100404a300230002), 
  ULL(0x0014000340410249), 
  ULL(0x000100a385231008), 
  ULL(0x0005002100002910), 
  ULL(0x4008104101390024), 
  ULL(0x0021861208001045), 
  ULL(0x8780403200232086), 
  ULL(0x0480804008000643), 
  ULL(0x1100c10000010402), 
  ULL(0x1405010000000109), 
  ULL(0x7020120110020008), 
  ULL(0x2401202088480210), 
  ULL(0x0814901000102082), 
  ULL(0x00a0898000e00140), 
  ULL(0x00400040100030a0), 
  ULL(0x0000808020000041), 
  ULL(0x010100020012000d), 
  ULL(0x0012001400000822), 
  ULL(0x08008080040e0805), 
  ULL(0x0030400800100048), 
  ULL(0x0010100214020520), 
  ULL(0x002020081810400a), 
  ULL(0x822020000001c430), 
  ULL(0x8080408082cc0041), 
  ULL(0x1502010200200402), 
  ULL(0x488004010000801a), 
  ULL(0x0100051000220801), 
  ULL(0x8880080000238050), 
  ULL(0x9010100100006402), 
  ULL(0x0040600800700058), 
  ULL(0x0020100080006280), 
  ULL(0x008e20d151000042), 
  ULL(0x8a343891c0080402), 
  ULL(0x0404000900010003), 
  ULL(0x00300a0064042046), 
  ULL(0x3200a40890090011), 
  ULL(0x012a12820810c202), 
  ULL(0xa84000a000412481), 
  ULL(0x288004a040810041), 
  ULL(0x4041028440082c01), 
  ULL(0x0008810400000202), 
  ULL(0x8024500804050202), 
  ULL(0x02004ca884004041), 
  ULL(0x0008840010c84042), 
  ULL(0x0032081001044010), 
  ULL(0x020a810004012404), 
  ULL(0x820021020280c202), 
  ULL(0x4080488000008081), 
  ULL(0x0200128408030001), 
  ULL(0x0880040480008002), 
  ULL(0x1008020000020804), 
  ULL(0x1403024000201010), 
  ULL(0x40c1200000a08010), 
  ULL(0x8683400000008020), 
  ULL(0x00c0242144004020), 
  ULL(0x4600204601000281), 
  ULL(0x008120aa02006492), 
  ULL(0x40b4000207000885), 
  ULL(0x0084100400810008), 
  ULL(0x00080084c8400444), 
  ULL(0x1004102000200008), 
  ULL(0x0040200820400110), 
  ULL(0x0344218025001480), 
};

BitBoard MagicRookTable[64][4096];
BitBoard MagicBishopTable[64][512];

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

int MagicSquareFill(int sq, int kind, MagicForm form, uint64_t magic, BitBoard *row) {
  const int bits = BitsOf(kind)[sq];
  const BitBoard mask = MaskOf(kind)[sq];
  const unsigned n = 1u << bits;
  for (unsigned i = 0; i < n; ++i) row[i] = 0;
  for (unsigned i = 0; i < n; ++i) {
    const BitBoard reachable = MagicBitBoardFromIndex(i, bits, mask);
    const BitBoard attack = MagicAttack(sq, kind, bitboards.MoveArray[kind][sq] & ~reachable);
    const unsigned slot =
        form == MAGIC_FORM32 ? MagicIndex32(reachable, magic, bits) : MagicIndex64(reachable, magic, bits);
    // Different occupancies may share a slot only when they give the same attacks.
    if (row[slot] && row[slot] != attack) return 0;
    row[slot] = attack;
  }
  return 1;
}

int MagicTableFill(int kind, MagicForm form, const uint64_t magic[64], BitBoard *table, int stride) {
  for (int sq = 0; sq < 64; ++sq)
    if (!MagicSquareFill(sq, kind, form, magic[sq], table + static_cast<size_t>(sq) * stride)) return sq;
  return -1;
}

void MagicPieceInit(int kind) {
  const bool is_bishop = kind == bishop;
  const uint64_t *magic = MagicBuildForm == MAGIC_FORM32 ? (is_bishop ? BMagic32 : RMagic32)
                                                         : (is_bishop ? BMagic64 : RMagic64);
  BitBoard *table = is_bishop ? &MagicBishopTable[0][0] : &MagicRookTable[0][0];
  const int stride = is_bishop ? 512 : 4096;
  for (size_t i = 0; i < static_cast<size_t>(64) * stride; ++i) table[i] = 0;
  if (MagicTableFill(kind, MagicBuildForm, magic, table, stride) >= 0) {
    Output("Error initializig magics\n");
    exit(1);
  }
}

void MagicInit() {
  if constexpr (MagicBuildForm == MAGIC_FORM32)
    OutputConsole("Initializing 32 bit magics...\n");
  else
    OutputConsole("Initializing 64 bit magics...\n");
  MagicPieceInit(bishop);
  MagicPieceInit(rook);
}

BitBoard MagicBishopAttack_(const board_t *board, int sq) { return MagicBishopAttack(sq, board->blocker); }
BitBoard MagicRookAttack_(const board_t *board, int sq) { return MagicRookAttack(sq, board->blocker); }
BitBoard MagicQueenAttack_(const board_t *board, int sq) { return MagicQueenAttack(sq, board->blocker); }

void MagicFindForm(MagicForm form) {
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

void MagicFind() { MagicFindForm(MagicBuildForm); }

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
