#include "tablebase/syzygy.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "base/log.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/position.h"

#ifdef QEL_HAVE_FATHOM
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tbprobe.h>
#include <unistd.h>
#endif

syzygy_t Syzygy = {std::string(), SYZYGY_STATE_NEW, 0, 1, 1, SYZYGY_MAX_PIECES, 0, 0, 0, 0};

namespace {

// Piece letters of a table's name, strongest first: the order of each side's
// letters, and of the sides when they have as many pieces.
constexpr char NAME_LETTERS[] = "QRBNP";
// The engine's kinds of those letters.
constexpr int NAME_KINDS[] = {queen, rook, bishop, knight, pawn};

// A table's name read: the kinds of each side (the side named first is white
// in the file) and the number of pieces, kings included.
struct tablename_t {
  int count[2][7];
  int pieces;
};

// Reads "KQRvKN" (without extension). False unless each side is a king and
// its pieces strongest first, the side with more pieces (or, as many, the
// stronger) named first, and seven pieces at most: the names the library
// looks for.
bool ParseName(const char *name, size_t length, tablename_t *out) {
  memset(out, 0, sizeof *out);
  int order[2][SYZYGY_MAX_PIECES];
  int n[2] = {0, 0};
  int side = 0;
  size_t i = 0;
  for (; side < 2; side++) {
    if (i >= length || name[i] != 'K') return false;
    i++;
    out->count[side][king] = 1;
    int last = 0;
    while (i < length && name[i] != 'v') {
      const char *at = strchr(NAME_LETTERS, name[i]);
      if (name[i] == '\0' || at == nullptr) return false;
      const int index = static_cast<int>(at - NAME_LETTERS);
      if (index < last || n[side] >= SYZYGY_MAX_PIECES - 2) return false;
      last = index;
      order[side][n[side]++] = index;
      out->count[side][NAME_KINDS[index]]++;
      i++;
    }
    if (side == 0) {
      if (i >= length) return false;
      i++;  // the 'v'
    }
  }
  if (i != length) return false;
  out->pieces = 2 + n[0] + n[1];
  if (out->pieces > SYZYGY_MAX_PIECES) return false;
  if (n[0] < n[1]) return false;
  if (n[0] == n[1])
    for (int k = 0; k < n[0]; k++) {
      if (order[0][k] < order[1][k]) break;
      if (order[0][k] > order[1][k]) return false;
    }
  return true;
}

enum { KIND_WDL = 0, KIND_DTZ = 1, KIND_DTM = 2 };
constexpr const char *SUFFIX[3] = {".rtbw", ".rtbz", ".rtbm"};
constexpr const char *KIND_NAME[3] = {"win/draw/loss", "distance-to-zero", "distance-to-mate"};
constexpr unsigned char MAGIC[3][4] = {{0x71, 0xe8, 0x23, 0x5d}, {0xd7, 0x66, 0x0c, 0xa5}, {0x4b, 0x50, 0xac, 0x88}};
// Every table file is a multiple of 64 bytes and 16 more; the smallest holds one block.
constexpr uint64_t SIZE_MODULUS = 64;
constexpr uint64_t SIZE_REMAINDER = 16;
constexpr uint64_t SIZE_MIN = 80;
// Header bytes read for the check: magic, flags, order bytes and the pieces.
constexpr size_t HEAD_BYTES = 16;

// Which kind of file the name's extension says, or -1; *base_length the length without it.
int FileKind(const char *name, size_t *base_length) {
  const size_t n = strlen(name);
  for (int k = 0; k < 3; k++) {
    const size_t s = strlen(SUFFIX[k]);
    if (n > s && strcmp(name + n - s, SUFFIX[k]) == 0) {
      *base_length = n - s;
      return k;
    }
  }
  return -1;
}

#ifdef QEL_HAVE_FATHOM
// Serialises probes while some table may still be opened by its first probe
// (the library opens tables lazily and has no lock of its own).
std::mutex probe_lock;

// The engine keeps square s in bit 63 - s, the library in bit s.
inline uint64_t Reverse(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  x = ((x >> 4) & 0x0f0f0f0f0f0f0f0full) | ((x & 0x0f0f0f0f0f0f0f0full) << 4);
  return __builtin_bswap64(x);
}

// A position in the library's terms.
struct tbpos_t {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
  bool turn;  // white to move
};

void ToLibrary(const board_t *board, tbpos_t *p) {
  p->white = Reverse(board->friends[white]);
  p->black = Reverse(board->friends[black]);
  p->kings = Reverse(board->b[white][king] | board->b[black][king]);
  p->queens = Reverse(board->b[white][queen] | board->b[black][queen]);
  p->rooks = Reverse(board->b[white][rook] | board->b[black][rook]);
  p->bishops = Reverse(board->b[white][bishop] | board->b[black][bishop]);
  p->knights = Reverse(board->b[white][knight] | board->b[black][knight]);
  p->pawns = Reverse(board->b[white][pawn] | board->b[black][pawn]);
  p->ep = board->ep > 0 && board->ep < 64 ? static_cast<unsigned>(board->ep) : 0;
  p->turn = board->side == white;
}

unsigned ProbeWdlRaw(const syzygy_t *tb, const tbpos_t &p) {
  if (tb->warmed)
    return tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0, 0, p.ep,
                        p.turn);
  std::lock_guard<std::mutex> guard(probe_lock);
  return tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0, 0, p.ep,
                      p.turn);
}

