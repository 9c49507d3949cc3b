#include "board/genmove.h"

#include <bit>

#include "board/bitboard.h"
#include "board/magic.h"
#include "board/move.h"
#include "board/movelist.h"
#include "board/pin.h"

namespace {

// Removes and returns the lowest square of a non-empty set.
inline int PopFirst(BitBoard &b) {
  const int sq = std::countl_zero(b);
  b ^= Bit(sq);
  return sq;
}

// The highest square of a non-empty set. Loops that need no order walk a set
// from this end: clearing the lowest bit (b &= b - 1) is the shorter step.
inline int LastSquare(BitBoard b) { return 63 - std::countr_zero(b); }

constexpr BitBoard FileSet(int file) {
  BitBoard b = 0;
  for (int r = 0; r < 8; ++r) b |= Bit(8 * r + file);
  return b;
}
constexpr BitBoard RankSet(int rank) {
  BitBoard b = 0;
  for (int f = 0; f < 8; ++f) b |= Bit(8 * rank + f);
  return b;
}
constexpr BitBoard FILE_A = FileSet(0);
constexpr BitBoard FILE_H = FileSet(7);

constexpr int RankOf(int sq) { return sq >> 3; }

// Everything a generator needs to know about one colour, fixed at compile time.
template <int side>
struct geometry_t {
  static constexpr int xside = side ^ 1;
  static constexpr int push = side == white ? 8 : -8;
  static constexpr BitBoard rank2 = RankSet(side == white ? 1 : 6);
  static constexpr BitBoard rank3 = RankSet(side == white ? 2 : 5);  // where a double push passes
  static constexpr BitBoard rank4 = RankSet(side == white ? 3 : 4);  // double-push destinations
  static constexpr BitBoard rank7 = RankSet(side == white ? 6 : 1);
  static constexpr BitBoard rank8 = RankSet(side == white ? 7 : 0);
  static constexpr int kingside_to = side == white ? G1 : G8;
  static constexpr int queenside_to = side == white ? C1 : C8;
  static constexpr int KINGSIDE_ROOK_TO = side == white ? F1 : F8;
  static constexpr int QUEENSIDE_ROOK_TO = side == white ? D1 : D8;
  static constexpr short kingside_right = side == white ? WKINGCASTLE : BKINGCASTLE;
  static constexpr short queenside_right = side == white ? WQUEENCASTLE : BQUEENCASTLE;

