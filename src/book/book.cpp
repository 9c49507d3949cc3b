/*
 * Keeps an opening book as a hash table of position key and move with win, loss and draw counts,
 * and reads, queries, builds and converts it. A query loads the book on first use, remembers in
 * the type field which format it found, collects the moves stored under the board's key and passes
 * on those that are legal. Building opens or creates the table, adds the moves of each game and
 * writes the file whole at the end. Native and Polyglot files are both big-endian. A rewritten
 * file makes the global Book drop its cached state.
 */
#include "book/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/genmove.h"
#include "board/move.h"
#include "board/square.h"
#include "book/pgheader.h"
#include "book/polyglot.h"
#include "record/game.h"
#include "record/pgn.h"
#include "base/datadir.h"
#include "base/fileio.h"
#include "base/log.h"
#include "record/protocol.h"
#include "base/timer.h"
#include "base/util.h"

book_t Book;
book_options_t BookOptions{};

namespace {

// Surnames of strong players, and two machines, as PGN files write them.
constexpr const char *trusted_players[] = {
    "Adams",       "Alekhine",   "Anand",       "Anderssen",   "Andersson",   "Aronian",
    "Averbakh",    "Bareev",     "Beliavsky",   "Bogoljubow",  "Boleslavsky", "Botvinnik",
    "Bronstein",   "Browne",     "Capablanca",  "Carlsen",     "Caruana",     "Chigorin",
    "Ding",        "Dominguez",  "Dreev",       "Duda",        "Ehlvest",     "Euwe",
    "Fine",        "Firouzja",   "Fischer",     "Flohr",       "Geller",      "Gelfand",
    "Giri",        "Gligoric",   "Grischuk",    "Gulko",       "Hort",        "Hubner",
    "Ivanchuk",    "Jussupow",   "Kamsky",      "Karjakin",    "Karpov",      "Kasparov",
    "Keres",       "Korchnoi",   "Kortschnoj",  "Kramnik",     "Larsen",      "Lasker",
    "Leko",        "Ljubojevic", "Mamedyarov",  "Maroczy",     "Marshall",    "Morozevich",
    "Morphy",      "Najdorf",    "Nakamura",    "Nepomniachtchi", "Nimzowitsch", "Nunn",
    "Petrosian",   "Pillsbury",  "Polgar",      "Polugaevsky", "Ponomariov",  "Portisch",
    "Radjabov",    "Rapport",    "Reshevsky",   "Reti",        "Rubinstein",  "Rublevsky",
    "Salov",       "Seirawan",   "Shirov",      "Short",       "Smyslov",     "So, Wesley",
    "Sokolov",     "Spassky",    "Speelman",    "Spielmann",   "Stein, L",    "Steinitz",
    "Suetin",      "Svidler",    "Szabo",       "Taimanov",    "Tal",         "Tarrasch",
    "Tartakower",  "Timman",     "Tkachiev",    "Topalov",     "Vachier-Lagrave", "Vaganian",
    "Wang Hao",    "Yusupov",    "Zukertort",   "Zvjagintsev", "Deep Blue",   "Hydra",
    "Tomashevsky",
};
// The array size is deduced, so a forgotten comma, which would silently join two neighbouring
// names into one string, shows up here as a wrong count.
static_assert(sizeof trusted_players / sizeof trusted_players[0] == 103);

// Polyglot promotion codes of the engine's piece kinds (none, pawn, knight ... queen).
constexpr int qeltopgprom[6] = {0, 0, 1, 2, 3, 4};

constexpr uint16_t COUNTER_CAP = UINT16_MAX;

// An entry whose three counts are 0 still counts as used when its key or move is set, as happens
// for a game without a decided result. Lookups stop at an empty slot, so this test also decides
// where a probe path ends.
bool SlotEmpty(const hashtype *slot) {
  return slot->key == 0 && slot->move == 0 && slot->wins == 0 && slot->losses == 0 && slot->draws == 0;
}

// The size is a power of two, which both the masking and the odd step in Probe depend on.
size_t TableSlots(const book_t *book) { return size_t{1} << book->digest_bits; }

// More than 95 % of the slots in use: probes would grow long, so nothing new goes in.
bool Crowded(uint64_t used, const book_t *book) { return used * 100 > TableSlots(book) * 95; }

// Open addressing with an odd double-hash step, which visits every slot.
struct Probe {
  uint32_t index;
  uint32_t step;
  uint32_t mask;
  // The low key bits give the start and the next ones the step, so the path depends on the key
  // alone and the moves of one position share it. With 3 bits, key 43 starts at 3 with step 5 and
  // visits 3, 0, 5, 2, 7, 4, 1, 6. An even step would miss slots.
  Probe(HashType key, int bits)
      : index(static_cast<uint32_t>(key) & ((1u << bits) - 1)),
        step(static_cast<uint32_t>(key >> bits) | 1u),
        mask((1u << bits) - 1) {}
  void Next() { index = (index + step) & mask; }
};

void AddSaturated(uint16_t *counter, unsigned amount) {
  // The sum is taken in unsigned so it cannot wrap before the comparison: 65000 + 1000 is stored
  // as 65535, where 16 bits alone would give 464.
  const unsigned sum = *counter + amount;
  *counter = static_cast<uint16_t>(sum > COUNTER_CAP ? COUNTER_CAP : sum);
}

// digest_bits for a book of n records: 2.1 to 4.2 slots a record, within the cap.
int DigestBits(uint64_t n) {
  // For 1000 records the product is 1060, which is 11 bits long, so 12 is returned: 4096 slots,
  // about 4.1 a record. For 950 it is 1007, 10 bits long, giving 2048 slots, about 2.2 a record.
  // Once the cap applies the ratio no longer holds and the table can fill up.
  const uint64_t product = static_cast<uint64_t>(1.06 * static_cast<double>(n));
  if (product == 0) return 1;
  int length = 0;
  for (uint64_t p = product; p; p >>= 1) length++;
  return std::min(1 + length, BOOK_MAX_BITS);
}

// Records the file holds after its magic and count, from its size.
uint64_t RecordsInFile(FILE *stream) {
  // A trailing partial record is dropped by the division, and a failed fstat or a file shorter
  // than the header counts as no records.
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || st.st_size < BOOK_HEADER_SIZE) return 0;
  return static_cast<uint64_t>(st.st_size - BOOK_HEADER_SIZE) / BOOK_RECORD_SIZE;
}