// The library names damaged files on standard output, which is the protocol's
// stream, and complains on standard error when it lets go of the tables of an
// earlier start. Every file it may open was checked, so it has nothing to say;
// should a file change between the check and the start, its words still go nowhere.
class quiet_library_t {
 public:
  quiet_library_t() {
    fflush(stdout);
    fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (int i = 0; i < 2; i++) {
      saved_[i] = null >= 0 ? dup(STREAM[i]) : -1;
      if (saved_[i] >= 0) dup2(null, STREAM[i]);
    }
    if (null >= 0) close(null);
  }
  ~quiet_library_t() {
    fflush(stdout);
    fflush(stderr);
    for (int i = 0; i < 2; i++)
      if (saved_[i] >= 0) {
        dup2(saved_[i], STREAM[i]);
        close(saved_[i]);
      }
  }
  quiet_library_t(const quiet_library_t &) = delete;
  quiet_library_t &operator=(const quiet_library_t &) = delete;

 private:
  static constexpr int STREAM[2] = {STDOUT_FILENO, STDERR_FILENO};
  int saved_[2];
};

// Starts the library on a ':'-separated list of directories. The Gaviota
// reader exports a start function of the same name, which the program's own
// reference resolves to; this one is looked up in the Syzygy library itself.
bool LibraryInit(const char *directories) {
  using init_t = bool (*)(const char *);
  static init_t init = nullptr;
  if (init == nullptr) {
    void *library = dlopen("libfathom.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) library = dlopen("libfathom.so", RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr) init = reinterpret_cast<init_t>(dlsym(library, "tb_init"));
    if (init == nullptr) {
      Log("Syzygy library: its start function cannot be found\n");
      return false;
    }
  }
  return init(directories);
}

// Why a file with a table's name cannot be handed to the library, or null.
const char *CheckFile(const std::string &file, const char *name) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return "cannot be read";
  if (!S_ISREG(st.st_mode)) return "is not a file";
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be read";
  unsigned char head[HEAD_BYTES];
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got < 0) return "cannot be read";
  return SyzygyCheckTable(name, head, static_cast<size_t>(got), static_cast<uint64_t>(st.st_size));
}

// What the reading of one directory found.
struct dirscan_t {
  std::string why;                 // empty when the directory can be used
  bool missing = false;            // it is not there at all
  std::vector<std::string> wdl;    // win/draw/loss tables (names without extension)
};