  // One square forward (towards the opponent) for every square of the set.
  static constexpr BitBoard Forward(BitBoard b) { return side == white ? b >> 8 : b << 8; }
  // Pawn captures by the difference 7 (white +7 towards the a-file, black -7 towards the h-file).
  static constexpr BitBoard Capture7(BitBoard pawns) {
    return side == white ? (pawns & ~FILE_A) >> 7 : (pawns & ~FILE_H) << 7;
  }
  // Pawn captures by the difference 9 (white +9 towards the h-file, black -9 towards the a-file).
  static constexpr BitBoard Capture9(BitBoard pawns) {
    return side == white ? (pawns & ~FILE_H) >> 9 : (pawns & ~FILE_A) << 9;
  }
  static constexpr int delta7 = side == white ? 7 : -7;
  static constexpr int delta9 = side == white ? 9 : -9;
};

// Appends moves to a list; moves beyond the list's capacity are dropped rather
// than written past its end.
struct sink_t {
  leaf *moves;
  int n = 0;
  explicit sink_t(movelist_t *movelist) : moves(movelist->moves) {}
  void Add(int move) {
    if (n < MAXMOVES) moves[n++].move = move;
  }
  void AddTargets(int from, BitBoard targets) {
    while (targets) Add(MoveWord(from, PopFirst(targets)));
  }
  // A pawn reaching its last rank: queen first, then knight, rook, bishop.
  void AddPromotions(int from, int to) {
    Add(MoveWord(from, to, queen));
    Add(MoveWord(from, to, knight));
    Add(MoveWord(from, to, rook));
    Add(MoveWord(from, to, bishop));
  }
};

inline BitBoard Knight(int sq) { return bitboards.MoveArray[knight][sq]; }
inline BitBoard KingArea(int sq) { return bitboards.MoveArray[king][sq]; }

// The pieces of colour by attacking sq, for the occupancy occ and leaving out
// the squares of `removed` (a piece that is captured).
template <int by>
inline BitBoard AttackersOf(const board_t *board, int sq, BitBoard occ) {
  const BitBoard *p = board->b[by];
  return (Knight(sq) & p[knight]) | (KingArea(sq) & p[king]) |
         (bitboards.MoveArray[ptype[by ^ 1]][sq] & p[pawn]) |
         (MagicBishopAttack(sq, occ) & (p[bishop] | p[queen])) |
         (MagicRookAttack(sq, occ) & (p[rook] | p[queen]));
}

// Whether colour by attacks sq for the occupancy occ, ignoring pieces on `removed`.
template <int by>
inline bool Attacked(const board_t *board, int sq, BitBoard occ, BitBoard removed = 0) {
  const BitBoard *p = board->b[by];
  if ((Knight(sq) & p[knight]) & ~removed) return true;
  if (KingArea(sq) & p[king]) return true;
  if ((bitboards.MoveArray[ptype[by ^ 1]][sq] & p[pawn]) & ~removed) return true;
  if (MagicBishopAttack(sq, occ) & (p[bishop] | p[queen]) & ~removed) return true;
  return (MagicRookAttack(sq, occ) & (p[rook] | p[queen]) & ~removed) != 0;
}

template <int side>
inline int KingSquare(const board_t *board) {
  return board->king[side] & 63;
}

// The own pieces of side that are the only piece between their king and an
// enemy slider on the same line.
template <int side>
BitBoard PinnedPieces(const board_t *board, int ksq) {
  constexpr int xside = side ^ 1;
  const BitBoard *e = board->b[xside];
  const BitBoard diag = (e[bishop] | e[queen]) & bitboards.MoveArray[bishop][ksq];
  const BitBoard orth = (e[rook] | e[queen]) & bitboards.MoveArray[rook][ksq];
  BitBoard snipers = diag | orth;
  BitBoard pinned = 0;
  while (snipers) {
    const int s = PopFirst(snipers);
    // FromToRay includes the sniper itself, which is not a blocker.
    const BitBoard between = bitboards.FromToRay[ksq][s] & board->blocker & ~Bit(s);
    if (between && !(between & (between - 1))) pinned |= between & board->friends[side];
  }
  return pinned;
}

// The en passant target square when it can be used by side, else -1.
template <int side>
inline int EpSquare(const board_t *board) {
  const int ep = board->ep;
  if (ep < 0 || ep > 63) return -1;
  if (RankOf(ep) != (side == white ? 5 : 2)) return -1;
  const int victim = ep - geometry_t<side>::push;
  if (!(board->b[side ^ 1][pawn] & Bit(victim)) || (board->blocker & Bit(ep))) return -1;
  return ep;
}

// Knight, king, bishop, rook and queen moves onto the squares of targets.
template <int side>
void GenPieceMoves(const board_t *board, sink_t &out, BitBoard targets) {
  const BitBoard *p = board->b[side];
  const BitBoard occ = board->blocker;
  for (BitBoard b = p[knight]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, Knight(from) & targets);
  }
  for (BitBoard b = p[king]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, KingArea(from) & targets);
  }
  for (BitBoard b = p[bishop]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicBishopAttack(from, occ) & targets);
  }
  for (BitBoard b = p[rook]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicRookAttack(from, occ) & targets);
  }
  for (BitBoard b = p[queen]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicQueenAttack(from, occ) & targets);
  }
}

// Pawn single pushes; with promotions false only those that do not reach the
// last rank, else all of them (a push onto the last rank gives four moves).
template <int side>
void GenPawnPushes(const board_t *board, sink_t &out, bool promotions) {
  using G = geometry_t<side>;
  BitBoard to_set = G::Forward(board->b[side][pawn]) & ~board->blocker;
  if (!promotions) to_set &= ~G::rank8;
  while (to_set) {
    const int to = PopFirst(to_set);
    const int from = to - G::push;
    if (Bit(to) & G::rank8)
      out.AddPromotions(from, to);
    else
      out.Add(MoveWord(from, to));
  }
}

// Pawn pushes onto the last rank only.
template <int side>
void GenPawnPromotionPushes(const board_t *board, sink_t &out) {
  using G = geometry_t<side>;
  BitBoard to_set = G::Forward(board->b[side][pawn] & G::rank7) & ~board->blocker;
  while (to_set) {
    const int to = PopFirst(to_set);
    out.AddPromotions(to - G::push, to);
  }
}

