#include "book/polyglot.h"

#include <sys/types.h>

#include <cstdio>

#include "book/bookrecord.h"
#include "board/move.h"
#include "board/piece.h"
#include "base/datadir.h"
#include "base/log.h"

namespace {

// Polyglot promotion codes (none, knight, bishop, rook, queen) as piece kinds.
constexpr int pgtoqelprom[5] = {0, knight, bishop, rook, queen};

// Castling as the Polyglot format writes it: king takes own rook, or the
// king's two-square step that some writers use.
constexpr int PG_E1H1 = 263, PG_E1G1 = 262, PG_E1A1 = 256, PG_E1C1 = 258;
constexpr int PG_E8H8 = 3903, PG_E8G8 = 3902, PG_E8A8 = 3896, PG_E8C8 = 3898;

// Books are only ever read: system-wide books may be read-only. A relative name
// missing here may be one of the books the engine ships with.
FILE *OpenBook(const book_t *book) {
  if (book->filename == nullptr) return nullptr;
  return fopen(DataFile(book->filename).c_str(), "rb");
}

// Reads the entry at index; 0 when it cannot be read whole.
int EntryAt(FILE *f, int64_t index, pgentry_t *entry) {
  if (fseeko(f, static_cast<off_t>(index * PG_ENTRY_SIZE), SEEK_SET) != 0) return 0;
  return entry_from_file(f, entry);
}

// Number of whole entries in the file; a trailing piece shorter than an entry is not one.
int64_t EntryCount(FILE *f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(f);
  if (size < 0) return 0;
  return static_cast<int64_t>(size) / PG_ENTRY_SIZE;
}

}  // namespace

int int_from_file(FILE *f, int l, uint64_t *r) {
  for (int i = 0; i < l; i++) {
    const int c = fgetc(f);
    if (c == EOF) return 0;
    *r = (*r << 8) + static_cast<uint64_t>(c);
  }
  return 1;
}

int entry_from_file(FILE *f, pgentry_t *entry) {
  uint64_t r = 0;
  if (!int_from_file(f, 8, &r)) return 0;
  entry->key = r;
  r = 0;
  if (!int_from_file(f, 2, &r)) return 0;
  entry->move = static_cast<uint16_t>(r);
  r = 0;
  if (!int_from_file(f, 2, &r)) return 0;
  entry->score = static_cast<uint16_t>(r);
  r = 0;
  if (!int_from_file(f, 4, &r)) return 0;
  entry->learn = static_cast<uint32_t>(r);
  return 1;
}

int PolyglotBookValidate(book_t *book) {
  if (book->pg_file == nullptr) {
    book->pg_file = OpenBook(book);
    if (book->pg_file == nullptr) {
      OutputConsole("Can't open %s\n", Printable(book->filename).c_str());
      return 0;
    }
  }
  HashType last = 0;
  pgentry_t entry;
  for (int i = 0; i < 10 && entry_from_file(book->pg_file, &entry); i++) {
    if (entry.key < last) return 0;
    last = entry.key;
  }
  return 1;
}

void PolyglotBookQuery(book_t *book, const board_t *board, movelist_t *movelist) {
  movelist->gencnt = 0;
  if (book->pg_file == nullptr) {
    book->pg_file = OpenBook(book);
    if (book->pg_file == nullptr) {
      OutputConsole("Can't open %s\n", Printable(book->filename).c_str());
      book->type = BOOK_NONE;
      return;
    }
  }
  FILE *f = book->pg_file;
  const HashType target = board->HashKey;
  const int64_t count = EntryCount(f);
  if (count <= 0) return;

  // Find the first entry whose key is not below the target.
  int64_t first = -1, last = count - 1;
  pgentry_t candidate;
  if (!EntryAt(f, last, &candidate)) return;
  while (last - first > 1) {
    const int64_t middle = (first + last) / 2;
    pgentry_t entry;
    if (!EntryAt(f, middle, &entry)) return;
    if (target > entry.key) {
      first = middle;
    } else {
      last = middle;
      candidate = entry;
    }
  }
  if (candidate.key != target) return;

  movelist->moves[0].move = qelchess_move(board, candidate.move);
  movelist->moves[0].score = candidate.score;
  movelist->gencnt = 1;
  if (!EntryAt(f, last + 1, &candidate)) return;
  do {
    if (candidate.key != target || movelist->gencnt >= PG_MAX_MOVES) break;
    movelist->moves[movelist->gencnt].move = qelchess_move(board, candidate.move);
    movelist->moves[movelist->gencnt].score = candidate.score;
    movelist->gencnt++;
  } while (entry_from_file(f, &candidate));
}

int qelchess_move(const board_t *board, int move) {
  move &= 0xffff;
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int piece = board->cboard[from];
  // Fischer Random castling is not written this way: a king "taking" its own
  // rook there stays an ordinary (and illegal) move.
  if (piece == king && !(board->flag & FISCHERANDOM)) {
    switch (move) {
      case PG_E1G1:
      case PG_E1H1:
        return MoveWord(E1, G1, 0, CASTLING);
      case PG_E1A1:
      case PG_E1C1:
        return MoveWord(E1, C1, 0, CASTLING);
      case PG_E8G8:
      case PG_E8H8:
        return MoveWord(E8, G8, 0, CASTLING);
      case PG_E8A8:
      case PG_E8C8:
        return MoveWord(E8, C8, 0, CASTLING);
      default:
        break;
    }
  }
  if (piece == pawn && (from & 7) != (to & 7) && board->cboard[to] == empty)
    return (move & 0xfff) | ENPASSANT;
  const int promotion = (move >> 12) & 7;
  if (promotion > 4) {
    Log("Illegal promotion move %x\n", promotion);
    return 0;
  }
  return (move & 0xfff) + pgtoqelprom[promotion] * 4096;
}