// Reads a directory through: every file with a table's name must be sound.
dirscan_t ScanDirectory(const std::string &directory) {
  dirscan_t scan;
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) {
    scan.why = "it does not exist";
    scan.missing = true;
    return scan;
  }
  if (!S_ISDIR(st.st_mode)) {
    scan.why = "it is not a directory";
    return scan;
  }
  DIR *dir = opendir(directory.c_str());
  if (dir == nullptr) {
    scan.why = "it cannot be read";
    return scan;
  }
  std::string file;
  while (const dirent *entry = readdir(dir)) {
    size_t base = 0;
    const int kind = FileKind(entry->d_name, &base);
    if (kind < 0) continue;
    tablename_t table;
    // The library never opens a file whose name is no table's.
    if (!ParseName(entry->d_name, base, &table)) continue;
    file.assign(directory).append("/").append(entry->d_name);
    const char *why = CheckFile(file, entry->d_name);
    if (why != nullptr) {
      scan.why = Printable(entry->d_name) + " " + why;
      break;
    }
    if (kind == KIND_WDL) scan.wdl.emplace_back(entry->d_name, base);
  }
  closedir(dir);
  return scan;
}

// A legal position of the table's material, white to move, in FEN.
bool TablePosition(const tablename_t &table, char *fen, size_t size) {
  uint32_t seed = 12345;
  for (int attempt = 0; attempt < 1000; attempt++) {
    char squares[64];
    memset(squares, 0, sizeof squares);
    for (int side = 0; side < 2; side++)
      for (int kind = pawn; kind <= king; kind++)
        for (int k = 0; k < table.count[side][kind]; k++) {
          int sq;
          do {
            seed = seed * 1664525u + 1013904223u;
            sq = static_cast<int>(seed >> 26);
          } while (squares[sq] != 0 || (kind == pawn && (sq < 8 || sq >= 56)));
          static const char letters[] = " PNBRQK";
          squares[sq] = side == 0 ? letters[kind] : static_cast<char>(letters[kind] + ('a' - 'A'));
        }
    size_t n = 0;
    for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int f = 0; f < 8; f++) {
        const char c = squares[rank * 8 + f];
        if (c == 0) {
          empty++;
          continue;
        }
        if (empty) fen[n++] = static_cast<char>('0' + empty);
        empty = 0;
        fen[n++] = c;
      }
      if (empty) fen[n++] = static_cast<char>('0' + empty);
      if (rank) fen[n++] = '/';
    }
    snprintf(fen + n, size - n, " w - - 0 1");
    board_t board;
    if (BoardFromFen(&board, fen, 0) == FEN_SUCCESS && BoardCheckPlayable(&board) == PLAYABLE_OK) return true;
  }
  return false;
}

// Opens every table by probing one of its positions, while no search thread
// runs: afterwards probes only read, and need no lock.
bool WarmUp(syzygy_t *tb, const std::vector<std::string> &names) {
  bool all = true;
  for (const std::string &name : names) {
    tablename_t table;
    char fen[FEN_SIZE];
    board_t board;
    if (!ParseName(name.c_str(), name.size(), &table) || table.pieces > tb->largest ||
        !TablePosition(table, fen, sizeof fen) || BoardFromFen(&board, fen, 0) != FEN_SUCCESS) {
      all = false;
      continue;
    }
    tbpos_t p;
    ToLibrary(&board, &p);
    if (ProbeWdlRaw(tb, p) == TB_RESULT_FAILED) {
      Log("Syzygy table %s could not be probed (%s)\n", name.c_str(), fen);
      all = false;
    }
  }
  return all;
}

// Whether a position since the last capture or pawn move occurred twice.
bool HasRepeated(const board_t *board) {
  const int n = board->GameCnt - board->Game50;
  if (n < 4) return false;
  std::vector<HashType> keys;
  for (int i = 0; i < n && i < KEYSTACK_SIZE; i++) keys.push_back(board->stack[i]);
  keys.push_back(board->HashKey);
  // Only positions with the same side to move, at least four plies apart.
  const int count = static_cast<int>(keys.size());
  for (int i = 4; i < count; i++)
    for (int j = i - 4; j >= 0; j -= 2)
      if (keys[static_cast<size_t>(j)] == keys[static_cast<size_t>(i)]) return true;
  return false;
}