template <int side>
void GenPawnDoublePushes(const board_t *board, sink_t &out) {
  using G = geometry_t<side>;
  const BitBoard empty = ~board->blocker;
  BitBoard to_set = G::Forward(G::Forward(board->b[side][pawn] & G::rank2) & empty) & empty;
  while (to_set) {
    const int to = PopFirst(to_set);
    out.Add(MoveWord(to - 2 * G::push, to));
  }
}

// Pawn captures by 7, then by 9, onto enemy pieces or the en passant square.
template <int side>
void GenPawnCaptures(const board_t *board, sink_t &out) {
  using G = geometry_t<side>;
  const int ep = EpSquare<side>(board);
  const BitBoard targets = board->friends[G::xside] | (ep >= 0 ? Bit(ep) : 0);
  const BitBoard pawns = board->b[side][pawn];
  for (int pass = 0; pass < 2; ++pass) {
    BitBoard to_set = (pass == 0 ? G::Capture7(pawns) : G::Capture9(pawns)) & targets;
    const int delta = pass == 0 ? G::delta7 : G::delta9;
    while (to_set) {
      const int to = PopFirst(to_set);
      const int from = to - delta;
      if (to == ep)
        out.Add(MoveWord(from, to, 0, ENPASSANT));
      else if (Bit(to) & G::rank8)
        out.AddPromotions(from, to);
      else
        out.Add(MoveWord(from, to));
    }
  }
}

// Whether castling on one wing is allowed now: right held, king on its first
// rank, rook on the castling rook square on the right side of the king, the
// path empty and no square the king crosses attacked. Fills the squares.
// Whether no square from the king's (excluded) to t is attacked by the enemy.
template <int side>
[[gnu::noinline]] bool CastlingPathSafe(const board_t *board, int k, int t) {
  for (BitBoard path = bitboards.FromToRay[k][t]; path;)
    if (Attacked<side ^ 1>(board, PopFirst(path), board->blocker)) return false;
  return true;
}

template <int side>
inline bool CastlingAllowed(const board_t *board, bool kingside, int *king_from, int *king_to, int *rook_from) {
  using G = geometry_t<side>;
  if (!(board->flag & (kingside ? G::kingside_right : G::queenside_right))) return false;
  const int k = KingSquare<side>(board);
  const int r = side == white ? (kingside ? board->wkrc : board->wqrc) : (kingside ? board->bkrc : board->bqrc);
  if (r < 0 || r > 63) return false;
  // While the right is kept, a piece on the path is what usually forbids castling.
  if (board->blocker & bitboards.CastlingMask[side][k & 7][r & 7]) return false;
  const int first_rank = side == white ? 0 : 7;
  if (RankOf(k) != first_rank || RankOf(r) != first_rank) return false;
  if (kingside ? r <= k : r >= k) return false;
  if (!(board->b[side][king] & Bit(k)) || !(board->b[side][rook] & Bit(r))) return false;
  const int t = kingside ? G::kingside_to : G::queenside_to;
  if (!CastlingPathSafe<side>(board, k, t)) return false;
  *king_from = k;
  *king_to = t;
  *rook_from = r;
  return true;
}

// Castling, king side before queen side; with only_checks, only castling moves
// whose rook on its destination attacks the enemy king.
template <int side>
void GenCastling(const board_t *board, sink_t &out, bool only_checks) {
  using G = geometry_t<side>;
  if (board->in_check) return;
  for (int wing = 0; wing < 2; ++wing) {
    const bool kingside = wing == 0;
    int k, t, r;
    if (!CastlingAllowed<side>(board, kingside, &k, &t, &r)) continue;
    if (only_checks) {
      const int rt = kingside ? G::KINGSIDE_ROOK_TO : G::QUEENSIDE_ROOK_TO;
      if (!(MagicRookAttack(rt, board->blocker) & Bit(KingSquare<G::xside>(board)))) continue;
    }
    out.Add(MoveWord(k, t, 0, CASTLING));
  }
}

template <int side>
void PseudoMoves(const board_t *board, sink_t &out) {
  GenPieceMoves<side>(board, out, ~board->friends[side]);
  GenPawnPushes<side>(board, out, true);
  GenPawnDoublePushes<side>(board, out);
  GenPawnCaptures<side>(board, out);
  GenCastling<side>(board, out, false);
}