// The bytes are unsigned so that values from 0x80 up are not sign-extended into the result. The
// bytes 01 02 give 258; n may be at most 8.
uint64_t BigEndian(const unsigned char *bytes, int n) {
  uint64_t r = 0;
  for (int i = 0; i < n; i++) r = (r << 8) | bytes[i];
  return r;
}

// Writes a book file safely (see FileWriteReplacing), with the book's own
// messages on failure; true when path holds the new content.
bool WriteReplacing(const char *path, const std::function<bool(FILE *)> &write) {
  file_failure_t failure;
  if (FileWriteReplacing(path, write, &failure)) return true;
  if (failure.stage == file_failure_t::CREATE)
    Output("Could not create %s file: %s\n", Printable(path).c_str(), strerror(failure.error));
  else
    Output("Could not write to %s: %s\n", Printable(path).c_str(), strerror(failure.error));
  return false;
}

// After a book file was rewritten, the global book forgets what it had read
// from the old one (its table, its open stream) and starts afresh.
void RefreshGlobalBook(const char *path) {
  if (Book.filename == nullptr) return;
  // Equal names settle it without touching the disk; otherwise realpath resolves links and
  // relative parts. It returns null for a path it cannot resolve, and the two then count as
  // different files.
  bool same = strcmp(Book.filename, path) == 0;
  if (!same) {
    char *a = realpath(Book.filename, nullptr);
    char *b = realpath(path, nullptr);
    same = a && b && strcmp(a, b) == 0;
    free(a);
    free(b);
  }
  if (!same) return;
  const std::string name = Book.filename;
  // This also puts the type back to BOOK_UNKNOWN, so the next BookQuery loads the new file.
  BookSetFile(&Book, name.c_str());
}

