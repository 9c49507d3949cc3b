#include "tablebase/gtb.h"

#include <cinttypes>
#include <cstring>

#include "board/genmove.h"
#include "board/move.h"
#include "eval/score.h"
#include "base/log.h"

#ifdef QEL_HAVE_GAVIOTATB
#include <dirent.h>
#include <gtb-probe.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>
#endif

#ifdef QEL_HAVE_GAVIOTATB
constexpr int HAVE_LIBGTB = 1;
#else
constexpr int HAVE_LIBGTB = 0;
#endif

// The defaults of GTBInit, so that an option set before start-up finds sane values.
gtb_t GTB = {1, 4, nullptr, 33554432, 96, GTB_STATE_NEW, HAVE_LIBGTB, 0, 0};

namespace {

// Square number and piece kind that end the reader's piece lists.
constexpr unsigned NO_SQUARE = 64;
constexpr unsigned char NO_PIECE = 0;

// Whether square sq holds a piece of colour.
inline bool Occupies(const board_t *board, int colour, int sq) {
  return (board->friends[colour] >> (63 - sq)) & 1;
}

// The pieces of one side, terminated for the reader.
struct sidelist_t {
  unsigned sq[GTB_MAX_PIECES + 1];
  unsigned char pc[GTB_MAX_PIECES + 1];
};

// Fills the piece lists of both sides. False when the position is nothing a
// tablebase holds: more than five pieces, not one king a side, a pawn on the
// first or last rank, a square without a kind.
bool BuildLists(const board_t *board, sidelist_t lists[2]) {
  int count[2] = {0, 0};
  int kings[2] = {0, 0};
  for (int sq = 0; sq < 64; sq++) {
    const int kind = board->cboard[sq];
    const int colour = Occupies(board, 0, sq) ? 0 : Occupies(board, 1, sq) ? 1 : -1;
    if (colour < 0) continue;
    if (kind < pawn || kind > king) return false;
    if (kind == pawn && (sq < 8 || sq >= 56)) return false;
    if (count[0] + count[1] >= GTB_MAX_PIECES) return false;
    if (kind == king) kings[colour]++;
    lists[colour].sq[count[colour]] = static_cast<unsigned>(sq);
    lists[colour].pc[count[colour]] = static_cast<unsigned char>(kind);
    count[colour]++;
  }
  if (kings[0] != 1 || kings[1] != 1) return false;
  for (int c = 0; c < 2; c++) {
    lists[c].sq[count[c]] = NO_SQUARE;
    lists[c].pc[count[c]] = NO_PIECE;
  }
  return true;
}

// En passant square for the reader: only a target on the sixth rank of the
// side to move (third for black) means anything; anything else is none.
unsigned EnPassant(const board_t *board) {
  const int ep = board->ep;
  if (ep < 0 || ep > 63) return NO_SQUARE;
  const int rank = ep / 8;
  if ((board->side == 0 && rank != 5) || (board->side == 1 && rank != 2)) return NO_SQUARE;
  return static_cast<unsigned>(ep);
}

// The board's castling rights in the reader's bits.
unsigned Castles(const board_t *board) {
  unsigned castles = 0;
  if (board->flag & WKINGCASTLE) castles |= 8;
  if (board->flag & WQUEENCASTLE) castles |= 4;
  if (board->flag & BKINGCASTLE) castles |= 2;
  if (board->flag & BQUEENCASTLE) castles |= 1;
  return castles;
}

void MarkChanged(gtb_t *gtb) {
  if (gtb->state == GTB_STATE_SYNCED) gtb->state = GTB_STATE_CHANGED;
}

#ifdef QEL_HAVE_GAVIOTATB
// The reader glues directory, "/", file name and extension into a buffer of
// its own; longer directory names are not handed to it.
constexpr size_t DIRECTORY_MAX = 900;

// True when name ends in ".gtb.cp0" ... ".gtb.cp4".
bool IsTablebaseName(const char *name) {
  const size_t n = strlen(name);
  return n > 8 && memcmp(name + n - 8, ".gtb.cp", 7) == 0 && name[n - 1] >= '0' && name[n - 1] <= '4';
}

// Little-endian 32-bit word at bytes[0..3].
uint32_t Word32(const unsigned char *bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Whether the file's block index fits the file. A tablebase file starts with a
// header of 40 bytes; its 32-bit word at byte 32 is the offset of the first
// block, which is where the block index that follows the header ends. The index
// holds one 32-bit offset per block and one for the end of the last block, in
// increasing order, the first equal to the end of the index. The reader trusts
// all of it, so an index that points outside the file makes it read (and
// decompress) memory that is not there. Null when the file looks sound, else why not.
const char *DamagedTablebase(FILE *f, uint64_t size) {
  constexpr uint64_t HEADER = 40;
  constexpr size_t FIRST_BLOCK_FIELD = 32;
  unsigned char header[HEADER];
  if (size < HEADER + 8 || fread(header, 1, HEADER, f) != HEADER) return "too short for its header";
  const uint64_t first = Word32(header + FIRST_BLOCK_FIELD);
  if (first < HEADER + 8 || (first - HEADER) % 4 != 0 || first > size) return "its block index points outside the file";
  const size_t offsets = static_cast<size_t>((first - HEADER) / 4);
  std::vector<unsigned char> index(offsets * 4);
  if (fread(index.data(), 1, index.size(), f) != index.size()) return "too short for its block index";
  uint64_t previous = first;
  for (size_t i = 0; i < offsets; i++) {
    const uint64_t offset = Word32(&index[4 * i]);
    if ((i == 0 && offset != first) || offset < previous || offset > size)
      return "its block index points outside the file";
    previous = offset;
  }
  return nullptr;
}

// A directory of the path that the engine will not use is the user's to know
// of, not only the log's: it says so in the dialect's own form ("info string"
// under UCI, "tellusererror" for an xboard GUI, a plain line in a console run).
void TellLeftOut(const char *directory, const char *file, const char *why) {
  Log("Tablebase directory %s left out: %s %s\n", directory, file, why);
  OutputUser("Tablebase directory %s left out: %s %s\n", Printable(directory).c_str(), Printable(file).c_str(), why);
}

// The reader takes any entry with a tablebase's name for a tablebase and
// falls over when it is empty, a directory, cannot be opened or its block
// index does not fit it. A directory holding such an entry is not handed to
// it at all. (Damaged block contents inside a sound index are not found here.)
bool HasBrokenTablebase(const char *directory) {
  DIR *dir = opendir(directory);
  if (dir == nullptr) return false;  // nothing the reader could open either
  bool broken = false;
  std::string file;
  while (!broken) {
    const dirent *entry = readdir(dir);
    if (entry == nullptr) break;
    if (!IsTablebaseName(entry->d_name)) continue;
    file.assign(directory).append("/").append(entry->d_name);
    const char *why = GTBCheckFile(file.c_str());
    broken = why != nullptr;
    if (broken) TellLeftOut(directory, entry->d_name, why);
  }
  closedir(dir);
  return broken;
}

// Adds the directories of text (separated by ";") one at a time, leaving out
// empty, over-long and broken ones. Only the first GTB_MAX_DIRECTORIES count:
// the reader looks for every tablebase in every directory, so an endless path
// would keep the engine busy for minutes on each restart.
const char **AddDirectories(const char **list, const char *text) {
  char directory[DIRECTORY_MAX + 1];
  const char *p = text;
  int taken = 0;
  size_t ignored = 0;
  while (list != nullptr) {
    const char *end = strchr(p, ';');
    const size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
    if (length > 0 && taken >= GTB_MAX_DIRECTORIES) {
      ignored++;
    } else if (length > DIRECTORY_MAX) {
      taken++;
      Log("Tablebase directory of %zu characters left out\n", length);
      OutputUser("Tablebase directory of %zu characters left out: %s\n", length, Printable(std::string(p, length)).c_str());
    } else if (length > 0) {
      taken++;
      memcpy(directory, p, length);
      directory[length] = '\0';
      if (!HasBrokenTablebase(directory)) list = tbpaths_add(list, directory);
    }
    if (end == nullptr) break;
    p = end + 1;
  }
  if (ignored > 0) {
    Log("Tablebase path: %zu directories after the first %d ignored\n", ignored, GTB_MAX_DIRECTORIES);
    OutputUser("Tablebase path too long: %zu directories after the first %d ignored\n", ignored,
               GTB_MAX_DIRECTORIES);
  }
  return list;
}
#endif

}  // namespace

const char *GTBCheckFile(const char *file) {
#ifdef QEL_HAVE_GAVIOTATB
  struct stat st;
  if (stat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return "cannot be read";
  FILE *f = fopen(file, "rb");
  if (f == nullptr) return "cannot be read";
  const char *why = DamagedTablebase(f, static_cast<uint64_t>(st.st_size));
  fclose(f);
  return why;
#else
  (void)file;
  return nullptr;
#endif
}

void GTBInit(gtb_t *gtb) {
  gtb->verbosity = 1;
  gtb->scheme = 4;
#ifdef QEL_HAVE_GAVIOTATB
  gtb->path = tbpaths_init();
#else
  gtb->path = nullptr;
#endif
  gtb->have_libgtb = HAVE_LIBGTB;
  gtb->cache_size = 33554432;
  gtb->wdl_fraction = 96;
  gtb->state = GTB_STATE_NEW;
  gtb->tbhits = 0;
}

void GTBSync(gtb_t *gtb) {
#ifdef QEL_HAVE_GAVIOTATB
  if (gtb->state == GTB_STATE_SYNCED) return;
  // The reader wants a list even when no directory was given.
  if (gtb->path == nullptr) gtb->path = tbpaths_init();
  char *info = nullptr;
  // The reader is process-wide: a second record, or a record initialised
  // again, finds it running and restarts it.
  if (gtb->state == GTB_STATE_NEW && !tb_is_initialized()) {
    info = tb_init(gtb->verbosity, gtb->scheme, gtb->path);
    tbcache_init(gtb->cache_size, gtb->wdl_fraction);
    tbstats_reset();
  } else {
    info = tb_restart(gtb->verbosity, gtb->scheme, gtb->path);
    if (tbcache_is_on())
      tbcache_restart(gtb->cache_size, gtb->wdl_fraction);
    else
      tbcache_init(gtb->cache_size, gtb->wdl_fraction);
  }
  if (info != nullptr) LogTagged(&LogDefault, "DEBUG: ", info);
#endif
  gtb->state = GTB_STATE_SYNCED;
}

void GTBPrepare(gtb_t *gtb) {
  if (gtb->state != GTB_STATE_SYNCED) GTBSync(gtb);
}

void GTBSetPath(gtb_t *gtb, const char *path) {
#ifdef QEL_HAVE_GAVIOTATB
  if (gtb->path != nullptr) gtb->path = tbpaths_done(gtb->path);
  gtb->path = AddDirectories(tbpaths_init(), path ? path : "");
#else
  (void)path;
#endif
  MarkChanged(gtb);
}

void GTBSetCacheSize(gtb_t *gtb, size_t bytes) {
  gtb->cache_size = bytes;
  MarkChanged(gtb);
}

void GTBSetScheme(gtb_t *gtb, int scheme) {
  if (scheme < 0 || scheme > 4) {
    Log("Tablebase compression scheme %d ignored: keeping %d\n", scheme, gtb->scheme);
    return;
  }
  gtb->scheme = scheme;
  MarkChanged(gtb);
}

void GTBSetWdlFraction(gtb_t *gtb, int wdl_fraction) {
  gtb->wdl_fraction = wdl_fraction;
  MarkChanged(gtb);
}

void GTBSetVerbosity(gtb_t *gtb, int verbosity) {
  gtb->verbosity = verbosity;
  MarkChanged(gtb);
}

int GTBInUse(const gtb_t *gtb) {
  return gtb->have_libgtb && gtb->use ? 1 : 0;
}

size_t GTBCacheBytes(int64_t megabytes) {
  if (megabytes < GTB_CACHE_MB_MIN) megabytes = GTB_CACHE_MB_MIN;
  if (megabytes > GTB_CACHE_MB_MAX) megabytes = GTB_CACHE_MB_MAX;
  return static_cast<size_t>(static_cast<uint64_t>(megabytes) * 1048576u);
}

int GTBScore(gtb_t *gtb, const board_t *board, int mode, int *flags) {
  *flags = GTB_NOT_FOUND;
  // Six pieces or more never reach the reader.
  if (nbits(board->friends[0] | board->friends[1]) > GTB_MAX_PIECES) return GTB_NO_SCORE;
  if (mode < GTB_MODE_DTM || mode > GTB_MODE_WDL_SOFT) return GTB_NO_SCORE;
  sidelist_t lists[2];
  if (!BuildLists(board, lists)) return GTB_NO_SCORE;
  if (gtb->state != GTB_STATE_SYNCED) GTBSync(gtb);

#ifdef QEL_HAVE_GAVIOTATB
  const unsigned stm = board->side == 0 ? 0 : 1;
  const unsigned epsq = EnPassant(board);
  const unsigned castles = Castles(board);
  unsigned res = tb_UNKNOWN;
  unsigned plies = GTB_WDL_PLIES;
  int found = 0;
  if (mode == GTB_MODE_DTM || mode == GTB_MODE_DTM_ALT) {
    found = tb_probe_hard(stm, epsq, castles, lists[0].sq, lists[1].sq, lists[0].pc, lists[1].pc, &res, &plies);
  } else if (mode == GTB_MODE_WDL) {
    found = tb_probe_WDL_hard(stm, epsq, castles, lists[0].sq, lists[1].sq, lists[0].pc, lists[1].pc, &res);
  } else {
    found = tb_probe_WDL_soft(stm, epsq, castles, lists[0].sq, lists[1].sq, lists[0].pc, lists[1].pc, &res);
  }
  // An answer of "unknown" says nothing about the position.
  if (!found || res == tb_UNKNOWN) return GTB_NO_SCORE;
  gtb->tbhits.fetch_add(1, std::memory_order_relaxed);
  *flags = GTB_FOUND;
  if (res != tb_WMATE && res != tb_BMATE) return 0;
  const int n = plies > static_cast<unsigned>(GTB_WDL_PLIES) ? GTB_WDL_PLIES : static_cast<int>(plies);
  const unsigned winner = res == tb_WMATE ? 0 : 1;
  return winner == stm ? MATE - n : n - MATE;
#else
  (void)EnPassant;
  (void)Castles;
  return GTB_NO_SCORE;
#endif
}

void GTBQuery(gtb_t *gtb, const board_t *board, movelist_t *movelist) {
  MoveListInit(movelist);
  if (gtb->state != GTB_STATE_SYNCED) GTBSync(gtb);
  movelist_t legal;
  GenMoves(board, &legal);
  board_t work;
  BoardCopy(&work, board);
  for (int i = 0; i < legal.gencnt; i++) {
    int move = legal.moves[i].move;
    undo_t undo;
    MoveMakeS(&work, &move, &undo);
    int flags = GTB_NOT_FOUND;
    const int r = GTBScore(gtb, &work, GTB_MODE_DTM, &flags);
    MoveUnMakeS(&work, &undo);
    if (flags != GTB_FOUND) continue;
    // One ply further from the mate, seen by the side that moved.
    const leaf entry = {legal.moves[i].move, r == 0 ? 0 : r < 0 ? -r - 1 : 1 - r};
    MoveListAdd(board, movelist, &entry);
  }
}

void GTBShow(gtb_t *gtb) {
  if (gtb->state != GTB_STATE_SYNCED) GTBSync(gtb);
  unsigned available = 0;
#ifdef QEL_HAVE_GAVIOTATB
  available = tb_availability();
#endif
  static const char *const pieces[3] = {"3", "4", "5"};
  for (int i = 0; i < 3; i++) {
    const unsigned some = 1u << (2 * i), complete = 2u << (2 * i);
    if (available & complete)
      OutputConsole("%s-pc GTBs complete\n", pieces[i]);
    else if (available & some)
      OutputConsole("Some %s-pc GTBs available\n", pieces[i]);
    else
      OutputConsole("No %s-pc GTBs available\n", pieces[i]);
  }
}

void GTBStatsShow(gtb_t *gtb) { OutputConsole("TBHits: %" PRIu64 "k\n", gtb->tbhits / 1000); }

void GTBResetStats(gtb_t *gtb) { gtb->tbhits = 0; }