template <int side>
void PseudoCaptures(const board_t *board, sink_t &out) {
  GenPieceMoves<side>(board, out, board->friends[side ^ 1]);
  GenPawnPromotionPushes<side>(board, out);
  GenPawnCaptures<side>(board, out);
}

template <int side>
void PseudoNonCaptures(const board_t *board, sink_t &out) {
  GenPieceMoves<side>(board, out, ~board->blocker);
  GenPawnPushes<side>(board, out, false);
  GenPawnDoublePushes<side>(board, out);
  GenCastling<side>(board, out, false);
}

// Appends the moves of the pieces in movers (ascending) to the square to: a
// pawn on the destination's file pushes (promoting on the last rank), a pawn
// on another file captures (en passant when to is the ep square), any other
// piece steps or slides there.
template <int side>
void AddMovesTo(const board_t *board, sink_t &out, BitBoard movers, int to, int ep) {
  using G = geometry_t<side>;
  while (movers) {
    const int from = PopFirst(movers);
    if (board->cboard[from] == pawn) {
      if ((from & 7) != (to & 7) && to == ep)
        out.Add(MoveWord(from, to, 0, ENPASSANT));
      else if (Bit(to) & G::rank8)
        out.AddPromotions(from, to);
      else
        out.Add(MoveWord(from, to));
    } else {
      out.Add(MoveWord(from, to));
    }
  }
}

template <int side>
void CheckEscapes(const board_t *board, sink_t &out) {
  using G = geometry_t<side>;
  constexpr int xside = G::xside;
  const int ksq = KingSquare<side>(board);
  const BitBoard occ = board->blocker;
  const BitBoard checkers = AttackersOf<xside>(board, ksq, occ);
  if (!checkers) return;
  const BitBoard *p = board->b[side];
  const BitBoard pinned = PinnedPieces<side>(board, ksq);

  if (!(checkers & (checkers - 1))) {
    const int c = std::countl_zero(checkers);
    const int ep = EpSquare<side>(board);
    // Capture the checker with anything but the king.
    AddMovesTo<side>(board, out, AttackersOf<side>(board, c, occ) & ~p[king] & ~pinned, c, -1);
    // A pawn that has just advanced two squares can also be taken en passant.
    if (ep >= 0 && c == ep - G::push)
      AddMovesTo<side>(board, out, bitboards.MoveArray[ptype[xside]][ep] & p[pawn] & ~pinned, ep, ep);
    // Interpose against a slider, by a piece, a pawn push, or an en passant
    // capture whose landing square lies on the line.
    if (slider[board->cboard[c]]) {
      BitBoard between = bitboards.FromToRay[ksq][c] & ~Bit(c);
      while (between) {
        const int s = PopFirst(between);
        BitBoard movers = AttackersOf<side>(board, s, occ) & ~p[pawn] & ~p[king];
        const int behind = s - G::push;
        if (behind >= 0 && behind < 64) {
          if (p[pawn] & Bit(behind)) {
            movers |= Bit(behind);
          } else if ((Bit(s) & G::rank4) && !(occ & Bit(behind))) {
            const int behind2 = behind - G::push;
            if (p[pawn] & Bit(behind2)) movers |= Bit(behind2);
          }
        }
        if (s == ep) movers |= bitboards.MoveArray[ptype[xside]][ep] & p[pawn];
        AddMovesTo<side>(board, out, movers & ~pinned, s, ep);
      }
    }
  }

  // King moves; the king may not step back along the line of a checking slider.
  BitBoard targets = KingArea(ksq) & ~board->friends[side];
  for (BitBoard b = checkers; b;) {
    const int t = PopFirst(b);
    if (slider[board->cboard[t]]) targets &= ~bitboards.Ray[t][directions[t][ksq]];
  }
  while (targets) {
    const int s = PopFirst(targets);
    if (!Attacked<xside>(board, s, occ)) out.Add(MoveWord(ksq, s));
  }
}