// The engine's move for a library move, among moves; 0 when none matches.
int FindMove(const movelist_t *moves, unsigned tbmove) {
  static const int promotion[5] = {0, queen, rook, bishop, knight};
  const int from = static_cast<int>(TB_MOVE_FROM(tbmove));
  const int to = static_cast<int>(TB_MOVE_TO(tbmove));
  const unsigned promotes = TB_MOVE_PROMOTES(tbmove);
  const int kind = promotes < 5 ? promotion[promotes] : -1;
  for (int i = 0; i < moves->gencnt; i++) {
    const int m = moves->moves[i].move;
    if (MoveFrom(m) == from && MoveTo(m) == to && MovePromotion(m) == kind) return m;
  }
  return 0;
}

const char *WdlText(unsigned wdl) {
  static const char *const text[5] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
  return wdl < 5 ? text[wdl] : "?";
}

// Whether the root of board is for the tables: few enough pieces, no castling.
bool RootCovered(const syzygy_t *tb, const board_t *board) {
  const int limit = SyzygyCardinality(tb);
  return limit > 0 && nbits(board->blocker) <= limit && (board->flag & 0xf) == 0;
}
#endif

}  // namespace

int SyzygyAvailable(void) {
#ifdef QEL_HAVE_FATHOM
  return 1;
#else
  return 0;
#endif
}

void SyzygyInit(syzygy_t *tb) {
  tb->path.clear();
  tb->state = SYZYGY_STATE_NEW;
  tb->live = 0;
  tb->probe_depth = 1;
  tb->rule50 = 1;
  tb->probe_limit = SYZYGY_MAX_PIECES;
  tb->largest = 0;
  tb->tables = 0;
  tb->warmed = 0;
  tb->tbhits = 0;
#ifndef QEL_HAVE_FATHOM
  Log("Syzygy tablebases: not in this build (no probing library for it)\n");
#endif
}

void SyzygySetPath(syzygy_t *tb, const char *path) {
  // GUIs send the path again with every game: the same text changes nothing.
  if (tb->state == SYZYGY_STATE_SYNCED && tb->path == (path ? path : "")) return;
  tb->path = path ? path : "";
  tb->state = SYZYGY_STATE_CHANGED;
  if (tb->live) SyzygySync(tb);
}

void SyzygySetLive(syzygy_t *tb) { tb->live = 1; }

int SyzygySplitPath(const char *path, std::string *parts, int max) {
  int n = 0;
  const char *p = path ? path : "";
  while (*p) {
    const size_t length = strcspn(p, ":;");
    if (length > 0) {
      if (n < max) parts[n].assign(p, length);
      n++;
    }
    p += length;
    if (*p) p++;
  }
  return n;
}

int SyzygyTableName(const char *name) {
  size_t base = 0;
  tablename_t table;
  if (name == nullptr || FileKind(name, &base) < 0 || !ParseName(name, base, &table)) return 0;
  return table.pieces;
}

