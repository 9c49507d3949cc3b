#pragma once
// Early requests for the table slots of the position after a move.
//
// A probe of the transposition table or of the evaluation cache usually misses
// every cache. The slot is asked for as soon as a node has picked a move,
// while it still decides whether to prune the move and makes it, rather than
// only once the move is made. The key is worked out the cheap way, from the
// moving and the captured piece: it comes out wrong for castling, promotions,
// en passant and moves that change the castling rights or open an en passant
// square, and then the request is merely wasted.
#include "board/board.h"
#include "board/hash.h"
#include "board/move.h"
#include "eval/etable.h"
#include "search/searchdata.h"
#include "search/ttable.h"

// The key after an ordinary move or capture (kind 0 of hashcode is all zero).
inline HashType PrefetchKeyAfter(const board_t *board, int move) {
  const int from = MoveFrom(move), to = MoveTo(move), side = board->side;
  const int piece = board->cboard[from], victim = board->cboard[to];
  HashType key = board->HashKey ^ Sidehash ^ hashcode[side][piece][from] ^ hashcode[side][piece][to] ^
                 hashcode[side ^ 1][victim][to];
  if (board->ep >= 0) key ^= ephash[board->ep];
  return key;
}

// For a child searched at this depth: a node probes the transposition table,
// a quiescence node (depth 0 or less) evaluates and so reads the cache. The
// tables are the searching thread's (its views of the shared ones).
inline void PrefetchAfter(const searchdata_t *searchdata, const board_t *board, int move, int child_depth) {
  const HashType key = PrefetchKeyAfter(board, move);
  if (child_depth > 0)
    TTablePrefetch(searchdata->ttable, key);
  else
    ETablePrefetch(searchdata->etable, key);
}
