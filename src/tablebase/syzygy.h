#pragma once
// Syzygy endgame tablebases, probed through Debian's Fathom library: which
// directories are handed to it (every table file in them checked first), the
// win/draw/loss probe of the search and its score, the ranking of the root
// moves by distance to zeroing, and the reports of what was found.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/movelist.h"

// Win/draw/loss from the side to move's view. A cursed win is a win that the
// fifty-move rule turns into a draw; a blessed loss the loss it saves.
enum {
  SYZYGY_FAILED = -1,
  SYZYGY_LOSS = 0,
  SYZYGY_BLESSED_LOSS = 1,
  SYZYGY_DRAW = 2,
  SYZYGY_CURSED_WIN = 3,
  SYZYGY_WIN = 4
};

// A tablebase win at the root; a win found at ply p scores this less p. It
// stays far below the mate range, so a mate the search finds wins over it.
inline constexpr int SYZYGY_WIN_SCORE = 7000;
// The largest tables the library knows.
inline constexpr int SYZYGY_MAX_PIECES = 7;
// Directories taken from one path; the rest is ignored (each is read through).
inline constexpr int SYZYGY_MAX_DIRECTORIES = 64;

// States, as those of the Gaviota reader.
enum { SYZYGY_STATE_NEW = 0, SYZYGY_STATE_CHANGED = 1, SYZYGY_STATE_SYNCED = 2 };

struct syzygy_t {
  std::string path;      // the directories as given ("<empty>" or "" for none)
  int state;             // SYZYGY_STATE_...
  int live;              // path changes start the library at once (else at first use)
  int probe_depth;       // "SyzygyProbeDepth": the search probes from this depth on
  int rule50;            // "Syzygy50MoveRule": cursed wins and blessed losses are draws
  int probe_limit;       // "SyzygyProbeLimit": positions of at most this many pieces
  int largest;           // most pieces of a table the library found (0: none)
  int tables;            // win/draw/loss tables found
  int warmed;            // every table was opened before any search thread probed
  std::atomic<uint64_t> tbhits;  // successful probes since the last reset
};

extern syzygy_t Syzygy;

// 1 when this build has the library.
int SyzygyAvailable(void);
// No path, probe depth 1, the fifty-move rule on, limit 7, not started.
void SyzygyInit(syzygy_t *tb);
// Stores the path; the library is (re)started at once when the record is live,
// else at its next use.
void SyzygySetPath(syzygy_t *tb, const char *path);
// From now on path changes take effect (and report) at once.
void SyzygySetLive(syzygy_t *tb);
// Checks the directories of the path, hands the sound ones to the library and
// reports what was found and what was left out.
void SyzygySync(syzygy_t *tb);
// SyzygySync unless the library runs with the current path.
void SyzygyPrepare(syzygy_t *tb);

// Most pieces of a position the search and the root probe: 0 when no table is
// there or the probe limit is 0.
int SyzygyCardinality(const syzygy_t *tb);

// Splits a path at ':' and ';', leaving out empty parts; at most max parts are
// stored in parts, the number of all non-empty parts is returned.
int SyzygySplitPath(const char *path, std::string *parts, int max);
// Whether a file name names a table the library looks for ("KQvKR.rtbw"):
// returns the number of pieces, or 0.
int SyzygyTableName(const char *name);
// Whether a table file is sound: name is its name, head its first head_len
// bytes, size its length. Null when it is, else why not.
const char *SyzygyCheckTable(const char *name, const unsigned char *head, size_t head_len, uint64_t size);

// Win/draw/loss of the position (SYZYGY_...), SYZYGY_FAILED when it cannot be
// probed: more pieces than the tables, castling rights, a fifty-move counter
// that is not 0, or no table. Safe on any search thread.
int SyzygyProbeWdl(syzygy_t *tb, const board_t *board);
// The search score of a probe result at ply: a win SYZYGY_WIN_SCORE - ply, a
// loss its negation, a draw 0; a cursed win or blessed loss is a draw with
// the fifty-move rule on, else a win or loss.
int SyzygyScore(int wdl, int ply, int rule50);

// Keeps in moves (the legal moves of board, or some of them) the moves that
// preserve the best result under the fifty-move rule, by the distance-to-zero
// tables (or the win/draw/loss tables when those are missing). Returns the
// number kept, or 0 (moves untouched) when the tables do not cover the position.
// Main thread only, with no search running.
int SyzygyRankRoot(syzygy_t *tb, const board_t *board, movelist_t *moves);

// "show syzygy": the win/draw/loss and distance to zero of the position and the
// winning, drawing and losing moves.
void SyzygyShow(syzygy_t *tb, const board_t *board);

void SyzygyResetStats(syzygy_t *tb);