template <int side>
void QuietChecks(const board_t *board, sink_t &out) {
  using G = geometry_t<side>;
  const BitBoard *p = board->b[side];
  const BitBoard occ = board->blocker;
  const BitBoard empty = ~occ;
  const int x = KingSquare<G::xside>(board);
  const BitBoard knight_checks = Knight(x) & empty;
  const BitBoard bishop_checks = MagicBishopAttack(x, occ) & empty;
  const BitBoard rook_checks = MagicRookAttack(x, occ) & empty;
  for (BitBoard b = p[knight]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, Knight(from) & knight_checks);
  }
  for (BitBoard b = p[bishop]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicBishopAttack(from, occ) & bishop_checks);
  }
  for (BitBoard b = p[rook]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicRookAttack(from, occ) & rook_checks);
  }
  for (BitBoard b = p[queen]; b;) {
    const int from = PopFirst(b);
    out.AddTargets(from, MagicQueenAttack(from, occ) & (bishop_checks | rook_checks));
  }
  // A pawn gives check from the squares an enemy-coloured pawn on x would capture.
  const BitBoard pawn_checks = bitboards.MoveArray[ptype[G::xside]][x];
  BitBoard singles = G::Forward(p[pawn]) & empty & ~G::rank8;
  BitBoard doubles = G::Forward(G::Forward(p[pawn] & G::rank2) & empty) & empty;
  singles &= pawn_checks;
  doubles &= pawn_checks;
  while (singles) {
    const int to = PopFirst(singles);
    out.Add(MoveWord(to - G::push, to));
  }
  while (doubles) {
    const int to = PopFirst(doubles);
    out.Add(MoveWord(to - 2 * G::push, to));
  }
  GenCastling<side>(board, out, true);
}

// Whether a pseudo-legal move of side leaves side's king safe. ksq is side's
// king square, pinned its pinned pieces; decided without making the move.
template <int side>
[[gnu::noinline]] bool LegalMove(const board_t *board, int move, int ksq, BitBoard pinned) {
  constexpr int xside = side ^ 1;
  const int from = MoveFrom(move), to = MoveTo(move);
  const BitBoard occ = board->blocker;
  if (move & CASTLING) {
    // Only the destination is left to test: in Fischer Random Chess the rook
    // may have shielded it.
    const bool kingside = (to & 4) != 0;
    const int r = side == white ? (kingside ? board->wkrc : board->wqrc) : (kingside ? board->bkrc : board->bqrc);
    const int rt = kingside ? geometry_t<side>::KINGSIDE_ROOK_TO : geometry_t<side>::QUEENSIDE_ROOK_TO;
    const BitBoard after = (occ & ~Bit(from) & ~Bit(r & 63)) | Bit(to) | Bit(rt);
    return !Attacked<xside>(board, to, after);
  }
  if (from == ksq) return !Attacked<xside>(board, to, (occ & ~Bit(from)) | Bit(to), Bit(to));
  if (move & ENPASSANT) {
    // Both pawns leave their squares: a line through either may open.
    const int victim = to - geometry_t<side>::push;
    const BitBoard after = (occ & ~Bit(from) & ~Bit(victim)) | Bit(to);
    return !Attacked<xside>(board, ksq, after, Bit(victim));
  }
  if (board->in_check) return !Attacked<xside>(board, ksq, (occ & ~Bit(from)) | Bit(to), Bit(to));
  if (pinned & Bit(from)) return directions[ksq][to] == directions[ksq][from];
  return true;
}

// The captured-piece bits MoveMakeS would write into the move.
inline int CapturedBits(const board_t *board, int move) {
  if (move & CASTLING) return 0;
  if (move & ENPASSANT) return pawn << 15;
  return board->cboard[MoveTo(move)] << 15;
}

template <int side>
void FilterLegal(const board_t *board, movelist_t *movelist) {
  const int ksq = KingSquare<side>(board);
  const BitBoard pinned = PinnedPieces<side>(board, ksq);
  // Out of check, a move of a piece that is neither the king nor pinned is
  // legal unless it is one of the special moves.
  const BitBoard careful = board->in_check ? ~BitBoard{0} : pinned | Bit(ksq);
  leaf *moves = movelist->moves;
  int n = movelist->gencnt;
  if (n > MAXMOVES) n = MAXMOVES;
  if (n < 0) n = 0;
  int i = 0;
  while (i < n) {
    const int move = moves[i].move;
    const bool simple = !(move & (ENPASSANT | CASTLING)) && !(careful & Bit(MoveFrom(move)));
    if (simple || LegalMove<side>(board, move, ksq, pinned)) {
      moves[i].move = move | CapturedBits(board, move);
      ++i;
    } else {
      moves[i] = moves[--n];
    }
  }
  movelist->gencnt = n;
}