// The Polyglot form of a native move, or -1 when it has none.
int PolyglotMove(uint32_t move) {
  // Bits outside the move and capture masks mean the word is no plain move, so it is refused
  // rather than cut down to something else.
  if (move == 0 || (move & ~static_cast<uint32_t>(MOVEMASK | CAPTURE_MASK)) != 0) return -1;
  const int from = MoveFrom(static_cast<int>(move));
  const int to = MoveTo(static_cast<int>(move));
  if (move & CASTLING) {
    // The format writes castling as the king taking its own rook.
    switch (move & 0x7fff) {
      case MoveWord(E1, G1): return MoveWord(E1, H1);
      case MoveWord(E1, C1): return MoveWord(E1, A1);
      case MoveWord(E8, G8): return MoveWord(E8, H8);
      case MoveWord(E8, C8): return MoveWord(E8, A8);
      default:
        Log("Illegal castling move %x\n", move);
        return -1;
    }
  }
  if (from == to) return -1;
  const int promotion = MovePromotion(static_cast<int>(move));
  // A pawn is no promotion piece, and a kind above queen would index past the end of qeltopgprom.
  if (promotion == 1 || promotion > queen) return -1;
  // The low 12 bits hold the two squares and carry over unchanged; the promotion code goes above
  // them, so a queen adds 4 * 4096 = 16384.
  return (static_cast<int>(move) & 0xfff) + qeltopgprom[promotion] * 4096;
}

