#include "board/notation.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/genmove.h"
#include "board/magic.h"
#include "board/move.h"
#include "board/pst.h"
#include "base/log.h"

namespace {

// Prints long text in pieces that the output functions take whole.
void OutputLong(const char *text) {
  constexpr size_t PIECE = 2048;
  size_t len = strlen(text);
  char piece[PIECE + 1];
  while (len > 0) {
    const size_t n = len < PIECE ? len : PIECE;
    memcpy(piece, text, n);
    piece[n] = '\0';
    Output("%s", piece);
    text += n;
    len -= n;
  }
}


inline bool IsFile(int c) { return c >= 'a' && c <= 'h'; }
inline bool IsRank(int c) { return c >= '1' && c <= '8'; }
inline int SquareOf(int file_letter, int rank_digit) {
  return (rank_digit - '1') * 8 + (file_letter - 'a');
}

// Whether the text at s names a square: a file letter followed by a rank digit.
inline bool IsSquareText(const char *s) { return IsFile(s[0]) && IsRank(s[1]); }

// The square of a castling rook of side: king side (wing 0) or queen side.
inline int CastlingRook(const board_t *board, int side, int kingside) {
  if (side == white) return kingside ? board->wkrc : board->wqrc;
  return kingside ? board->bkrc : board->bqrc;
}

// The legal castling move of the side to move on one wing, or 0.
int FindCastling(const movelist_t *legal, const board_t *board, int kingside) {
  const int k = board->king[board->side];
  const int dest = (board->side == white ? 0 : 56) + (kingside ? G1 : C1);
  for (int i = 0; i < legal->gencnt; i++) {
    const int m = legal->moves[i].move;
    if ((m & CASTLING) && MoveFrom(m) == k && MoveTo(m) == dest) return m;
  }
  return 0;
}

// The legal non-promoting move from `from` to `to`, or 0. In Fischer Random
// Chess a king step and castling can share both squares (king b8, rook a8:
// Kc8 and O-O-O both go b8-c8); the step is meant then, castling only when it
// is the sole move between the squares.
int FindPlain(const movelist_t *legal, int from, int to) {
  int castling = 0;
  for (int i = 0; i < legal->gencnt; i++) {
    const int m = legal->moves[i].move;
    if (MoveFrom(m) != from || MoveTo(m) != to || MovePromotion(m)) continue;
    if (!(m & CASTLING)) return m;
    if (!castling) castling = m;
  }
  return castling;
}

// IsInMoveList, but a move that is not castling wins over a castling move
// with the same squares (see FindPlain).
const leaf *FindCoordinate(movelist_t *legal, int from, int to, int promotion) {
  const leaf *p = IsInMoveList(legal, from, to, promotion);
  if (!p || !(p->move & CASTLING)) return p;
  for (const leaf *q = p + 1; q < legal->moves + legal->gencnt; q++)
    if (MoveFrom(q->move) == from && MoveTo(q->move) == to && !(q->move & CASTLING) &&
        notation[MovePromotion(q->move)] == toupper(static_cast<unsigned char>(promotion)))
      return q;
  return p;
}

void ReportAmbiguous(const char *text, const char *normal) {
  Output("Ambiguous move: %s %s\n", Printable(text).c_str(), Printable(normal).c_str());
}

// Reads a piece move: s[0] is the piece letter (kind `kind`).
int PieceMoveFromString(const board_t *board, const movelist_t *legal, const char *text,
                        const char *s, int kind) {
  const int side = board->side;
  const int xside = side ^ 1;

  // Piece takes piece: QxN, normalised QN; an optional third letter must be the last.
  if (piece_id(s[1])) {
    if (s[2] && (!piece_id(s[2]) || s[3])) return 0;
    const int victim = piece_id(s[1]);
    int found = 0, matches = 0;
    for (BitBoard own = board->b[side][kind]; own; own &= bitboards.NotBitPosArray[leadz(own)]) {
      const int from = leadz(own);
      for (BitBoard their = board->b[xside][victim]; their;
           their &= bitboards.NotBitPosArray[leadz(their)]) {
        const int to = leadz(their);
        const int m = FindPlain(legal, from, to);
        Output("%s", m ? "Y  " : "N  ");
        if (m) {
          found = m;
          matches++;
        }
      }
    }
    if (matches > 1) {
      ReportAmbiguous(text, s);
      return 0;
    }
    return found;
  }

  // Candidates: the own pieces of that kind, narrowed by a rank, a file or a
  // whole square when the text gives one before the destination.
  BitBoard candidates = board->b[side][kind];
  int to;
  if (IsRank(s[1])) {  // N1d2
    if (!IsSquareText(s + 2)) return 0;
    candidates &= bitboards.RankBit[s[1] - '1'];
    to = SquareOf(s[2], s[3]);
  } else if (IsFile(s[1]) && IsRank(s[2]) && IsSquareText(s + 3)) {  // Nb1d2
    candidates &= Bit(SquareOf(s[1], s[2]));
    to = SquareOf(s[3], s[4]);
  } else if (IsFile(s[1]) && IsFile(s[2])) {  // Nbd2
    if (!IsRank(s[3])) return 0;
    candidates &= bitboards.FileBit[s[1] - 'a'];
    to = SquareOf(s[2], s[3]);
  } else if (IsSquareText(s + 1)) {  // Nd2
    to = SquareOf(s[1], s[2]);
  } else {
    return 0;
  }

  int found = 0, matches = 0;
  for (; candidates; candidates &= bitboards.NotBitPosArray[leadz(candidates)]) {
    const int m = FindPlain(legal, leadz(candidates), to);
    if (m) {
      found = m;
      matches++;
    }
  }
  if (matches > 1) {
    ReportAmbiguous(text, s);
    return 0;
  }
  return found;
}

// Reads a pawn capture given by files (ed5, ed8q, ed).
int PawnCaptureFromString(const board_t *board, movelist_t *legal, const char *text, const char *s,
                          size_t len) {
  const int side = board->side;
  const int forward = side == white ? 8 : -8;
  int from, to, promotion;
  if (IsRank(s[2])) {  // ed5: the pawn stands one rank behind the destination
    to = SquareOf(s[1], s[2]);
    from = to - forward;
    if (from < 0 || from > 63) return 0;
    from = (from & ~7) | (s[0] - 'a');
    promotion = len == 4 ? s[3] : ' ';
  } else {  // ed: the only pawn on the first file that can take towards the second
    const int df = s[1] - s[0];
    if (df != 1 && df != -1) return 0;
    BitBoard targets = board->friends[side ^ 1];
    if (board->ep >= 0) targets |= Bit(board->ep);
    int matches = 0;
    from = to = -1;
    for (BitBoard pawns = board->b[side][pawn] & bitboards.FileBit[s[0] - 'a']; pawns;
         pawns &= bitboards.NotBitPosArray[leadz(pawns)]) {
      const int sq = leadz(pawns);
      const int dest = sq + forward + df;
      if (dest < 0 || dest > 63) continue;
      if (targets & Bit(dest)) {
        from = sq;
        to = dest;
        matches++;
      }
    }
    if (matches == 0) return 0;
    if (matches > 1) {
      ReportAmbiguous(text, s);
      return 0;
    }
    promotion = len == 3 ? s[2] : ' ';
  }
  const leaf *p = IsInMoveList(legal, from, to, promotion);
  return p ? p->move : 0;
}

// Reads a move that starts with a square: a coordinate move (e2e4, e7e8q,
// king takes own rook for castling) or a pawn push (e4, e8q).
int SquareMoveFromString(const board_t *board, movelist_t *legal, const char *s, size_t len) {
  const int side = board->side;
  const int first = SquareOf(s[0], s[1]);
  if (IsSquareText(s + 2)) {
    const int to = SquareOf(s[2], s[3]);
    // Castling written as king takes own rook, as Fischer Random GUIs send it.
    if (first == board->king[side] && board->cboard[to] == rook &&
        (board->friends[side] & Bit(to))) {
      if (to == CastlingRook(board, side, 1)) return FindCastling(legal, board, 1);
      if (to == CastlingRook(board, side, 0)) return FindCastling(legal, board, 0);
      return 0;
    }
    const leaf *p = FindCoordinate(legal, first, to, len == 5 ? s[4] : ' ');
    return p ? p->move : 0;
  }

  // A push: one square behind, or two for the double step.
  const int back = side == white ? -8 : 8;
  const BitBoard own_pawns = board->b[side][pawn];
  const int one = first + back;
  if (one >= 0 && one <= 63 && (own_pawns & Bit(one))) {
    const leaf *p = IsInMoveList(legal, one, first, s[2] ? s[2] : ' ');
    return p ? p->move : 0;
  }
  const int two = first + 2 * back;
  if (two >= 0 && two <= 63 && (own_pawns & Bit(two))) {
    const leaf *p = IsInMoveList(legal, two, first, ' ');
    return p ? p->move : 0;
  }
  return 0;
}

// Normalised input never needs more than a few characters; longer text is no move.
constexpr size_t NORMAL_SIZE = 16;

// SAN's disambiguation: nothing when no other piece of the kind reaches the
// square, else the file if no rival shares it, else the rank if no rival
// shares it, else the whole square.
void Disambiguate(const movelist_t *pseudo, int move, int kind, const board_t *board, char *out,
                  size_t *len) {
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  bool rival = false, same_file = false, same_rank = false;
  for (int i = 0; i < pseudo->gencnt; i++) {
    const int m = pseudo->moves[i].move;
    const int f = MoveFrom(m);
    if (MoveTo(m) != to || f == from || board->cboard[f] != kind || (m & CASTLING)) continue;
    rival = true;
    if ((f & 7) == (from & 7)) same_file = true;
    if ((f >> 3) == (from >> 3)) same_rank = true;
  }
  if (!rival) return;
  if (!same_file) {
    out[(*len)++] = algbrfile[from & 7];
  } else if (!same_rank) {
    out[(*len)++] = algbrrank[from >> 3];
  } else {
    out[(*len)++] = algbrfile[from & 7];
    out[(*len)++] = algbrrank[from >> 3];
  }
}

}  // namespace