const char *SyzygyCheckTable(const char *name, const unsigned char *head, size_t head_len, uint64_t size) {
  size_t base = 0;
  const int kind = name ? FileKind(name, &base) : -1;
  tablename_t table;
  if (kind < 0 || !ParseName(name, base, &table)) return "is not named like a table";
  if (size < SIZE_MIN || head_len < HEAD_BYTES) return "is too short for a table";
  if (size % SIZE_MODULUS != SIZE_REMAINDER) return "is cut short (its size is no table's)";
  if (memcmp(head, MAGIC[kind], 4) != 0) {
    static const char *const not_table[3] = {"is not a Syzygy win/draw/loss table",
                                             "is not a Syzygy distance-to-zero table",
                                             "is not a Syzygy distance-to-mate table"};
    return not_table[kind];
  }
  (void)KIND_NAME;
  // The distance-to-mate layout is not read here; its magic and size must do.
  if (kind == KIND_DTM) return nullptr;
  const bool pawns = table.count[0][pawn] + table.count[1][pawn] > 0;
  if (((head[4] & 2) != 0) != pawns) return "does not hold the pieces of its name";
  // After the flags come one order byte (two when both sides have pawns) and
  // the pieces of the first table, white's kinds 1-6 and black's 9-14 in the
  // low half of each byte: they must be the pieces of the name.
  const bool both = table.count[0][pawn] > 0 && table.count[1][pawn] > 0;
  const size_t first = both ? 7 : 6;
  if (first + static_cast<size_t>(table.pieces) > head_len) return "is too short for a table";
  int found[2][7] = {};
  for (int i = 0; i < table.pieces; i++) {
    const int code = head[first + static_cast<size_t>(i)] & 0xf;
    const int colour = code >> 3, piece = code & 7;
    if (piece < pawn || piece > king) return "does not hold the pieces of its name";
    found[colour][piece]++;
  }
  bool same = true, swapped = true;
  for (int piece = pawn; piece <= king; piece++) {
    same = same && found[0][piece] == table.count[0][piece] && found[1][piece] == table.count[1][piece];
    swapped = swapped && found[0][piece] == table.count[1][piece] && found[1][piece] == table.count[0][piece];
  }
  if (!same && !swapped) return "does not hold the pieces of its name";
  return nullptr;
}

#ifdef QEL_HAVE_FATHOM
namespace {

// Whether the library was ever started: it keeps its tables until restarted.
bool started = false;

// "Found N Syzygy tablebases (up to K pieces)": an "info string" under UCI, a
// console line, only the log for an xboard GUI.
void OutputSyzygyFound(const syzygy_t *tb) {
  char found[96];
  if (tb->tables > 0)
    snprintf(found, sizeof found, "Found %d Syzygy tablebases (up to %d pieces)", tb->tables, tb->largest);
  else
    snprintf(found, sizeof found, "Found no Syzygy tablebases");
  if (LogIsUci())
    Output("info string %s\n", found);
  else
    OutputConsole("%s\n", found);
}

// A directory left out is named in the log and to the user in the dialect's
// form. xboard sends its own default directory whether or not the user has
// tables there, so a missing one is no message for its user: only a directory
// whose files are damaged is.
void ReportLeftOut(const std::string &directory, const dirscan_t &scan) {
  Log("Syzygy directory %s left out: %s\n", directory.c_str(), scan.why.c_str());
  const std::string shown = Printable(directory);
  if (!scan.missing)
    OutputUser("Syzygy directory %s left out: %s\n", shown.c_str(), scan.why.c_str());
  else if (LogIsUci())
    Output("info string Syzygy directory %s left out: %s\n", shown.c_str(), scan.why.c_str());
  else
    OutputConsole("Syzygy directory %s left out: %s\n", shown.c_str(), scan.why.c_str());
}

}  // namespace
#endif