// Keeps the book moves that are legal in the position, in the legal list's own
// words; a move listed twice (castling written both ways) gets the weights summed.
void KeepLegal(const board_t *board, const movelist_t *found, movelist_t *movelist) {
  movelist->gencnt = 0;
  if (found->gencnt == 0) return;
  movelist_t legal;
  GenMoves(board, &legal);
  for (int i = 0; i < found->gencnt; i++) {
    const leaf *book_move = &found->moves[i];
    // Moves come from a file and are found by hash key alone, so one may not fit this position. A
    // zero move word is not even looked up.
    const leaf *move = book_move->move ? MoveListFind(&legal, book_move->move) : nullptr;
    if (move == nullptr) {
      Log("Book move %x is not legal here\n", book_move->move);
      continue;
    }
    leaf *known = MoveListFind(movelist, move->move);
    const int weight = std::max(book_move->score, 0);
    if (known) {
      // The room left is compared before adding, because the sum itself could overflow an int; the
      // weight then stays at INT_MAX.
      known->score = weight > INT_MAX - known->score ? INT_MAX : known->score + weight;
    } else if (movelist->gencnt < MAXMOVES) {
      movelist->moves[movelist->gencnt].move = move->move;
      movelist->moves[movelist->gencnt].score = weight;
      movelist->gencnt++;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The book state
// ---------------------------------------------------------------------------

void BookInit(book_t *book) {
  // Nothing is freed here, so this is for a fresh structure or for the end of BookClear; on a
  // loaded book it would leak the table and the stream.
  book->type = BOOK_UNKNOWN;
  book->pg_file = nullptr;
  book->filename = nullptr;
  book->bookpos = nullptr;
  book->digest_bits = 0;
  book->bookcnt = 0;
  book->bookhashcollisions = 0;
  book->newpos = 0;
  book->existpos = 0;
}

void BookSetFile(book_t *book, const char *filename) {
  // The name may be the book's own: copy it before the clear frees it.
  char *copy = nullptr;
  my_string_set(&copy, filename);
  BookClear(book);
  book->filename = copy;
}

// Frees the table, the stream and the name. BookInit leaves null pointers behind, so clearing an
// already cleared book does no harm.
void BookClear(book_t *book) {
  free(book->bookpos);
  if (book->pg_file) fclose(book->pg_file);
  my_string_clear(&book->filename);
  BookInit(book);
}

// ---------------------------------------------------------------------------
// The native file
// ---------------------------------------------------------------------------

FILE *BookFileOpen(const char *file) {
  // On success the stream stands just behind the magic, ready for read_size, and the caller must
  // close it. A missing file and a wrong magic both give null.
  if (file == nullptr) return nullptr;
  FILE *f = fopen(file, "rb");
  if (f == nullptr) return nullptr;
  char magic[BOOK_MAGIC_SIZE];
  if (fread(magic, 1, BOOK_MAGIC_SIZE, f) != BOOK_MAGIC_SIZE || memcmp(magic, BOOK_MAGIC, BOOK_MAGIC_SIZE) != 0) {
    fclose(f);
    return nullptr;
  }
  return f;
}

// Reads the record count. A short read gives 0, the same as a stored 0, so callers also work out
// the count from the file size.
uint32_t read_size(FILE *stream) {
  unsigned char bytes[4];
  if (fread(bytes, 1, 4, stream) != 4) return 0;
  return static_cast<uint32_t>(BigEndian(bytes, 4));
}

// Needs digest_bits set and the stream at the first record. Records with the same key and move are
// merged by adding their counts. On BOOK_FULL the table keeps what was read so far and remains
// usable.
int read_book(book_t *book, FILE *stream) {
  free(book->bookpos);
  book->bookpos = static_cast<hashtype *>(calloc(TableSlots(book), sizeof(hashtype)));
  if (book->bookpos == nullptr) return BOOK_NO_MEMORY;
  const size_t slots = TableSlots(book);
  size_t used = 0;
  int code = BOOK_OK;
  unsigned char record[BOOK_RECORD_SIZE];
  // A partial record at the end of the file simply ends the loop.
  while (fread(record, 1, BOOK_RECORD_SIZE, stream) == BOOK_RECORD_SIZE) {
    // A record holds wins, losses and draws in 2 bytes each, then the key in 8 and the move in 4.
    // BookBuilderClose writes the same order, so the two must change together.
    const unsigned wins = static_cast<unsigned>(BigEndian(record, 2));
    const unsigned losses = static_cast<unsigned>(BigEndian(record + 2, 2));
    const unsigned draws = static_cast<unsigned>(BigEndian(record + 4, 2));
    const HashType key = BigEndian(record + 6, 8);
    const uint32_t move = static_cast<uint32_t>(BigEndian(record + 14, 4));
    Probe probe(key, book->digest_bits);
    hashtype *target = nullptr;
    for (size_t n = 0; n < slots && target == nullptr; n++, probe.Next()) {
      hashtype *slot = &book->bookpos[probe.index];
      if (SlotEmpty(slot) || (slot->key == key && slot->move == move)) {
        target = slot;
      } else {
        book->bookhashcollisions++;
      }
    }
    // Taking a fresh slot is what the fill limit applies to; merging into a used one is still
    // allowed. With 4096 slots, 3891 may be used and the next new entry is refused.
    if (target && SlotEmpty(target)) {
      if (Crowded(used + 1, book)) target = nullptr;
      else used++;
    }
    if (target == nullptr) {
      code = BOOK_FULL;
      break;
    }
    AddSaturated(&target->wins, wins);
    AddSaturated(&target->losses, losses);
    AddSaturated(&target->draws, draws);
    target->key = key;
    target->move = move;
    // Merged records count too, so this can exceed the number of slots in use.
    book->bookcnt++;
  }
  if (code == BOOK_FULL)
    OutputConsole("Warning: book table full after %d records, the rest of the book is not loaded\n", book->bookcnt);
  return code;
}

// Returns BOOK_NOT_NATIVE both when the file cannot be opened and when it lacks the magic, which
// lets BookQuery go on to try Polyglot. After BOOK_FULL the part that was loaded can still be
// queried.
int BookLoad(book_t *book) {
  // A relative name missing here may be one of the books the engine ships with.
  const std::string path = DataFile(book->filename);
  FILE *f = BookFileOpen(book->filename ? path.c_str() : nullptr);
  if (f == nullptr) return BOOK_NOT_NATIVE;
  OutputConsole("Loading book from %s.\n", Printable(path).c_str());
  // Besides giving the count, this read moves the stream on to the first record.
  const uint64_t count = read_size(f);
  // The count field may be wrong: size the table for whatever the file holds.
  book->digest_bits = DigestBits(std::max(count, RecordsInFile(f)));
  const int code = read_book(book, f);
  fclose(f);
  if (code != BOOK_NO_MEMORY) OutputConsole("%d hash collisions... \n", book->bookhashcollisions);
  return code;
}

// Writes the low l bytes of r, highest first, the reverse of BigEndian: 258 in 2 bytes becomes 01
// 02. Returns 0 as soon as a byte cannot be written.
int int_to_file(FILE *f, int l, uint64_t r) {
  for (int i = l - 1; i >= 0; i--)
    if (fputc(static_cast<int>((r >> (8 * i)) & 0xff), f) == EOF) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Query
// ---------------------------------------------------------------------------

int BookMoveWeight(const hashtype *entry) {
  // The score percentage plus a bonus for the number of wins: 6 wins, 2 losses and 2 draws give
  // 100 * 7 / 10 + 3 = 73. The halves truncate, so a move with a single draw weighs 0. The result
  // is at most 100 + 32767, which fits the 16-bit score of a Polyglot entry.
  const int wins = entry->wins, losses = entry->losses, draws = entry->draws;
  int total = wins + losses + draws;
  if (total == 0) total = 1;
  return (100 * (wins + draws / 2)) / total + wins / 2;
}

void BookLookup(const book_t *book, HashType key, movelist_t *movelist) {
  movelist->gencnt = 0;
  if (book->bookpos == nullptr) return;
  const size_t slots = TableSlots(book);
  Probe probe(key, book->digest_bits);
  for (size_t n = 0; n < slots; n++, probe.Next()) {
    const hashtype *slot = &book->bookpos[probe.index];
    // An empty slot proves the key has no further moves, because entries are never removed singly
    // and an insert takes the first empty slot on the same path.
    if (SlotEmpty(slot)) break;
    // Another position's entry may lie on this path, so a mismatch skips the slot and does not end
    // the search.
    if (slot->key != key) continue;
    movelist->moves[movelist->gencnt].move = static_cast<int>(slot->move);
    movelist->moves[movelist->gencnt].score = BookMoveWeight(slot);
    movelist->gencnt++;
    // The list is full once it holds the most we collect: say so and stop.
    if (movelist->gencnt == BOOK_MAX_MATCHES) {
      OutputConsole(" Too many matches in book.\n\n");
      break;
    }
  }
}

void BookQuery(book_t *book, const board_t *board, movelist_t *movelist) {
  movelist->gencnt = 0;
  movelist_t found;
  found.gencnt = 0;
  // The format is worked out once. BOOK_NONE sticks as well, so a missing book is not searched for
  // on every move; BookSetFile or BookClear starts it over.
  if (book->type == BOOK_UNKNOWN) {
    const int code = book->bookpos ? BOOK_OK : BookLoad(book);
    if (code == BOOK_OK || code == BOOK_FULL) {
      Log("Using a qelchess book...\n");
      book->type = BOOK_NATIVE;
    } else if (code == BOOK_NOT_NATIVE && PolyglotBookValidate(book)) {
      Log("Using a polyglot book...\n");
      book->type = BOOK_POLYGLOT;
    } else {
      // Running out of memory also ends here, without a try at Polyglot. Whatever the attempts
      // left open or allocated is released, and later queries return an empty list.
      if (book->pg_file) fclose(book->pg_file);
      book->pg_file = nullptr;
      free(book->bookpos);
      book->bookpos = nullptr;
      book->type = BOOK_NONE;
      OutputConsole("Unable to find a qelchess or a polyglot book...\n");
      return;
    }
  }
  if (book->type == BOOK_NATIVE)
    BookLookup(book, board->HashKey, &found);
  else if (book->type == BOOK_POLYGLOT)
    PolyglotBookQuery(book, board, &found);
  // Both formats pass through the same filter, so a caller gets legal moves whichever book is in
  // use.
  KeepLegal(board, &found, movelist);
}

leaf *BookPickMove(movelist_t *movelist, bool random) {
  // The total is 64 bits wide because several weights near INT_MAX would overflow an int. An empty
  // list or one with no positive weight gives null; otherwise the leaf returned lies inside
  // movelist.
  int64_t total = 0;
  for (int i = 0; i < movelist->gencnt; i++) total += std::max(movelist->moves[i].score, 0);
  if (total <= 0) return nullptr;
  return random ? MoveListPickRandom(movelist) : MoveListPickBest(movelist);
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

int BookBuilderOpen(book_t *book) {
  const char *name = book->filename ? book->filename : "";
  FILE *f = fopen(name, "rb");
  // Just a missing file may lead to a new book. Any other failure, such as missing read
  // permission, can hide an existing file that must not be replaced.
  if (f == nullptr && errno != ENOENT) {
    Output("Could not open %s for reading: %s\n", Printable(name).c_str(), strerror(errno));
    return BOOK_FILE_ERROR;
  }
  if (f) {
    char magic[BOOK_MAGIC_SIZE];
    const size_t got = fread(magic, 1, BOOK_MAGIC_SIZE, f);
    if (got == BOOK_MAGIC_SIZE && memcmp(magic, BOOK_MAGIC, BOOK_MAGIC_SIZE) == 0) {
      Output("Opened existing book!\n");
      const uint64_t count = read_size(f);
      // The builder minimum leaves room for new entries even when the existing book is small.
      book->digest_bits = std::max(BOOK_BUILDER_BITS, DigestBits(std::max(count, RecordsInFile(f))));
      const int code = read_book(book, f);
      fclose(f);
      Output("Read %d book positions\n", book->bookcnt);
      Output("Got %d hash collisions\n", book->bookhashcollisions);
      if (code == BOOK_FULL) {
        // Writing back what fitted would lose the rest of the book.
        Output("The book %s is too large to add to; it is left as it was.\n", Printable(name).c_str());
        free(book->bookpos);
        // With no table, BookBuilder refuses moves and BookBuilderClose writes nothing, so the
        // file on disk stays untouched.
        book->bookpos = nullptr;
      }
      return code;
    }
    // Anything else (a Polyglot book, a PGN file named by mistake) is kept.
    fclose(f);
    // An empty file has no content to lose and is treated like a new book.
    if (got > 0) {
      Output("%s is not a qelchess book; it is left as it was.\n", Printable(name).c_str());
      return BOOK_FILE_ERROR;
    }
  }

  // A new book is written only once, whole, when the games are in: a file
  // holding the magic alone would be what a killed run leaves behind.
  file_failure_t failure;
  // Checking now reports an unwritable path before all the games have been read.
  if (!FileCanCreate(name, &failure)) {
    Output("Could not create %s file: %s\n", Printable(name).c_str(), strerror(failure.error));
    return BOOK_FILE_ERROR;
  }
  Output("Created new book %s!\n", Printable(name).c_str());
  book->digest_bits = BOOK_BUILDER_BITS;
  free(book->bookpos);
  book->bookpos = static_cast<hashtype *>(calloc(TableSlots(book), sizeof(hashtype)));
  return book->bookpos == nullptr ? BOOK_NO_MEMORY : BOOK_OK;
}

// Counts one move played from board, which must still show the position before the move. An
// unknown pair takes the first empty slot on its path; a known one just has its counts raised.
int BookBuilder(book_t *book, const board_t *board, uint32_t move, short result) {
  if (book->bookpos == nullptr) return BOOK_FULL;
  const HashType key = board->HashKey;
  const size_t slots = TableSlots(book);
  Probe probe(key, book->digest_bits);
  hashtype *slot = nullptr;
  for (size_t n = 0; n < slots; n++, probe.Next()) {
    hashtype *s = &book->bookpos[probe.index];
    if (s->key == key && s->move == move) {
      book->existpos++;
      slot = s;
      break;
    }
    if (SlotEmpty(s)) {
      // The limit is checked when a new entry would be made, so known moves keep counting in a
      // crowded table.
      if (Crowded(static_cast<uint64_t>(book->bookcnt), book)) return BOOK_FULL;
      s->key = key;
      s->move = move;
      book->newpos++;
      book->bookcnt++;
      slot = s;
      break;
    }
    book->bookhashcollisions++;
  }
  if (slot == nullptr) return BOOK_FULL;

  // Outcomes count from the side that played the move.
  const bool white_moved = board->side == white;
  // When White wins, a move by White gets a win and a move by Black a loss. A game with no decided
  // result adds to no counter, though its entry exists by now.
  if (result == GAME_WHITE_WINS) AddSaturated(white_moved ? &slot->wins : &slot->losses, 1);
  if (result == GAME_BLACK_WINS) AddSaturated(white_moved ? &slot->losses : &slot->wins, 1);
  if (result == GAME_DRAW) AddSaturated(&slot->draws, 1);
  // The outcome has already been added at this point; the code tells the caller that a counter
  // passed its limit.
  if (slot->wins > BOOK_COUNTER_MAX || slot->draws > BOOK_COUNTER_MAX || slot->losses > BOOK_COUNTER_MAX)
    return BOOK_COUNTER_LIMIT;
  return BOOK_OK;
}

// Writes the table and clears the book whether or not that succeeds, so the book must be opened
// again before further use. The name is copied first because BookClear frees it.
int BookBuilderClose(book_t *book) {
  const std::string name = book->filename ? book->filename : "";
  if (book->bookpos == nullptr) {
    BookClear(book);
    return BOOK_FILE_ERROR;
  }
  const size_t slots = TableSlots(book);
  // The count stands ahead of the records in the file, so the used slots are counted in a pass of
  // their own.
  uint32_t records = 0;
  for (size_t i = 0; i < slots; i++)
    if (!SlotEmpty(&book->bookpos[i])) records++;
  const bool ok = WriteReplacing(name.c_str(), [&](FILE *f) {
    if (fwrite(BOOK_MAGIC, 1, BOOK_MAGIC_SIZE, f) != BOOK_MAGIC_SIZE) return false;
    if (!int_to_file(f, 4, records)) return false;
    for (size_t i = 0; i < slots; i++) {
      const hashtype *slot = &book->bookpos[i];
      if (SlotEmpty(slot)) continue;
      if (!int_to_file(f, 2, slot->wins) || !int_to_file(f, 2, slot->losses) || !int_to_file(f, 2, slot->draws) ||
          !int_to_file(f, 8, slot->key) || !int_to_file(f, 4, slot->move))
        return false;
    }
    return true;
  });
  Output("Got %d hash collisions\n", book->bookhashcollisions);
  BookClear(book);
  // The global book is reset just when the file was really replaced; after a failed write its
  // cached state still matches the disk.
  if (ok) RefreshGlobalBook(name.c_str());
  return ok ? BOOK_OK : BOOK_FILE_ERROR;
}

int IsTrustedPlayer(const char *name) {
  if (name == nullptr) return 0;
  // This is a case-sensitive search for the entry anywhere in the name. That is why some entries
  // carry more than a surname: a bare "So" would also match "Sokolov", and "Stein" would match
  // "Steinitz".
  for (const char *player : trusted_players)
    if (strstr(name, player)) return 1;
  return 0;
}

void BookAdd(const char *file, const char *bookfile) {
  const bool legacy = BookOptions.legacy_filter != 0;
  if (legacy) Output("Warning: using legacy filter\n");
  const int depth = BookOptions.builder_depth;
  if (depth < 1000) Output("Warning: restricting depth to %d plies\n", depth);
  timer__t timer;
  TimerStart(&timer);

  // The games must be readable before the book is touched.
  pgn_iter_t iter;
  PGNIterInit(&iter);
  if (!PGNIterStart(&iter, file)) {
    Output("Error opening file %s\n", Printable(file).c_str());
    return;
  }
  book_t book;
  BookInit(&book);
  BookSetFile(&book, bookfile);
  if (BookBuilderOpen(&book) != BOOK_OK) {
    BookClear(&book);
    PGNIterClose(&iter);
    return;
  }

  // Reading games for the book loads none for play: force mode stays as it was.
  const bool manual = ProtocolFlag(&Protocol, MANUAL);
  game_t *game = new game_t;
  GameInit(game);
  int games = 0;
  while (PGNIterNext(&iter, game)) {
    // Acceptance is kept for each side, so a game between an accepted and a rejected player still
    // contributes the accepted player's moves.
    bool accepted[2] = {true, true};
    if (legacy) {
      const char *titles[2] = {game->white_title, game->black_title};
      const char *names[2] = {game->white_name, game->black_name};
      for (int side = 0; side < 2; side++) {
        const char *t = titles[side];
        const bool titled = t && (strcmp(t, "GM") == 0 || strcmp(t, "IM") == 0 || strcmp(t, "FM") == 0);
        accepted[side] = titled || IsTrustedPlayer(names[side]);
      }
    }
    board_t board;
    BoardFromGame(&board, game, -1);
    const int plies = GameLength(game);
    for (int i = 0; i < plies && board.GameCnt <= depth; i++) {
      // Cutting the word to MOVEMASK gives the same move the same table entry whatever other bits
      // it carries.
      const uint32_t move = static_cast<uint32_t>(game->boards[i].move & MOVEMASK);
      // A result other than BOOK_OK ends this game but not the run: later games may still raise
      // counts of known moves. Moves of a rejected side skip the builder but are played below, so
      // the position stays right.
      if (accepted[board.side] && BookBuilder(&book, &board, move, static_cast<short>(game->result)) != BOOK_OK)
        break;
      MoveMake(&board, static_cast<int>(move));
    }
    games++;
    if (games % 10 == 0) Output("Games processed: %d\r", games);
  }
  // A file that turned out to be no PGN text (a book named by mistake) adds nothing.
  const bool refused = PGNIterRefused(&iter);
  PGNIterClose(&iter);
  GameFree(game);
  delete game;
  if (manual) ProtocolSetFlag(&Protocol, MANUAL);
  if (refused) {
    Output("Nothing added to %s.\n", Printable(bookfile).c_str());
    // Clearing instead of closing drops the table without writing it.
    BookClear(&book);
    return;
  }

  printf("\n");
  fflush(stdout);
  const double elapsed = TimerElapsed(&timer);
  // Times under half a second count as one second, which keeps the rates below from dividing by
  // zero; others are rounded, so 2.4 becomes 2 and 2.6 becomes 3.
  const double t = elapsed < 0.5 ? 1.0 : std::floor(elapsed + 0.5);
  const int scanned = book.newpos + book.existpos;
  Output("Time = %.0f seconds\n", t);
  Output("Games compiled: %d\n", games);
  Output("Games per second: %f\n", games / t);
  Output("Positions scanned: %d\n", scanned);
  Output("Positions per second: %f\n", scanned / t);
  Output("New & unique added: %d positions\n", book.newpos);
  Output("Duplicates not added: %d positions\n", book.existpos);
  BookBuilderClose(&book);
}

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------

namespace {

// Whether dst may be replaced by a Polyglot book: it does not exist, is empty,
// is no regular file (a device is written in place) or is a Polyglot book
// already (whole 16-byte entries in key order). A PGN file, a native book or
// anything else named by mistake is kept.
bool MayReplaceWithPolyglot(const char *dst) {
  FILE *f = fopen(dst, "rb");
  if (f == nullptr) return true;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    fclose(f);
    return true;
  }
  bool polyglot = st.st_size % PG_ENTRY_SIZE == 0;
  unsigned char chunk[PG_ENTRY_SIZE * 4096];
  uint64_t last = 0;
  size_t got;
  while (polyglot && (got = fread(chunk, 1, sizeof chunk, f)) > 0) {
    // A read that ends inside an entry, for example when the file shrinks meanwhile, is taken as
    // not being a book.
    if (got % PG_ENTRY_SIZE != 0) polyglot = false;
    for (size_t i = 0; polyglot && i + PG_ENTRY_SIZE <= got; i += PG_ENTRY_SIZE) {
      const uint64_t key = BigEndian(chunk + i, 8);
      // Equal neighbouring keys are fine, since a position with several moves has one entry for
      // each; a key lower than the one before it rules the file out.
      if (key < last) polyglot = false;
      last = key;
    }
  }
  fclose(f);
  return polyglot;
}

}  // namespace

void BookConvert(const char *dst_file, const char *src_file) {
  // The target is checked before the source is loaded, so a refused conversion costs little and
  // changes nothing.
  if (!MayReplaceWithPolyglot(dst_file)) {
    Output("%s is not a polyglot book; it is left as it was.\n", Printable(dst_file).c_str());
    return;
  }
  book_t book;
  BookInit(&book);
  BookSetFile(&book, src_file);
  const int code = BookLoad(&book);
  // A table that filled up is still converted, with the entries that fitted.
  if (code != BOOK_OK && code != BOOK_FULL) {
    OutputConsole("Unable to parse \"%s\"\n", Printable(src_file).c_str());
    BookClear(&book);
    return;
  }
  char *header = nullptr;
  char *raw = nullptr;
  unsigned int raw_size = 0;
  if (pgheader_create(&header, "normal", "Created by QelChess.") != PGHEADER_OK ||
      pgheader_create_raw(&raw, header, &raw_size) != PGHEADER_OK) {
    Output("Could not write to %s: %s\n", Printable(dst_file).c_str(), strerror(ENOMEM));
    free(header);
    free(raw);
    BookClear(&book);
    return;
  }

  std::vector<pgentry_t> entries;
  int skipped = 0;
  const size_t slots = TableSlots(&book);
  for (size_t i = 0; i < slots; i++) {
    const hashtype *slot = &book.bookpos[i];
    // Polyglot headers are stored in entries with key 0, so a position with that key would be
    // mistaken for part of the header.
    if (SlotEmpty(slot) || slot->key == 0) continue;
    const int move = PolyglotMove(slot->move);
    if (move < 0) {
      skipped++;
      continue;
    }
    entries.push_back({slot->key, static_cast<uint16_t>(move), static_cast<uint16_t>(BookMoveWeight(slot)), 0});
  }
  BookClear(&book);
  if (skipped) Log("Conversion left out %d entries that have no polyglot form\n", skipped);
  // Polyglot readers find a position by binary search, so the keys must ascend. Moves of the same
  // position keep their table order, which says nothing about their weight.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const pgentry_t &a, const pgentry_t &b) { return a.key < b.key; });

  const bool ok = WriteReplacing(dst_file, [&](FILE *f) {
    // The header goes first; its zero keys keep the whole file in ascending order, which
    // MayReplaceWithPolyglot checks for on a later run.
    if (fwrite(raw, 1, raw_size, f) != raw_size) return false;
    for (const pgentry_t &e : entries)
      if (!int_to_file(f, 8, e.key) || !int_to_file(f, 2, e.move) || !int_to_file(f, 2, e.score) ||
          !int_to_file(f, 4, e.learn))
        return false;
    return true;
  });
  free(header);
  free(raw);
  if (!ok) return;
  RefreshGlobalBook(dst_file);
  Output("Conversion finished\n");
}