void MoveToSAN(const board_t *board, int move, char *out) {
  if (move & NULLMOVE) {
    strcpy(out, "null");
    return;
  }
  if (move == 0) {
    strcpy(out, "nomove");
    return;
  }
  if (move & CASTLING) {
    const int to = MoveTo(move);
    strcpy(out, (to == G1 || to == G8) ? "O-O" : "O-O-O");
    return;
  }
  // A word that is no move here cannot be made; show its squares instead.
  if (MoveValidate(board, move) != MV_OK) {
    MoveToLAN(board, move, out);
    return;
  }

  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int kind = board->cboard[from];
  size_t len = 0;

  if (kind == pawn) {
    if (board->cboard[to] || to == board->ep) {
      out[len++] = algbrfile[from & 7];
      out[len++] = 'x';
    }
    out[len++] = algbr[to][0];
    out[len++] = algbr[to][1];
    if (MovePromotion(move)) {
      out[len++] = '=';
      out[len++] = notation[MovePromotion(move)];
    }
  } else {
    movelist_t pseudo;
    GenPseudoMoves(board, &pseudo);
    out[len++] = notation[kind];
    Disambiguate(&pseudo, move, kind, board, out, &len);
    if (board->cboard[to]) out[len++] = 'x';
    out[len++] = algbr[to][0];
    out[len++] = algbr[to][1];
  }

  // Check or mate: a mate is a check without any legal reply.
  board_t after = *board;
  MoveMake(&after, move);
  if (after.in_check) {
    movelist_t replies;
    GenMoves(&after, &replies);
    out[len++] = replies.gencnt ? '+' : '#';
  }
  out[len] = '\0';
}