void SyzygySync(syzygy_t *tb) {
  tb->state = SYZYGY_STATE_SYNCED;
#ifdef QEL_HAVE_FATHOM
  const char *text = tb->path.c_str();
  const bool none = tb->path.empty() || tb->path == "<empty>";
  std::string parts[SYZYGY_MAX_DIRECTORIES];
  const int count = none ? 0 : SyzygySplitPath(text, parts, SYZYGY_MAX_DIRECTORIES);
  std::string joined;
  std::set<std::string> names;
  std::vector<std::string> wdl;
  int largest = 0;
  for (int i = 0; i < count && i < SYZYGY_MAX_DIRECTORIES; i++) {
    const dirscan_t scan = ScanDirectory(parts[i]);
    if (!scan.why.empty()) {
      ReportLeftOut(parts[i], scan);
      continue;
    }
    if (!joined.empty()) joined += ':';
    joined += parts[i];
    // The library takes each table from the first directory that has it.
    for (const std::string &name : scan.wdl)
      if (names.insert(name).second) {
        wdl.push_back(name);
        largest = std::max(largest, SyzygyTableName((name + SUFFIX[KIND_WDL]).c_str()));
      }
  }
  if (count > SYZYGY_MAX_DIRECTORIES) {
    Log("Syzygy path: %d directories after the first %d ignored\n", count - SYZYGY_MAX_DIRECTORIES,
        SYZYGY_MAX_DIRECTORIES);
    OutputUser("Syzygy path too long: %d directories after the first %d ignored\n", count - SYZYGY_MAX_DIRECTORIES,
               SYZYGY_MAX_DIRECTORIES);
  }
  // The library cannot be stopped, and an empty list leaves the old tables in
  // place: with no directory it is restarted on one that can hold no file.
  if (joined.empty()) {
    tb->largest = tb->tables = 0;
    tb->warmed = 1;
    if (!started) {
      if (!none) OutputSyzygyFound(tb);
      return;
    }
  }
  {
    quiet_library_t quiet;
    tb->warmed = 0;
    started = true;
    if (!LibraryInit(joined.empty() ? "/dev/null" : joined.c_str())) {
      Log("Syzygy library did not start on %s\n", joined.c_str());
      LibraryInit("/dev/null");
    }
    tb->largest = static_cast<int>(TB_LARGEST);
    if (tb->largest != largest) Log("Syzygy tables found up to %d pieces, library %d\n", largest, tb->largest);
    tb->tables = tb->largest > 0 ? static_cast<int>(wdl.size()) : 0;
    tb->warmed = WarmUp(tb, wdl) ? 1 : 0;
  }
  Log("Syzygy path %s: %d tables up to %d pieces in %s%s\n", text, tb->tables, tb->largest, joined.c_str(),
      tb->warmed ? "" : " (probes take a lock)");
  if (!none) OutputSyzygyFound(tb);
#endif
}

void SyzygyPrepare(syzygy_t *tb) {
  if (tb->state != SYZYGY_STATE_SYNCED) SyzygySync(tb);
}

int SyzygyCardinality(const syzygy_t *tb) {
  if (tb->state != SYZYGY_STATE_SYNCED) return 0;
  return tb->largest < tb->probe_limit ? tb->largest : tb->probe_limit;
}

int SyzygyProbeWdl(syzygy_t *tb, const board_t *board) {
#ifdef QEL_HAVE_FATHOM
  const int limit = SyzygyCardinality(tb);
  if (limit == 0 || nbits(board->blocker) > limit || (board->flag & 0xf) != 0 || board->GameCnt != board->Game50)
    return SYZYGY_FAILED;
  tbpos_t p;
  ToLibrary(board, &p);
  const unsigned r = ProbeWdlRaw(tb, p);
  if (r == TB_RESULT_FAILED) return SYZYGY_FAILED;
  tb->tbhits.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(r);
#else
  (void)tb;
  (void)board;
  return SYZYGY_FAILED;
#endif
}

int SyzygyScore(int wdl, int ply, int rule50) {
  switch (wdl) {
    case SYZYGY_WIN:
      return SYZYGY_WIN_SCORE - ply;
    case SYZYGY_CURSED_WIN:
      return rule50 ? 0 : SYZYGY_WIN_SCORE - ply;
    case SYZYGY_BLESSED_LOSS:
      return rule50 ? 0 : ply - SYZYGY_WIN_SCORE;
    case SYZYGY_LOSS:
      return ply - SYZYGY_WIN_SCORE;
    default:
      return 0;
  }
}