// Whether any move of side is legal; not called in check.
template <int side>
bool AnyLegalMove(const board_t *board) {
  const int ksq = KingSquare<side>(board);
  const BitBoard pinned = PinnedPieces<side>(board, ksq);
  const BitBoard *p = board->b[side];
  const BitBoard occ = board->blocker;
  const BitBoard not_own = ~board->friends[side];
  using G = geometry_t<side>;
  // Unpinned pieces other than the king: any pseudo-legal move is legal.
  const BitBoard free_pawns = p[pawn] & ~pinned;
  if (G::Forward(free_pawns) & ~occ) return true;
  const BitBoard enemies = board->friends[G::xside];
  if ((G::Capture7(free_pawns) | G::Capture9(free_pawns)) & enemies) return true;
  for (BitBoard b = p[knight] & ~pinned; b;)
    if (Knight(PopFirst(b)) & not_own) return true;
  for (BitBoard b = p[bishop] & ~pinned; b;)
    if (MagicBishopAttack(PopFirst(b), occ) & not_own) return true;
  for (BitBoard b = p[rook] & ~pinned; b;)
    if (MagicRookAttack(PopFirst(b), occ) & not_own) return true;
  for (BitBoard b = p[queen] & ~pinned; b;)
    if (MagicQueenAttack(PopFirst(b), occ) & not_own) return true;
  // The rest: king moves, pinned pieces, en passant and castling.
  movelist_t list;
  sink_t out(&list);
  PseudoMoves<side>(board, out);
  for (int i = 0; i < out.n; ++i) {
    const int move = list.moves[i].move;
    const int from = MoveFrom(move);
    if (from != ksq && !(pinned & Bit(from)) && !(move & ENPASSANT)) continue;
    if (LegalMove<side>(board, move, ksq, pinned)) return true;
  }
  return false;
}

// Legal moves of a pawn set onto the squares of targets; a promotion counts four times.
template <int side>
inline int PawnMoveCount(BitBoard targets) {
  using G = geometry_t<side>;
  return nbits(targets & ~G::rank8) + 4 * nbits(targets & G::rank8);
}

// The legal moves out of check. Evasions are few and their legality subtle:
// they are listed (apart, so that the list's stack space is only taken in check).
template <int side>
[[gnu::noinline]] int CountEvasions(const board_t *board) {
  movelist_t list;
  sink_t out(&list);
  CheckEscapes<side>(board, out);
  list.gencnt = out.n;
  FilterLegal<side>(board, &list);
  return list.gencnt;
}

// The number of legal moves, counted from the attack sets without listing them.
template <int side>
int CountLegal(const board_t *board) {
  using G = geometry_t<side>;
  constexpr int xside = G::xside;
  if (board->in_check) return CountEvasions<side>(board);
  const BitBoard *p = board->b[side];
  const BitBoard occ = board->blocker;
  const BitBoard empty = ~occ;
  const BitBoard not_own = ~board->friends[side];
  const BitBoard enemies = board->friends[xside];
  const int ksq = KingSquare<side>(board);
  const BitBoard pinned = PinnedPieces<side>(board, ksq);

  // Pieces that are not pinned go wherever they attack.
  int count = 0;
  for (BitBoard b = p[knight] & ~pinned; b; b &= b - 1) count += nbits(Knight(LastSquare(b)) & not_own);
  for (BitBoard b = (p[bishop] | p[queen]) & ~pinned; b; b &= b - 1)
    count += nbits(MagicBishopAttack(LastSquare(b), occ) & not_own);
  for (BitBoard b = (p[rook] | p[queen]) & ~pinned; b; b &= b - 1)
    count += nbits(MagicRookAttack(LastSquare(b), occ) & not_own);
  const BitBoard pawns = p[pawn] & ~pinned;
  const BitBoard push = G::Forward(pawns) & empty;
  count += PawnMoveCount<side>(push) + nbits(G::Forward(push & G::rank3) & empty) +
           PawnMoveCount<side>(G::Capture7(pawns) & enemies) + PawnMoveCount<side>(G::Capture9(pawns) & enemies);

  // A pinned piece may only move along the line from its king through it (a
  // pinned knight cannot move at all).
  for (BitBoard b = pinned; b; b &= b - 1) {
    const int sq = LastSquare(b);
    const BitBoard line = bitboards.Ray[ksq][directions[ksq][sq]];
    switch (board->cboard[sq]) {
      case bishop: count += nbits(MagicBishopAttack(sq, occ) & not_own & line); break;
      case rook: count += nbits(MagicRookAttack(sq, occ) & not_own & line); break;
      case queen: count += nbits(MagicQueenAttack(sq, occ) & not_own & line); break;
      case pawn: {
        const BitBoard pawn_set = Bit(sq);
        const BitBoard one = G::Forward(pawn_set) & empty;
        const BitBoard targets = one | (G::Forward(one & G::rank3) & empty) |
                                 ((G::Capture7(pawn_set) | G::Capture9(pawn_set)) & enemies);
        count += PawnMoveCount<side>(targets & line);
        break;
      }
      default: break;
    }
  }

  // En passant removes two pieces from their lines: test each capture whole.
  const int ep = EpSquare<side>(board);
  if (ep >= 0)
    for (BitBoard b = bitboards.MoveArray[ptype[xside]][ep] & p[pawn]; b;)
      count += LegalMove<side>(board, MoveWord(PopFirst(b), ep, 0, ENPASSANT), ksq, pinned);

  // King steps onto squares the enemy does not attack once the king has left.
  const BitBoard occ_no_king = occ & ~Bit(ksq);
  for (BitBoard b = KingArea(ksq) & not_own; b; b &= b - 1) {
    const int to = LastSquare(b);
    count += !Attacked<xside>(board, to, occ_no_king, Bit(to));
  }

  // Castling as the generator lists it, and with the king safe on arrival.
  for (int wing = 0; wing < 2; ++wing) {
    int k, t, r;
    if (CastlingAllowed<side>(board, wing == 0, &k, &t, &r))
      count += LegalMove<side>(board, MoveWord(k, t, 0, CASTLING), ksq, pinned);
  }
  return count;
}