void MoveToLAN(const board_t *board, int move, char *out) {
  if (move == NULLMOVE) {
    strcpy(out, "null");
    return;
  }
  if (move == 0) {
    strcpy(out, "nomove");
    return;
  }
  const int from = MoveFrom(move);
  int to = MoveTo(move);
  if (board && (move & CASTLING) && (board->flag & FISCHERANDOM)) {
    // Fischer Random castling is written as the king taking its own rook.
    const int rook_sq = CastlingRook(board, board->side, (to & 4) != 0);
    if (rook_sq >= 0 && rook_sq <= 63) to = rook_sq;
  }
  size_t len = 0;
  out[len++] = algbr[from][0];
  out[len++] = algbr[from][1];
  out[len++] = algbr[to][0];
  out[len++] = algbr[to][1];
  const int promotion = MovePromotion(move);
  if (promotion >= knight && promotion <= queen) out[len++] = lnotation[promotion];
  out[len] = '\0';
}

const char *AlgbrMove(const board_t *board, int move) {
  static char text[SAN_SIZE];
  MoveToLAN(board, move, text);
  return text;
}

int MoveFromString(const board_t *board, int *move, const char *text) {
  *move = 0;
  if (!text) return 0;

  // Normalise: drop capture, check and promotion signs and white space, then a final '#'.
  char s[NORMAL_SIZE];
  size_t len = 0;
  for (const char *p = text; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '+' || c == 'x' || c == '=' || isspace(c)) continue;
    if (len + 1 >= sizeof s) return 0;
    s[len++] = static_cast<char>(c);
  }
  if (len && s[len - 1] == '#') len--;
  s[len] = '\0';
  if (len < 2) return 0;

  movelist_t legal;
  GenMoves(board, &legal);

  int found = 0;
  if (!strcmp(s, "O-O") || !strcmp(s, "o-o") || !strcmp(s, "0-0")) {
    found = FindCastling(&legal, board, 1);
  } else if (!strcmp(s, "O-O-O") || !strcmp(s, "o-o-o") || !strcmp(s, "0-0-0")) {
    found = FindCastling(&legal, board, 0);
  } else if (!IsFile(s[0])) {
    const int kind = piece_id(s[0]);
    if (kind) found = PieceMoveFromString(board, &legal, text, s, kind);
  } else if (!IsRank(s[1])) {
    if (IsFile(s[1])) found = PawnCaptureFromString(board, &legal, text, s, len);
  } else {
    found = SquareMoveFromString(board, &legal, s, len);
  }
  *move = found;
  return found;
}