int SyzygyRankRoot(syzygy_t *tb, const board_t *board, movelist_t *moves) {
#ifdef QEL_HAVE_FATHOM
  if (moves->gencnt == 0 || !RootCovered(tb, board)) return 0;
  // About 100 KB: kept out of the stack, and only the main thread ranks the root.
  static TbRootMoves results;
  tbpos_t p;
  ToLibrary(board, &p);
  const int plies = board->GameCnt - board->Game50;
  const unsigned rule50 = plies < 0 ? 0u : static_cast<unsigned>(plies);
  const bool repeated = HasRepeated(board);
  int ok;
  {
    std::lock_guard<std::mutex> guard(probe_lock);
    ok = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, rule50, 0,
                           p.ep, p.turn, repeated, tb->rule50 != 0, &results);
    // Without the distance-to-zero tables the win/draw/loss tables rank the moves.
    if (!ok)
      ok = tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, rule50, 0,
                             p.ep, p.turn, tb->rule50 != 0, &results);
  }
  if (!ok || results.size == 0) return 0;
  int rank[MAXMOVES];
  int best = INT_MIN;
  for (int i = 0; i < moves->gencnt; i++) {
    rank[i] = INT_MIN;
    for (unsigned j = 0; j < results.size && j < TB_MAX_MOVES; j++) {
      movelist_t one;
      one.gencnt = 1;
      one.moves[0] = moves->moves[i];
      if (FindMove(&one, results.moves[j].move) != 0) {
        rank[i] = results.moves[j].tbRank;
        break;
      }
    }
    if (rank[i] > best) best = rank[i];
  }
  if (best == INT_MIN) return 0;
  int kept = 0;
  for (int i = 0; i < moves->gencnt; i++)
    if (rank[i] == best) moves->moves[kept++] = moves->moves[i];
  moves->gencnt = kept;
  tb->tbhits.fetch_add(1, std::memory_order_relaxed);
  return kept;
#else
  (void)tb;
  (void)board;
  (void)moves;
  return 0;
#endif
}

void SyzygyShow(syzygy_t *tb, const board_t *board) {
  SyzygyPrepare(tb);
#ifdef QEL_HAVE_FATHOM
  const int limit = SyzygyCardinality(tb);
  if (limit == 0 || nbits(board->blocker) > limit || (board->flag & 0xf) != 0) {
    Output("Syzygy: not in the tablebases\n");
    return;
  }
  tbpos_t p;
  ToLibrary(board, &p);
  const int plies = board->GameCnt - board->Game50;
  static unsigned results[TB_MAX_MOVES];
  unsigned r;
  {
    std::lock_guard<std::mutex> guard(probe_lock);
    r = tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                      static_cast<unsigned>(plies < 0 ? 0 : plies), 0, p.ep, p.turn, results);
  }
  if (r == TB_RESULT_FAILED) {
    Output("Syzygy: not in the tablebases\n");
    return;
  }
  // The search's own probe, which knows no fifty-move counter.
  const int wdl = board->GameCnt == board->Game50 ? SyzygyProbeWdl(tb, board) : SYZYGY_FAILED;
  if (r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) {
    Output("Syzygy: %s\n", r == TB_RESULT_CHECKMATE ? "checkmate" : "stalemate");
    return;
  }
  Output("Syzygy: WDL %s DTZ %u search %s\n", WdlText(TB_GET_WDL(r)), TB_GET_DTZ(r),
         wdl == SYZYGY_FAILED ? "-" : WdlText(static_cast<unsigned>(wdl)));
  movelist_t legal;
  GenMoves(board, &legal);
  static const char *const heading[3] = {"Winning moves:", "Drawing moves:", "Losing moves:"};
  for (int group = 0; group < 3; group++) {
    std::string line = heading[group];
    for (unsigned j = 0; j < TB_MAX_MOVES && results[j] != TB_RESULT_FAILED; j++) {
      const unsigned w = TB_GET_WDL(results[j]);
      const int g = w >= SYZYGY_CURSED_WIN ? 0 : w == SYZYGY_DRAW ? 1 : 2;
      if (g != group) continue;
      const unsigned tbmove = (TB_GET_FROM(results[j]) << 6) | TB_GET_TO(results[j]) |
                              (TB_GET_PROMOTES(results[j]) << 12);
      const int move = FindMove(&legal, tbmove);
      char san[SAN_SIZE];
      if (move == 0) continue;
      MoveToSAN(board, move, san);
      line += ' ';
      line += san;
    }
    Output("%s\n", line.c_str());
  }
#else
  (void)tb;
  (void)board;
  Output("Syzygy: not in this build\n");
#endif
}

void SyzygyResetStats(syzygy_t *tb) { tb->tbhits = 0; }