template <void (*White)(const board_t *, sink_t &), void (*Black)(const board_t *, sink_t &)>
void Generate(const board_t *board, movelist_t *movelist) {
  sink_t out(movelist);
  if (board->side == white)
    White(board, out);
  else
    Black(board, out);
  movelist->gencnt = out.n;
}

}  // namespace

void GenPseudoMoves(const board_t *board, movelist_t *movelist) {
  Generate<PseudoMoves<white>, PseudoMoves<black>>(board, movelist);
}

void GenPseudoCaptures(const board_t *board, movelist_t *movelist) {
  Generate<PseudoCaptures<white>, PseudoCaptures<black>>(board, movelist);
}

void GenPseudoNonCaptures(const board_t *board, movelist_t *movelist) {
  Generate<PseudoNonCaptures<white>, PseudoNonCaptures<black>>(board, movelist);
}

void GenPseudoCheckEscapes(const board_t *board, movelist_t *movelist) {
  Generate<CheckEscapes<white>, CheckEscapes<black>>(board, movelist);
}

void GenPseudoQuietChecks(const board_t *board, movelist_t *movelist) {
  Generate<QuietChecks<white>, QuietChecks<black>>(board, movelist);
}

void MoveListFilter(const board_t *board, movelist_t *movelist) {
  if (board->side == white)
    FilterLegal<white>(board, movelist);
  else
    FilterLegal<black>(board, movelist);
}

void GenMoves(const board_t *board, movelist_t *movelist) {
  if (board->in_check)
    GenPseudoCheckEscapes(board, movelist);
  else
    GenPseudoMoves(board, movelist);
  MoveListFilter(board, movelist);
}

int GenLegalCount(const board_t *board) {
  return board->side == white ? CountLegal<white>(board) : CountLegal<black>(board);
}

int GenStalemateCheck(const board_t *board) {
  if (board->in_check) return 0;
  const bool any = board->side == white ? AnyLegalMove<white>(board) : AnyLegalMove<black>(board);
  return any ? 0 : 1;
}

int BoardState(const board_t *board) {
  // No legal move decides the game before any counting rule.
  movelist_t moves;
  GenMoves(board, &moves);
  if (moves.gencnt == 0) {
    if (board->in_check) return board->side == black ? STATE_WHITE_MATES : STATE_BLACK_MATES;
    return STATE_STALEMATE;
  }
  if (board->GameCnt - board->Game50 >= 100) return STATE_FIFTY_MOVES;
  // Two earlier occurrences make this the third.
  if (BoardRepeat(board) >= 2) return STATE_REPETITION;
  return STATE_PLAYING;
}