int MoveLookAlike(const char *text) {
  if (!text || !text[0]) return 0;
  const char a = text[0], b = text[1];
  if (IsFile(a) && IsRank(b)) return 1;
  if (strchr("BRKNQ", a) && (b == 'x' || IsFile(b) || IsRank(b))) return 1;
  if (IsFile(a) && b == 'x') return 1;
  if ((a == 'O' || a == '0' || a == 'o') && b == '-') return 1;
  return 0;
}

int piece_id(int letter) {
  switch (letter) {
    case 'B': return bishop;
    case 'K': case 'k': return king;
    case 'N': case 'n': return knight;
    case 'P': case 'p': return pawn;
    case 'Q': case 'q': return queen;
    case 'R': case 'r': return rook;
    default: return empty;
  }
}

leaf *IsInMoveList(movelist_t *movelist, int from, int to, int promotion) {
  const int letter = toupper(static_cast<unsigned char>(promotion));
  for (int i = 0; i < movelist->gencnt; i++) {
    leaf *p = &movelist->moves[i];
    if (MoveFrom(p->move) == from && MoveTo(p->move) == to &&
        notation[MovePromotion(p->move)] == letter)
      return p;
  }
  return nullptr;
}

int MoveValidate(const board_t *board, int move) {
  // Only the move word's fields may be set, and a promotion is to knight ... queen.
  constexpr int FIELDS = 0x3f | 0xfc0 | PROMOTION_MASK | CAPTURE_MASK | CASTLING | ENPASSANT;
  if ((move & ~FIELDS) || move == 0) return MV_BAD_WORD;
  const int promotion = MovePromotion(move);
  if (promotion == pawn || promotion > queen) return MV_BAD_WORD;

  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int side = board->side;
  const int xside = side ^ 1;
  const int kind = board->cboard[from];

  if (!kind) return MV_FROM_EMPTY;
  if (!(board->friends[side] & Bit(from))) return MV_NOT_OURS;
  if ((board->friends[side] & Bit(to)) && !(move & CASTLING)) return MV_OWN_DESTINATION;
  if (kind != pawn && (promotion || (move & ENPASSANT))) return MV_NOT_PAWN_FLAGS;
  if ((move & ENPASSANT) && to != board->ep) return MV_EP_SQUARE;
  if (kind != king && (move & CASTLING)) return MV_NOT_KING_CASTLE;

  // Captured-piece bits, when present, must name what the move takes here
  // (a stale word would make unmaking restore a piece that was never there).
  const int captured = MoveCaptured(move);
  if (captured) {
    const int expected = (move & ENPASSANT) ? pawn : ((move & CASTLING) ? 0 : board->cboard[to]);
    if (captured != expected) return MV_BAD_WORD;
  }

  const BitBoard empty_squares = ~board->blocker;
  if (kind == pawn) {
    const int forward = side == white ? 8 : -8;
    const bool capture =
        (bitboards.MoveArray[ptype[side]][from] & Bit(to)) &&
        (((board->friends[xside] & Bit(to)) && !(move & ENPASSANT)) ||
         ((move & ENPASSANT) && board->ep >= 0 && to == board->ep));
    const bool push = to == from + forward && (empty_squares & Bit(to)) && !(move & ENPASSANT);
    const bool double_push = to == from + 2 * forward && (from >> 3) == rank2[side] &&
                             (empty_squares & Bit(from + forward)) &&
                             (empty_squares & Bit(to)) && !(move & ENPASSANT);
    if (!capture && !push && !double_push) return side == white ? MV_WHITE_PAWN : MV_BLACK_PAWN;
    const bool last_rank = (to >> 3) == rank8[side];
    if (promotion && !last_rank)
      return side == white ? MV_WHITE_PROMO_EARLY : MV_BLACK_PROMO_EARLY;
    if (!promotion && last_rank)
      return side == white ? MV_WHITE_PROMO_MISSING : MV_BLACK_PROMO_MISSING;
    return MV_OK;
  }

  if (kind == king) {
    const int code = side == white ? MV_WHITE_KING : MV_BLACK_KING;
    if (!(move & CASTLING)) return (bitboards.MoveArray[king][from] & Bit(to)) ? MV_OK : code;
    const int base = side == white ? 0 : 56;
    int right;
    if (to == base + G1)
      right = side == white ? WKINGCASTLE : BKINGCASTLE;
    else if (to == base + C1)
      right = side == white ? WQUEENCASTLE : BQUEENCASTLE;
    else
      return code;
    if (!(board->flag & right) || board->in_check) return code;
    const int r = CastlingRook(board, side, to == base + G1);
    if (r < 0 || r > 63 || (r >> 3) != (base >> 3) || (from >> 3) != (base >> 3) ||
        board->cboard[r] != rook || !(board->friends[side] & Bit(r)))
      return code;
    if (board->blocker & bitboards.CastlingMask[side][from & 7][r & 7]) return code;
    if (AttackToRegion(board, bitboards.FromToRay[from][to], xside)) return code;
    return MV_OK;
  }

  if (!(bitboards.MoveArray[kind][from] & Bit(to))) return MV_PATTERN;
  if (slider[kind] && (bitboards.FromToRay[from][to] & bitboards.NotBitPosArray[to] & board->blocker))
    return MV_BLOCKED;
  return MV_OK;
}

