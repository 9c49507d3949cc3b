#include "board/move.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/hash.h"
#include "board/magic.h"
#include "board/material.h"
#include "board/pst.h"
#include "board/position.h"

namespace {

constexpr int KINGSIDE_ROOK_TO[2] = {F1, F8};
constexpr int QUEENSIDE_ROOK_TO[2] = {D1, D8};

// The castling rook square of side on one wing (the to-square's file bit 4 set: king side).
inline int CastlingRookSquare(const board_t *board, int side, bool kingside) {
  if (side == white) return kingside ? board->wkrc : board->wqrc;
  return kingside ? board->bkrc : board->bqrc;
}

// Whether colour by attacks sq on the board as it stands.
template <int by>
inline bool Attacked(const board_t *board, int sq) {
  const BitBoard *p = board->b[by];
  const BitBoard occ = board->blocker;
  return (bitboards.MoveArray[knight][sq] & p[knight]) || (bitboards.MoveArray[king][sq] & p[king]) ||
         (bitboards.MoveArray[ptype[by ^ 1]][sq] & p[pawn]) ||
         (MagicBishopAttack(sq, occ) & (p[bishop] | p[queen])) || (MagicRookAttack(sq, occ) & (p[rook] | p[queen]));
}

// Whether the piece of colour by and kind on from attacks sq on the board as it stands.
template <int by>
inline bool PieceAttacks(const board_t *board, int kind, int from, int sq) {
  // The empty-board pattern (none for an empty square), and for a slider nothing in between.
  const int pattern = kind == pawn ? ptype[by] : kind;
  if (!(bitboards.MoveArray[pattern][from] & Bit(sq))) return false;
  return !slider[kind] || !(bitboards.FromToRay[from][sq] & ~Bit(sq) & board->blocker);
}

// Whether a slider of colour by attacks sq along the line from sq through via:
// what a piece leaving via can uncover.
template <int by>
inline bool AttackedThrough(const board_t *board, int sq, int via) {
  const int ray = directions[sq][via];
  if (ray < 0) return false;
  const BitBoard *p = board->b[by];
  // Rays 4-7 run along ranks and files, 0-3 along diagonals.
  const bool straight = ray >= 4;
  const BitBoard sliders = bitboards.Ray[sq][ray] & (straight ? p[rook] | p[queen] : p[bishop] | p[queen]);
  if (!sliders) return false;
  const BitBoard seen = straight ? MagicRookAttack(sq, board->blocker) : MagicBishopAttack(sq, board->blocker);
  return (seen & sliders) != 0;
}

inline void UpdateFriends(board_t *board, int c) {
  const BitBoard *p = board->b[c];
  board->friends[c] = p[pawn] | p[knight] | p[bishop] | p[rook] | p[queen] | p[king];
}

// The material index after one piece of colour and kind left or joined the board.
inline void IndexRemove(board_t *board, int colour, int kind) {
  int counts_after = nbits(board->b[colour][kind]);
  int index = MaterialIndexRemove(board->material_index, colour, kind, counts_after);
  if (index == MATERIAL_RECOMPUTE) index = BoardUpdateMaterialIndex(board);
  board->material_index = index;
}
inline void IndexAdd(board_t *board, int colour, int kind) {
  board->material_index =
      MaterialIndexAdd(board->material_index, colour, kind, nbits(board->b[colour][kind]));
}

// The material sums when a piece of colour and kind leaves (sign -1) or joins (+1) the board.
inline void MaterialSums(board_t *board, int colour, int kind, int sign) {
  const int v = PieceValues.Value[kind];
  board->material[colour] += sign * v;
  if (kind != pawn) board->pmaterial[colour] += sign * v;
  const int white_sign = colour == white ? sign : -sign;
  board->O += white_sign * PieceValues.ValueO[kind];
  board->E += white_sign * PieceValues.ValueE[kind];
}

// The material and piece-square sums when a piece leaves or joins the board on sq.
inline void Sums(board_t *board, int colour, int kind, int sq, int sign) {
  MaterialSums(board, colour, kind, sign);
  board->PSTO += sign * Pst[kind][colour][sq][0];
  board->PSTE += sign * Pst[kind][colour][sq][1];
}

inline void ClearRights(board_t *board, short lost) {
  lost &= board->flag;
  if (!lost) return;
  if (lost & WKINGCASTLE) board->HashKey ^= WKCastlehash;
  if (lost & WQUEENCASTLE) board->HashKey ^= WQCastlehash;
  if (lost & BKINGCASTLE) board->HashKey ^= BKCastlehash;
  if (lost & BQUEENCASTLE) board->HashKey ^= BQCastlehash;
  board->flag &= ~lost;
}

#ifdef QEL_DEBUG
void CheckBoard(const board_t *board, const char *where, int move) {
  const int code = BoardValidate(board);
  if (code != 0) {
    std::fprintf(stderr, "%s: BoardValidate failed with %d after move 0x%x\n", where, code, move);
    std::abort();
  }
}
#endif

// The steps of MakeS. They are forced inline: make/unmake is the hottest
// code of perft and the search, and each step runs once per move.

// A word that does not fit the position must not make us write outside the
// record: drop flags that the moving piece cannot carry.
template <int side>
[[gnu::always_inline]] inline int SanitizeMove(const board_t *board, int move, int fp, int t) {
  if (move & (PROMOTION_MASK | ENPASSANT | CASTLING)) {
    const int p = MovePromotion(move);
    if (p && (fp != pawn || p < knight || p > queen)) move &= ~PROMOTION_MASK;
    if ((move & ENPASSANT) && (fp != pawn || board->ep < 0)) move &= ~ENPASSANT;
    if ((move & CASTLING) && (fp != king || CastlingRookSquare(board, side, (t & 4) != 0) < 0)) move &= ~CASTLING;
  }
  return move;
}

// The rights lost by moving a king or rook from f, or by taking a rook on t.
template <int side>
[[gnu::always_inline]] inline void LoseCastlingRights(board_t *board, int move, int f, int t, int fp, int tp) {
  constexpr int xside = side ^ 1;
  constexpr short own_rights = side == white ? (WKINGCASTLE | WQUEENCASTLE) : (BKINGCASTLE | BQUEENCASTLE);
  constexpr short own_kingside = side == white ? WKINGCASTLE : BKINGCASTLE;
  constexpr short own_queenside = side == white ? WQUEENCASTLE : BQUEENCASTLE;
  constexpr short their_kingside = side == white ? BKINGCASTLE : WKINGCASTLE;
  constexpr short their_queenside = side == white ? BQUEENCASTLE : WQUEENCASTLE;
  short lost = 0;
  if (fp == king)
    lost |= own_rights;
  else if (fp == rook && f == CastlingRookSquare(board, side, true))
    lost |= own_kingside;
  else if (fp == rook && f == CastlingRookSquare(board, side, false))
    lost |= own_queenside;
  if (tp == rook && !(move & CASTLING)) {
    if (t == CastlingRookSquare(board, xside, true))
      lost |= their_kingside;
    else if (t == CastlingRookSquare(board, xside, false))
      lost |= their_queenside;
  }
  ClearRights(board, lost);
}

// Castling, after the king's bitboard, key and piece-square sums moved: the
// rook and the mailbox.
template <int side>
[[gnu::always_inline]] inline void MakeCastling(board_t *board, int f, int t) {
  // Castling is irreversible: the half-move clock starts again.
  board->Game50 = board->GameCnt;
  const bool kingside = (t & 4) != 0;
  const int rf = CastlingRookSquare(board, side, kingside);
  const int rt = kingside ? KINGSIDE_ROOK_TO[side] : QUEENSIDE_ROOK_TO[side];
  board->b[side][rook] = (board->b[side][rook] & ~Bit(rf)) | Bit(rt);
  // In Fischer Random Chess king and rook may share squares: this order leaves them right.
  board->cboard[rf] = empty;
  board->Mvboard[rf] = 0;
  board->cboard[f] = empty;
  board->Mvboard[f] = 0;
  board->cboard[rt] = rook;
  board->Mvboard[rt] = 1;
  board->cboard[t] = king;
  board->Mvboard[t] = 0;
  UpdateFriends(board, side);
  board->HashKey ^= hashcode[side][rook][rf] ^ hashcode[side][rook][rt];
  board->castled[side] = 1;
  board->ep = -1;
  board->PSTO += Pst[rook][side][rt][0] - Pst[rook][side][rf][0];
  board->PSTE += Pst[rook][side][rt][1] - Pst[rook][side][rf][1];
}

// The piece of kind tp on t leaves the board; returns the move with the capture recorded.
template <int side>
[[gnu::always_inline]] inline int MakeCapture(board_t *board, int move, int t, int tp) {
  constexpr int xside = side ^ 1;
  board->b[xside][tp] &= ~Bit(t);
  board->friends[xside] &= ~Bit(t);
  board->HashKey ^= hashcode[xside][tp][t];
  if (tp == pawn) board->PawnHashKey ^= hashcode[xside][pawn][t];
  Sums(board, xside, tp, t, -1);
  IndexRemove(board, xside, tp);
  return move | tp << 15;
}

// The pawn on t becomes a piece of kind p.
template <int side>
[[gnu::always_inline]] inline void MakePromotion(board_t *board, int t, int p) {
  // The counts must match the bitboards at each step of the material index.
  board->b[side][pawn] &= ~Bit(t);
  IndexRemove(board, side, pawn);
  board->b[side][p] |= Bit(t);
  IndexAdd(board, side, p);
  board->cboard[t] = p;
  board->HashKey ^= hashcode[side][pawn][t] ^ hashcode[side][p][t];
  board->PawnHashKey ^= hashcode[side][pawn][t];
  Sums(board, side, pawn, t, -1);
  Sums(board, side, p, t, +1);
}

// The pawn taken en passant leaves the board; returns the move with the capture recorded.
template <int side>
[[gnu::always_inline]] inline int MakeEnPassant(board_t *board, int move) {
  constexpr int xside = side ^ 1;
  constexpr int push = side == white ? 8 : -8;
  // ep still holds the square the pawn skipped; the victim stands behind it.
  const int c = board->ep - push;
  board->b[xside][pawn] &= ~Bit(c);
  board->friends[xside] &= ~Bit(c);
  board->cboard[c] = empty;
  board->HashKey ^= hashcode[xside][pawn][c];
  board->PawnHashKey ^= hashcode[xside][pawn][c];
  Sums(board, xside, pawn, c, -1);
  IndexRemove(board, xside, pawn);
  return move | pawn << 15;
}

// After a capture or pawn move: the half-move clock restarts, and a double
// step may leave an en passant square.
template <int side>
[[gnu::always_inline]] inline void MakeIrreversible(board_t *board, int f, int t, int fp) {
  constexpr int xside = side ^ 1;
  board->Game50 = board->GameCnt;
  if (fp == pawn && (f - t == 16 || t - f == 16)) {
    // Keep the en passant square only when an enemy pawn can use it, so
    // that the key stays the Polyglot key.
    const int m = (f + t) / 2;
    if (bitboards.MoveArray[ptype[side]][m] & board->b[xside][pawn]) {
      board->ep = static_cast<short>(m);
      board->HashKey ^= ephash[m];
    }
  }
}

// Neither king was attacked by the other side before an ordinary move (the
// flags say so): a check now comes from the moved piece or from a line that
// its from-square opened. Castling and en passant move or remove two pieces;
// they, a king move and a position that was already in check get the full test.
template <int side>
[[gnu::always_inline]] inline void UpdateCheckFlags(board_t *board, int move, int f, int t, int fp,
                                                    bool was_in_check, bool was_giving_check) {
  constexpr int xside = side ^ 1;
  const int their_king = board->king[xside] & 63, own_king = board->king[side] & 63;
  const bool two_pieces = (move & (CASTLING | ENPASSANT)) != 0;
  if (two_pieces || was_giving_check)
    board->in_check = Attacked<side>(board, their_king);
  else
    board->in_check = PieceAttacks<side>(board, board->cboard[t], t, their_king) ||
                      AttackedThrough<side>(board, their_king, f);
  if (two_pieces || was_in_check || fp == king)
    board->xin_check = Attacked<xside>(board, own_king);
  else
    board->xin_check = AttackedThrough<xside>(board, own_king, f);
}

template <int side>
void MakeS(board_t *board, int *move_ptr, undo_t *undo) {
  constexpr int xside = side ^ 1;
  const int f = MoveFrom(*move_ptr), t = MoveTo(*move_ptr);
  const int fp = board->cboard[f];
  const int tp = board->cboard[t];
  const bool was_in_check = board->in_check, was_giving_check = board->xin_check;
  int move = SanitizeMove<side>(board, *move_ptr, fp, t);

  undo->mvboard = board->Mvboard[t];
  // The key of the position before the move goes on the repetition stack.
  PlyStateSave(board, undo);

  // The moving piece; for castling this is the king.
  board->b[side][fp] = (board->b[side][fp] & ~Bit(f)) | Bit(t);
  board->HashKey ^= hashcode[side][fp][f] ^ hashcode[side][fp][t];
  if (fp == king) board->king[side] = static_cast<short>(t);
  if (board->ep >= 0) board->HashKey ^= ephash[board->ep];
  board->PSTO += Pst[fp][side][t][0] - Pst[fp][side][f][0];
  board->PSTE += Pst[fp][side][t][1] - Pst[fp][side][f][1];

  if (board->flag & 0xf) LoseCastlingRights<side>(board, move, f, t, fp, tp);

  if (move & CASTLING) {
    MakeCastling<side>(board, f, t);
  } else {
    board->cboard[f] = empty;
    board->cboard[t] = fp;
    board->Mvboard[t] = board->Mvboard[f] + 1;
    board->Mvboard[f] = 0;
    board->friends[side] = (board->friends[side] & ~Bit(f)) | Bit(t);
    if (fp == pawn) board->PawnHashKey ^= hashcode[side][pawn][f] ^ hashcode[side][pawn][t];
    if (tp != empty) move = MakeCapture<side>(board, move, t, tp);
    if (const int p = MovePromotion(move)) MakePromotion<side>(board, t, p);
    if (move & ENPASSANT) move = MakeEnPassant<side>(board, move);
    board->ep = -1;
    if ((move & CAPTURE_MASK) || fp == pawn) MakeIrreversible<side>(board, f, t, fp);
  }

  board->side = xside;
  board->HashKey ^= Sidehash;
  board->blocker = board->friends[white] | board->friends[black];
  board->phase = Material[board->material_index].phase;
  UpdateCheckFlags<side>(board, move, f, t, fp, was_in_check, was_giving_check);

  undo->move = move;
  *move_ptr = move;
}

template <int side>
void UnMakeS(board_t *board, const undo_t *undo) {
  constexpr int xside = side ^ 1;
  constexpr int push = side == white ? 8 : -8;
  const int move = undo->move;
  const int f = MoveFrom(move), t = MoveTo(move);
  const int fp = board->cboard[t];

  board->b[side][fp] = (board->b[side][fp] & ~Bit(t)) | Bit(f);
  if (fp == king) board->king[side] = static_cast<short>(f);
  board->PSTO += Pst[fp][side][f][0] - Pst[fp][side][t][0];
  board->PSTE += Pst[fp][side][f][1] - Pst[fp][side][t][1];

  if (move & CASTLING) {
    const bool kingside = (t & 4) != 0;
    const int rf = CastlingRookSquare(board, side, kingside);
    const int rt = kingside ? KINGSIDE_ROOK_TO[side] : QUEENSIDE_ROOK_TO[side];
    board->b[side][rook] = (board->b[side][rook] & ~Bit(rt)) | Bit(rf);
    board->cboard[rt] = empty;
    board->Mvboard[rt] = 0;
    board->cboard[t] = empty;
    board->Mvboard[t] = 0;
    board->cboard[rf] = rook;
    board->Mvboard[rf] = 0;
    board->cboard[f] = king;
    board->Mvboard[f] = 0;
    UpdateFriends(board, side);
    board->castled[side] = 0;
    board->PSTO += Pst[rook][side][rf][0] - Pst[rook][side][rt][0];
    board->PSTE += Pst[rook][side][rf][1] - Pst[rook][side][rt][1];
  } else {
    board->cboard[t] = empty;
    board->cboard[f] = fp;
    board->Mvboard[f] = board->Mvboard[t] - 1;
    board->Mvboard[t] = undo->mvboard;
    board->friends[side] = (board->friends[side] & ~Bit(t)) | Bit(f);

    const int c = MoveCaptured(move);
    if (c && !(move & ENPASSANT)) {
      board->b[xside][c] |= Bit(t);
      board->friends[xside] |= Bit(t);
      board->cboard[t] = c;
      Sums(board, xside, c, t, +1);
      IndexAdd(board, xside, c);
    }

    if (const int p = MovePromotion(move)) {
      board->b[side][p] &= ~Bit(f);
      IndexRemove(board, side, p);
      board->b[side][pawn] |= Bit(f);
      IndexAdd(board, side, pawn);
      board->cboard[f] = pawn;
      // The moving piece was put back on f as the promoted kind; it was a pawn there.
      board->PSTO += Pst[pawn][side][f][0] - Pst[p][side][f][0];
      board->PSTE += Pst[pawn][side][f][1] - Pst[p][side][f][1];
      MaterialSums(board, side, p, -1);
      MaterialSums(board, side, pawn, +1);
    }

    if (move & ENPASSANT) {
      const int sq = undo->epsq - push;
      board->cboard[sq] = pawn;
      board->b[xside][pawn] |= Bit(sq);
      board->friends[xside] |= Bit(sq);
      Sums(board, xside, pawn, sq, +1);
      IndexAdd(board, xside, pawn);
    }
  }

  board->blocker = board->friends[white] | board->friends[black];
  board->side = static_cast<short>(side);
  PlyStateRestore(board, undo);
}

}  // namespace

void MoveMakeS(board_t *board, int *move, undo_t *undo) {
  if (board->side == white)
    MakeS<white>(board, move, undo);
  else
    MakeS<black>(board, move, undo);
#ifdef QEL_DEBUG
  CheckBoard(board, "MoveMakeS", *move);
#endif
}

void MoveUnMakeS(board_t *board, const undo_t *undo) {
  if (board->side == white)
    UnMakeS<black>(board, undo);
  else
    UnMakeS<white>(board, undo);
#ifdef QEL_DEBUG
  CheckBoard(board, "MoveUnMakeS", undo->move);
#endif
}

void MoveMake(board_t *board, int move) {
  undo_t undo;
  MoveMakeS(board, &move, &undo);
}
