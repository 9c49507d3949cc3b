#pragma once
// Gaviota endgame tablebases: the reader's settings and when it must be
// (re)started, probing a position and turning the answer into an engine score,
// scoring every legal move of a position, and the availability and hit reports.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/movelist.h"
#include "eval/score.h"

// Probe modes of GTBScore.
enum {
  GTB_MODE_DTM = 0,       // distance to mate
  GTB_MODE_WDL = 1,       // win/draw/loss only
  GTB_MODE_DTM_ALT = 2,   // distance to mate, as mode 0
  GTB_MODE_WDL_SOFT = 3   // win/draw/loss from what the reader holds in memory
};

// Result flags of GTBScore; they equal the transposition table's exact and
// quiescent bound flags.
inline constexpr int GTB_FOUND = 8;
inline constexpr int GTB_NOT_FOUND = 1;
// Score returned with GTB_NOT_FOUND.
inline constexpr int GTB_NO_SCORE = NO_SCORE;
// Plies counted for a win or loss of a win/draw/loss probe.
inline constexpr int GTB_WDL_PLIES = 2999;
// The most pieces, kings included, of a tablebase position.
inline constexpr int GTB_MAX_PIECES = 5;
// Most tablebase directories taken from one path; the rest is ignored.
inline constexpr int GTB_MAX_DIRECTORIES = 64;

// Reader states.
enum {
  GTB_STATE_NEW = 0,      // never started
  GTB_STATE_CHANGED = 1,  // a setting changed: restart before the next probe
  GTB_STATE_SYNCED = 2    // running with the current settings
};

// Cache limits in megabytes (the range of "GaviotaTbCache").
inline constexpr int64_t GTB_CACHE_MB_MIN = 4;
inline constexpr int64_t GTB_CACHE_MB_MAX = 1000;

struct gtb_t {
  int verbosity;       // passed to the reader
  int scheme;          // compression scheme 0-4: files "*.gtb.cp0" ... "*.gtb.cp4"
  const char **path;   // directory list, owned by the reader
  size_t cache_size;   // bytes of the reader's cache
  int wdl_fraction;    // per cent of the cache for win/draw/loss data
  int state;           // GTB_STATE_...
  int have_libgtb;     // 1 when the reader is linked in
  int use;             // "UseGaviotaTableBases": probe at all (set by the option, kept by GTBInit)
  // Successful probes since the last reset; search threads count here together.
  std::atomic<uint64_t> tbhits;
};

extern gtb_t GTB;

// Defaults: verbosity 1, scheme 4, an empty path list, 32 MiB of cache of which
// 96 per cent for win/draw/loss data, never started, no hits.
void GTBInit(gtb_t *gtb);
// Starts or restarts the reader when the settings require it.
void GTBSync(gtb_t *gtb);
// GTBSync unless the reader runs with the current settings. A search calls it on its own
// thread before it starts, so that no probe inside the search (on any thread) starts it.
void GTBPrepare(gtb_t *gtb);

// Replaces the directory list by the directories of path (separated by ";").
// Whether a file with a tablebase's name can be handed to the reader: null when
// it can, else why not ("cannot be read", "too short for its header", ...).
// Only the file's size, header and block index are checked.
const char *GTBCheckFile(const char *file);
void GTBSetPath(gtb_t *gtb, const char *path);
void GTBSetCacheSize(gtb_t *gtb, size_t bytes);
// A scheme outside 0-4 is ignored (logged), keeping the current one.
void GTBSetScheme(gtb_t *gtb, int scheme);
void GTBSetWdlFraction(gtb_t *gtb, int wdl_fraction);
void GTBSetVerbosity(gtb_t *gtb, int verbosity);

// 1 when the tablebases may be used: the reader is linked in and the option
// "UseGaviotaTableBases" is on.
int GTBInUse(const gtb_t *gtb);

// Cache bytes for a size in megabytes, clamped to GTB_CACHE_MB_MIN ... GTB_CACHE_MB_MAX.
size_t GTBCacheBytes(int64_t megabytes);

// Probes the position. Found: *flags = GTB_FOUND and the score from the side
// to move's view (MATE - N for a win in N plies, N - MATE for a loss, 0 for
// a draw). Not found (more than five pieces, unknown position, missing files,
// unknown mode): *flags = GTB_NOT_FOUND and GTB_NO_SCORE.
int GTBScore(gtb_t *gtb, const board_t *board, int mode, int *flags);
// Fills movelist with the legal moves whose successors the tablebases know,
// in generation order, each scored from the mover's view. Every legal move is
// listed exactly when every successor was found.
void GTBQuery(gtb_t *gtb, const board_t *board, movelist_t *movelist);

// Availability of the 3-, 4- and 5-piece tablebases, one line each (console).
void GTBShow(gtb_t *gtb);
// "TBHits: Nk" (console).
void GTBStatsShow(gtb_t *gtb);
void GTBResetStats(gtb_t *gtb);