int MoveIsPseudoLegal(const board_t *board, int move) { return MoveValidate(board, move) == MV_OK; }

unsigned MoveClassifierN(const board_t *board, int legal_moves, const leaf *move) {
  const int m = move->move;
  const int from = MoveFrom(m);
  const int to = MoveTo(m);
  const int side = board->side;
  const int p = board->cboard[from];
  const int c = board->cboard[to];
  unsigned cls = 0;

  if (board->in_check && p == king && legal_moves == 1 && c == 0)
    cls = MC_ONEREPLY;
  else if (c && !(m & CASTLING))
    cls = MC_CAPTURE;

  if (p == pawn) {
    if ((to & 7) != (from & 7)) cls |= MC_CAPTURE;
    if ((to >> 3) == rank8[side]) cls |= MC_PROMOTION;
  }
  // Taking the last piece leaves a pawn ending.
  if (!(cls & MC_PROMOTION) && c && c != pawn && !(m & CASTLING) &&
      board->pmaterial[0] + board->pmaterial[1] == PieceValues.Value[c])
    cls |= MC_PAWNENDING;
  if (p == pawn) {
    if ((to >> 3) == rank7[side]) cls |= MC_PAWN7;
    if ((to >> 3) == rank6[side]) cls |= MC_PAWN6;
    if (!(cls & MC_PROMOTION) &&
        !(board->b[side ^ 1][pawn] & bitboards.PassedPawnMask[side][to]))
      cls |= MC_PASSER;
  }
  return cls;
}

