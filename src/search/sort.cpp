/*
 * Scores moves and hands them out one at a time, best first, so that a search that cuts off early
 * never pays for ordering the rest. A pick state, initialised once per node, remembers the phase,
 * the lists and the cursor between calls. One picker steps through hash move, captures, killers,
 * quiet moves and losing captures; a second serves check evasions from a single list; a third
 * serves quiescence. All three share the same selection step, which relies on scores having been
 * filled in first. The root list is only scored here.
 */
#include "search/sort.h"

#ifdef __SSE4_1__
#include <smmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <utility>

#include "board/bitboard.h"
#include "board/genmove.h"
#include "board/move.h"
#include "board/notation.h"
#include "eval/weights.h"
#include "eval/swap.h"
#include "search/history.h"
#include "search/searchdata.h"

namespace {

// Equals 128 * 2000, so in SortCaptureScore a promotion outranks the capture of any piece worth
// less than 2000.
constexpr int PROMOTION_SCORE = 256000;
constexpr int CASTLING_BONUS = 500;
constexpr int PASSER_BONUS = 50;
constexpr int EVASION_HASH = 50000;
constexpr int EVASION_BASE = -49999;
// A killer starts 1000 points above other quiet evasions; history can still change the order.
constexpr int EVASION_KILLER = -48999;
constexpr int ROOT_CAPTURE_BASE = -1000;
// Lies 2000 below the capture base, so a quiet move passes a capture only if its other terms make
// up that much.
constexpr int ROOT_QUIET_BASE = -3000;

// Ignores bits outside MOVEMASK, so moves that differ only in those still match.
inline bool SameMove(int a, int b) { return (a & MOVEMASK) == (b & MOVEMASK); }

// The first entry with the highest score in [head, end), which is not empty.
inline leaf *FirstBest(leaf *head, leaf *end) {
#ifdef __SSE4_1__
  // Long lists (the quiet moves): find the highest score four entries at a
  // step, then the first entry that has it.
  if (end - head >= 8) {
    __m128i top = _mm_set1_epi32(INT_MIN);
    leaf *p = head;
    for (; end - p >= 4; p += 4) {
      // Each load takes two entries, and the shuffle keeps elements 1 and 3 of both loads, which
      // are the four scores. This requires leaf to be exactly two 32-bit values with the score
      // second.
      const __m128 a = _mm_loadu_ps(reinterpret_cast<const float *>(p));
      const __m128 b = _mm_loadu_ps(reinterpret_cast<const float *>(p + 2));
      top = _mm_max_epi32(top, _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
    }
    // Folds the four lanes into one: first the halves are compared, then the neighbours, after
    // which lane 0 holds the maximum.
    top = _mm_max_epi32(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
    top = _mm_max_epi32(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(2, 3, 0, 1)));
    int best = _mm_cvtsi128_si32(top);
    // Up to three entries are left over when the length is no multiple of four.
    for (; p < end; p++) best = std::max(best, p->score);
    // Needs no bounds check, as best was read from this very list. Stopping at the first match
    // gives the same choice among ties as the plain loop below.
    for (p = head; p->score != best; p++) {
    }
    return p;
  }
#endif
  leaf *best = head;
  for (leaf *p = head + 1; p < end; p++)
    if (p->score > best->score) best = p;
  return best;
}

// The next entry by selection from the cursor on, or null at the end: the
// first best entry is swapped to the cursor (the order MoveListPickSel gives).
inline leaf *SelectNext(movelist_t *list, leaf *&p) {
  // Everything before the cursor has been handed out. Scores 3, 9, 5 become 9, 3, 5 after the
  // first call and 9, 5, 3 after the second. The end is taken from gencnt at each call, so a
  // caller can shorten the list between passes.
  leaf *const end = list->moves + list->gencnt;
  if (p >= end) return nullptr;
  leaf *const best = FirstBest(p, end);
  if (best != p) std::swap(*p, *best);
  return p++;
}

// A pawn move to a square no enemy pawn ahead can stop.
inline bool PassedPawnMove(const board_t *board, int move) {
  const int side = board->side;
  return board->cboard[MoveFrom(move)] == pawn &&
         !(bitboards.PassedPawnMask[side][MoveTo(move)] & board->b[side ^ 1][pawn]);
}

inline int Hand(pickstate_t *pickstate, leaf **p1, leaf *p) {
  pickstate->count++;
  *p1 = p;
  return 1;
}

// A killer slot handed out through its holder when it is playable here and
// neither was generated as a capture nor is the hash move.
inline bool KillerPlayable(const board_t *board, int killer, int invalid, int hashmv) {
  // Killers were stored by other positions at this ply, so the move may not exist here. The cheap
  // tests run first and the board test last.
  return killer != 0 && !invalid && !SameMove(killer, hashmv) && MoveIsPseudoLegal(board, killer);
}

}  // namespace

// Must run before the first pick at a node. The hash and killer entries need no reset, since they
// are written just before being handed out.
void PickStateInit(pickstate_t *pickstate) {
  pickstate->movelist.gencnt = 0;
  pickstate->captures.gencnt = 0;
  pickstate->bad_count = 0;
  pickstate->p = pickstate->movelist.moves;
  pickstate->phase = PICK_HASH;
  pickstate->count = 0;
  pickstate->killer1_invalid = 0;
  pickstate->killer2_invalid = 0;
}

int SortCaptureScore(const board_t *board, int move) {
  if (MovePromotion(move)) return PROMOTION_SCORE + MovePromotion(move);
  // The victim dominates and the attacker breaks ties. With a pawn at 100 and a queen at 900, pawn
  // takes queen gives 128 * 900 - 100 = 115100, and queen takes pawn 128 * 100 - 900 = 11900.
  return 128 * evals.Value[board->cboard[MoveTo(move)]] - evals.Value[board->cboard[MoveFrom(move)]];
}

void SortCaptures(const board_t *board, movelist_t *movelist) {
  for (int i = 0; i < movelist->gencnt; i++)
    movelist->moves[i].score = SortCaptureScore(board, movelist->moves[i].move);
}

// The score must stay the plain exchange result, because PhasePickQuiesce ends at the first
// negative one.
void SortQuietChecks(const board_t *board, movelist_t *movelist) {
  for (int i = 0; i < movelist->gencnt; i++)
    movelist->moves[i].score = SwapOff(board, movelist->moves[i].move);
}

void SortMoves(const board_t *board, searchdata_t *searchdata, movelist_t *movelist, int ply) {
  const int hashmv = searchdata->Hashmv[ply];
  const int *k1 = searchdata->killer1;
  const int *k2 = searchdata->killer2;
  for (int i = 0; i < movelist->gencnt; i++) {
    const int move = movelist->moves[i].move;
    const int masked = move & MOVEMASK;
    int score;
    // Only the generated move is masked, so Hashmv has to be stored already masked.
    if (hashmv != 0 && masked == hashmv) {
      score = EVASION_HASH;
    } else if (board->cboard[MoveTo(move)] != empty || MovePromotion(move)) {
      // A dearer victim or promotion piece raises the score and a dearer attacker lowers it;
      // ValueK offsets that subtraction.
      score = evals.Value[board->cboard[MoveTo(move)]] + evals.Value[MovePromotion(move)] + evals.ValueK -
              evals.Value[board->cboard[MoveFrom(move)]] + EVASION_BASE;
    } else if (masked == k1[ply] || masked == k2[ply] ||
               (ply > 1 && (masked == k1[ply - 2] || masked == k2[ply - 2]))) {
      // Killers from two plies earlier belong to the same side to move; the ply > 1 test keeps
      // that index from going negative.
      score = EVASION_KILLER;
    } else {
      score = EVASION_BASE;
    }
    score += HistoryGet(searchdata->history, board, move);
    if (PassedPawnMove(board, move)) score += PASSER_BONUS;
    movelist->moves[i].score = score;
  }
}

// When the victim is worth more than the attacker, the difference is used without an exchange
// calculation, since even a recapture leaves that gain. With values 100 and 900, pawn takes queen
// starts at 800 - 1000 = -200, while a quiet move with an even exchange starts at -3000.
void SortRoot(const board_t *board, movelist_t *movelist) {
  for (int i = 0; i < movelist->gencnt; i++) {
    const int move = movelist->moves[i].move;
    const int from = MoveFrom(move), to = MoveTo(move);
    const int moving = evals.Value[board->cboard[from]];
    const int captured = evals.Value[board->cboard[to]];
    int score;
    if (board->cboard[to] != empty || (move & ENPASSANT) || MovePromotion(move))
      score = (moving < captured ? captured - moving : SwapOff(board, move)) + ROOT_CAPTURE_BASE;
    else
      score = SwapOff(board, move) + ROOT_QUIET_BASE;
    // Moves from far away that land near the centre first.
    score += taxicab[from][D5] - taxicab[to][E4];
    if (moving == evals.ValueP && PassedPawnMove(board, move)) score += PASSER_BONUS;
    movelist->moves[i].score = score;
  }
}

// The first slot, once filled, is kept and later moves replace the second: quiet moves A, B, C
// leave A and C. Zero marks an empty slot. Moves are stored masked, which the direct comparisons
// in SortMoves and PhasePick depend on.
void KillerUpdate(searchdata_t *searchdata, int ply, int move) {
  if (move & (PROMOTION_MASK | CAPTURE_MASK)) return;
  const int masked = move & MOVEMASK;
  if (searchdata->killer1[ply] == 0)
    searchdata->killer1[ply] = masked;
  else if (searchdata->killer1[ply] != masked)
    searchdata->killer2[ply] = masked;
}

// Each call resumes at the stored phase and returns 1 with a move in *p1, or 0 when none is left.
// The board must be back in the node's position at every call, because generation, exchange and
// killer tests read it. Moves are only pseudo-legal.
int PhasePick(board_t *board, searchdata_t *searchdata, pickstate_t *ps, leaf **p1, int ply, int depth) {
  (void)depth;
  // Read afresh at each call, so these entries must not change while the node is being picked;
  // otherwise a move could come twice or be skipped.
  const int hashmv = searchdata->Hashmv[ply];
  const int killer1 = searchdata->killer1[ply];
  const int killer2 = searchdata->killer2[ply];
  leaf *p;
  switch (ps->phase) {
    case PICK_HASH:
      ps->phase = PICK_CAPTURES;
      // Tried before anything is generated, so a cut-off here saves all generation. A hash move
      // that does not fit the board falls through to the captures.
      if (hashmv != 0 && MoveIsPseudoLegal(board, hashmv)) {
        ps->hashmv.move = hashmv;
        ps->hashmv.score = HASHMOVE_SCORE;
        return Hand(ps, p1, &ps->hashmv);
      }
      [[fallthrough]];
    case PICK_CAPTURES:
      ps->phase = PICK_GOOD_CAPTURES;
      GenPseudoCaptures(board, &ps->captures);
      ps->p = ps->captures.moves;
      for (int i = 0; i < ps->captures.gencnt; i++) {
        leaf &l = ps->captures.moves[i];
        l.score = SortCaptureScore(board, l.move);
        // A killer that is a capture here comes out with the captures and must not be handed out
        // again as a killer.
        if (SameMove(l.move, killer1)) ps->killer1_invalid = 1;
        if (SameMove(l.move, killer2)) ps->killer2_invalid = 1;
      }
      [[fallthrough]];
    case PICK_GOOD_CAPTURES:
      while ((p = SelectNext(&ps->captures, ps->p)) != nullptr) {
        // A capture that loses material waits until the quiet moves are done,
        // in a slot already handed out.
        if (SwapOffSignExNaive(board, p->move, 0, 0) < 0) {
          // The cursor has already passed p, so bad_count never runs ahead of it and no waiting
          // capture is overwritten. If the first and third picks lose material, they end up in
          // slots 0 and 1.
          ps->captures.moves[ps->bad_count++] = *p;
          continue;
        }
        if (hashmv != 0 && SameMove(p->move, hashmv)) continue;
        return Hand(ps, p1, p);
      }
      [[fallthrough]];
    case PICK_KILLER1:
      ps->phase = PICK_KILLER2;
      if (KillerPlayable(board, killer1, ps->killer1_invalid, hashmv)) {
        ps->killer1.move = killer1;
        ps->killer1.score = 0;
        return Hand(ps, p1, &ps->killer1);
      }
      [[fallthrough]];
    case PICK_KILLER2:
      ps->phase = PICK_QUIET_GEN;
      if (KillerPlayable(board, killer2, ps->killer2_invalid, hashmv)) {
        ps->killer2.move = killer2;
        ps->killer2.score = 0;
        return Hand(ps, p1, &ps->killer2);
      }
      [[fallthrough]];
    case PICK_QUIET_GEN:
      ps->phase = PICK_QUIETS;
      GenPseudoNonCaptures(board, &ps->movelist);
      ps->p = ps->movelist.moves;
      for (int i = 0; i < ps->movelist.gencnt; i++) {
        leaf &l = ps->movelist.moves[i];
        l.score = HistoryGet(searchdata->history, board, l.move) + ((l.move & CASTLING) ? CASTLING_BONUS : 0);
      }
      [[fallthrough]];
    case PICK_QUIETS:
      while ((p = SelectNext(&ps->movelist, ps->p)) != nullptr) {
        // A hash move or killer that turns up in this list has already been handed out in an
        // earlier phase.
        const int masked = p->move & MOVEMASK;
        if (masked == hashmv || masked == killer1 || masked == killer2) continue;
        return Hand(ps, p1, p);
      }
      ps->phase = PICK_BAD_CAPTURES;
      // The losing captures now fill the front of the list with their scores intact, so shortening
      // it and rewinding the cursor replays just those. A losing hash move is among them and is
      // skipped below.
      ps->captures.gencnt = ps->bad_count;
      ps->p = ps->captures.moves;
      [[fallthrough]];
    case PICK_BAD_CAPTURES:
      while ((p = SelectNext(&ps->captures, ps->p)) != nullptr) {
        if (hashmv != 0 && SameMove(p->move, hashmv)) continue;
        return Hand(ps, p1, p);
      }
      ps->phase = PICK_DONE;
      return 0;
    default:
      return 0;
  }
}

int PhasePick1(board_t *board, searchdata_t *searchdata, pickstate_t *ps, leaf **p1, int ply, int depth) {
  (void)depth;
  // The first call generates and scores all evasions, then borrows PICK_QUIETS as its handing-out
  // phase. Hash move and killers are merely scored higher within the one list, so no duplicates
  // need filtering.
  if (ps->phase == PICK_HASH || ps->phase == PICK_CAPTURES) {
    GenPseudoCheckEscapes(board, &ps->movelist);
    SortMoves(board, searchdata, &ps->movelist, ply);
    ps->phase = PICK_QUIETS;
    ps->p = ps->movelist.moves;
  }
  if (ps->phase != PICK_QUIETS) return 0;
  leaf *p = SelectNext(&ps->movelist, ps->p);
  if (p == nullptr) {
    ps->phase = PICK_DONE;
    return 0;
  }
  *p1 = p;
  return 1;
}

// Uses neither hash move nor killers, and hands out losing captures in their turn without an
// exchange test. A negative depth ends the picking once the captures run out.
int PhasePickQuiesce(board_t *board, searchdata_t *searchdata, pickstate_t *ps, leaf **p1, int ply,
                     int depth) {
  (void)searchdata;
  (void)ply;
  leaf *p;
  switch (ps->phase) {
    case PICK_HASH:
    case PICK_CAPTURES:
      GenPseudoCaptures(board, &ps->captures);
      SortCaptures(board, &ps->captures);
      ps->phase = PICK_GOOD_CAPTURES;
      ps->p = ps->captures.moves;
      [[fallthrough]];
    case PICK_GOOD_CAPTURES:
      if ((p = SelectNext(&ps->captures, ps->p)) != nullptr) return Hand(ps, p1, p);
      // Quiet checks only at the first quiescence ply.
      if (depth < 0) {
        ps->phase = PICK_DONE;
        return 0;
      }
      ps->phase = PICK_CHECKS_GEN;
      [[fallthrough]];
    case PICK_CHECKS_GEN:
      GenPseudoQuietChecks(board, &ps->movelist);
      SortQuietChecks(board, &ps->movelist);
      ps->phase = PICK_QUIET_CHECKS;
      ps->p = ps->movelist.moves;
      [[fallthrough]];
    case PICK_QUIET_CHECKS:
      // Even exchanges still go out: with scores 120, 0 and -80, the first two are returned and
      // the third ends the phase.
      p = SelectNext(&ps->movelist, ps->p);
      // The list is taken best first: once a check loses material, all the rest do.
      if (p == nullptr || p->score < 0) {
        ps->phase = PICK_DONE;
        return 0;
      }
      return Hand(ps, p1, p);
    default:
      return 0;
  }
}