unsigned MoveClassifierAlt(const board_t *board, const leaf *move) {
  board_t copy = *board;
  movelist_t legal;
  GenMoves(&copy, &legal);

  int m = move->move;
  const int from = MoveFrom(m);
  const int to = MoveTo(m);
  const int side = copy.side;
  const int p = copy.cboard[from];
  const bool was_in_check = copy.in_check;
  const int pieces_before = copy.pmaterial[0] + copy.pmaterial[1];
  if (MoveValidate(&copy, m) != MV_OK) return 0;
  undo_t undo;
  MoveMakeS(&copy, &m, &undo);

  unsigned cls = 0;
  const int captured = MoveCaptured(m);
  if (was_in_check && p == king && legal.gencnt == 1 && !captured) cls |= MC_ONEREPLY;
  if (captured) cls |= MC_CAPTURE;
  if (p == pawn && (to >> 3) == rank8[side]) cls |= MC_PROMOTION;
  if (!(cls & MC_PROMOTION) && pieces_before && copy.pmaterial[0] + copy.pmaterial[1] == 0)
    cls |= MC_PAWNENDING;
  if (p == pawn) {
    if ((to >> 3) == rank7[side]) cls |= MC_PAWN7;
    if ((to >> 3) == rank6[side]) cls |= MC_PAWN6;
    if (!(cls & MC_PROMOTION) &&
        !(copy.b[side ^ 1][pawn] & bitboards.PassedPawnMask[side][to]))
      cls |= MC_PASSER;
  }
  return cls;
}

int MoveConnected(int firstmove, int secondmove) {
  const int f1 = MoveFrom(firstmove), t1 = MoveTo(firstmove);
  const int f2 = MoveFrom(secondmove), t2 = MoveTo(secondmove);
  if (t1 == f2) return 1;
  if (bitboards.FromToRay[f2][t2] & Bit(f1)) return 1;
  return 0;
}

int MoveAvoidThreat(const board_t *board, int threat, int defence) {
  const int tf = MoveFrom(threat), tt = MoveTo(threat);
  const int df = MoveFrom(defence), dt = MoveTo(defence);
  if (bitboards.FromToRay[tt][tf] & Bit(dt)) return 1;
  if (dt == tt && board->cboard[tf] == pawn) return 1;
  if (df == tt) return 1;
  return 0;
}

int MoveForwardCheck(const board_t *board, int move) {
  const int from = MoveFrom(move);
  return AttackSq(board, board->cboard[from], MoveTo(move), board->king[board->side ^ 1],
                  board->side);
}

int MoveGain(const board_t *board, int move) {
  const int promotion = MovePromotion(move);
  if (promotion) return PieceValues.Value[promotion] - PieceValues.ValueP;
  if (move & ENPASSANT) return PieceValues.ValueP;
  return PieceValues.Value[board->cboard[MoveTo(move)]];
}

int MoveTextToken(const char **text, char *word, size_t size) {
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '=' || c == '\r' || c == '\n'; };
  const char *p = *text;
  while (*p && separator(*p)) p++;
  if (!*p) {
    *text = p;
    return 0;
  }
  size_t len = 0;
  for (; *p && !separator(*p); p++)
    if (len + 1 < size) word[len++] = *p;
  word[len] = '\0';
  *text = p;
  return 1;
}

void MoveListFromString(const board_t *board, movelist_t *movelist, const char *text) {
  MoveListInit(movelist);
  if (!text) return;
  char word[64];
  while (MoveTextToken(&text, word, sizeof word)) {
    if (word[0] >= '0' && word[0] <= '9') {
      // A number is the score of the move before it.
      long long value = 0;
      for (const char *p = word; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) value = INT_MAX;
      }
      if (movelist->gencnt > 0) movelist->moves[movelist->gencnt - 1].score = static_cast<int>(value);
      continue;
    }
    int move = 0;
    if (MoveFromString(board, &move, word) && move) {
      const leaf entry = {move, MOVELIST_NO_SCORE};
      MoveListAdd(board, movelist, &entry);
    }
  }
}

void MoveListToString(const board_t *board, const movelist_t *movelist, char *out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  size_t len = 0;
  for (int i = 0; i < movelist->gencnt; i++) {
    char text[SAN_SIZE + 1];
    if (board)
      MoveToSAN(board, movelist->moves[i].move, text);
    else
      MoveToLAN(nullptr, movelist->moves[i].move, text);
    char entry[40];
    if (movelist->moves[i].score == MOVELIST_NO_SCORE)
      snprintf(entry, sizeof entry, "%s%s", i ? "  " : "", text);
    else
      snprintf(entry, sizeof entry, "%s%s=%d", i ? "  " : "", text, movelist->moves[i].score);
    const size_t n = strlen(entry);
    if (len + n + 1 > size) break;  // never cut an entry in half
    memcpy(out + len, entry, n + 1);
    len += n;
  }
}

void MoveListShow(const board_t *board, const movelist_t *movelist) {
  char text[MOVELIST_TEXT_SIZE];
  MoveListToString(board, movelist, text, sizeof text);
  OutputLong(text);
  Output("\n");
}
