/*
 * Turns FEN and EPD text into a board and back, and checks boards for consistency and for
 * playability. BoardFromFen and BoardFenError share FenParse, which runs one step per field over a
 * moving text pointer and stops at the first error number. The step order matters: castling needs
 * the king squares and en passant needs the side and the occupancy, so the fields derived from the
 * pieces are filled right after the placement, while hash key, phase and piece-square sums come
 * last. BoardValidate recomputes derived fields on a copy and compares them with the stored ones,
 * whereas BoardCheckPlayable asks whether the position itself is acceptable for play. BoardToFen
 * and the BoardShow functions read the board without changing it.
 */
#include "board/position.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/material.h"
#include "board/pst.h"
#include "base/log.h"

namespace {

// The half-move clock never needs more than the fifty-move horizon.
constexpr int MAX_HALF_MOVE_CLOCK = 100;
// Full-move numbers are capped so that GameCnt and Game50 stay far inside an int.
constexpr int MAX_FULL_MOVE = 1000000;

// The number of a FEN error, as BoardFenError reports it.
constexpr int FenError(int code) { return code; }
// A null text is no FEN at all: refused without a number.
constexpr int FEN_NULL = -1;

// Gives the kind alone; FenPlacement takes the colour from the letter's case. The result empty
// tells it that the character is no piece letter.
int PieceKindOf(char c) {
  switch (c) {
    case 'P': case 'p': return pawn;
    case 'N': case 'n': return knight;
    case 'B': case 'b': return bishop;
    case 'R': case 'r': return rook;
    case 'Q': case 'q': return queen;
    case 'K': case 'k': return king;
    default: return empty;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Ends the full-move number in FenCounters, so a line break or further text after it is accepted.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Squares count from a1 = 0 along the ranks, and both results are zero-based: e6 is 44, file 4 and
// rank 5.
int FileOf(int sq) { return sq & 7; }
int RankOf(int sq) { return sq >> 3; }

// Whether an en passant target square is consistent with the position: on the
// sixth rank seen from the side to move, the square and the one the pawn came
// from empty, the enemy pawn just in front of it, and a pawn of the side to
// move ready to capture.
bool EnPassantUsable(const board_t *board, int ep) {
  // Needs side, piece sets and blocker already filled. For white to move and ep = e6 (44), from is
  // e7 (52) and pawn_sq is e5 (36).
  const int side = board->side, xside = side ^ 1;
  if (RankOf(ep) != rank6[side]) return false;
  const int from = side == white ? ep + 8 : ep - 8;
  const int pawn_sq = side == white ? ep - 8 : ep + 8;
  if (board->blocker & (bitboards.BitPosArray[ep] | bitboards.BitPosArray[from])) return false;
  if (!(board->b[xside][pawn] & bitboards.BitPosArray[pawn_sq])) return false;
  // Pawn captures are looked up backwards: the squares an enemy pawn standing on ep would attack
  // are those from which an own pawn attacks ep. For e6 these are d5 and f5.
  return (bitboards.MoveArray[ptype[xside]][ep] & board->b[side][pawn]) != 0;
}

// Lowest square of a colour's kings, 0 when it has none (such a board fails BoardValidate).
short KingSquare(const board_t *board, int colour) {
  // The 0 for a missing king is also the number of a1, so a caller that must tell the two apart
  // has to test the king bitboard, as InCheck does.
  const BitBoard k = board->b[colour][king];
  return static_cast<short>(k ? leadz(k) : 0);
}

int InCheck(const board_t *board, int colour) {
  // Without this test a missing king would be treated as one standing on a1, and an attack on that
  // square would be reported as check.
  if (!board->b[colour][king]) return 0;
  return AttackToSq(board, board->king[colour], colour ^ 1) ? 1 : 0;
}

// Appends formatted text to a bounded buffer; the text is cut when it does not fit.
void Append(char *out, size_t size, size_t *len, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
void Append(char *out, size_t size, size_t *len, const char *fmt, ...) {
  // No room is left beyond the terminator, so the text already written stays as it is.
  if (*len + 1 >= size) return;
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(out + *len, size - *len, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the whole text would have had, not what was stored. With size 8,
  // *len 5 and four characters to add, 4 is not below the remaining 3, so *len becomes 7, the
  // terminator's place. A negative result leaves *len alone.
  if (n > 0) *len += static_cast<size_t>(n) < size - *len ? static_cast<size_t>(n) : size - *len - 1;
}

// The steps of FenParse, one per field. Each reads its field from *text on,
// moves *text past it and returns 0, or the number of the error it found.

// Piece placement, from rank 8 down, with the material sums it implies.
int FenPlacement(board_t *board, const char **text) {
  // The cursor is r, the first square of the rank (56 for rank 8), plus the file c. In "r1b" the
  // rook goes to 56, the digit moves c from 1 to 2 and the bishop goes to 58. A slash may come
  // before eight files are filled; the rest of that rank then stays empty.
  const char *p = *text;
  if (*p != ' ') {
    int r = 56, c = 0;
    while (*p != ' ') {
      const char ch = *p;
      if (ch == '\0') return FenError(1);
      const int kind = PieceKindOf(ch);
      if (kind != empty) {
        const int colour = (ch >= 'a' && ch <= 'z') ? black : white;
        const int sq = r + c;
        board->b[colour][kind] |= bitboards.BitPosArray[sq];
        // Kings are left out of the material sums and of O and E; the other kinds count positive
        // for white and negative for black in O and E.
        if (kind != king) {
          board->material[colour] = static_cast<short>(board->material[colour] + PieceValues.Value[kind]);
          const int sign = colour == white ? 1 : -1;
          board->O = static_cast<short>(board->O + sign * PieceValues.ValueO[kind]);
          board->E = static_cast<short>(board->E + sign * PieceValues.ValueE[kind]);
        }
      } else if (ch == '/') {
        r -= 8;
        // The general step below adds 1 for a slash too, which brings c to 0 for the new rank.
        c = -1;
      }
      c += IsDigit(ch) ? ch - '0' : 1;
      const char next = p[1];
      // r falls to -8 when a slash follows rank 1. The next character must then be the closing
      // space, so no piece is ever placed with a negative square.
      if (r == -8) {
        // A slash after rank 1 is accepted only at the end of the placement.
        if (next != ' ') return FenError(1);
        r = 0;
      } else if (r < 0) {
        return FenError(1);
      }
      if (c > 8) return FenError(1);
      // A full rank must be followed by a slash or the end of the field. This keeps c at 7 or less
      // whenever a piece is placed, so r + c cannot run into the next rank.
      if (c == 8 && next != '/' && next != ' ') return FenError(2);
      p++;
    }
  }
  *text = p;
  return 0;
}

// The fields derived from the pieces alone.
void FenDerivedFields(board_t *board) {
  for (int c = white; c <= black; c++) {
    // What remains after taking the pawns out of material is the value of the pieces from knight
    // to queen.
    board->pmaterial[c] = static_cast<short>(board->material[c] - nbits(board->b[c][pawn]) * PieceValues.ValueP);
    board->king[c] = KingSquare(board, c);
  }
  // The occupancy must be ready before FenEnPassant and InCheck run, since EnPassantUsable reads
  // blocker.
  BoardUpdateFriends(board);
  BoardUpdateCBoard(board);
  BoardUpdateMvboard(board);
  BoardUpdateMaterialIndex(board);
}

// Side to move, after the space that ends the placement.
int FenSideToMove(board_t *board, const char **text) {
  // FenPlacement stops on a space when it succeeds, so skipping one character is within the text.
  const char *p = *text + 1;
  if (*p != 'w' && *p != 'b') return FenError(3);
  board->side = *p == 'w' ? white : black;
  p++;
  if (*p != ' ') return FenError(4);
  *text = p + 1;
  return 0;
}

// Castling rights: KQkq, or the files of the castling rooks (Fischer Random).
int FenCastling(board_t *board, const char **text, int frc) {
  const char *p = *text;
  if (frc) board->flag |= FISCHERANDOM;
  // -1 means that no rook square is known. The letters K, Q, k and q set just the right and leave
  // it at -1; file letters store the square themselves.
  board->wqrc = board->wkrc = board->bqrc = board->bkrc = -1;
  // The end of the text needs no test of its own: the terminator matches no letter and falls into
  // error 5. A field that is empty gives no rights.
  while (*p != ' ') {
    const char ch = *p;
    if (ch == 'K') {
      board->flag |= WKINGCASTLE;
    } else if (ch == 'Q') {
      board->flag |= WQUEENCASTLE;
    } else if (ch == 'k') {
      board->flag |= BKINGCASTLE;
    } else if (ch == 'q') {
      board->flag |= BQUEENCASTLE;
    } else if (ch >= 'A' && ch <= 'H') {
      const int f = ch - 'A';
      // The wing follows from the king's file, so FenDerivedFields must have run. With the king on
      // e1 (file 4), 'A' is file 0 and names the queen-side rook on 0, while 'H' is file 7 and
      // names the king-side rook on 7. File letters are accepted whether or not frc is set.
      if (f <= FileOf(board->king[white])) {
        board->flag |= WQUEENCASTLE;
        board->wqrc = static_cast<int8_t>(f);
      } else {
        board->flag |= WKINGCASTLE;
        board->wkrc = static_cast<int8_t>(f);
      }
    } else if (ch >= 'a' && ch <= 'h') {
      const int f = ch - 'a';
      if (f <= FileOf(board->king[black])) {
        board->flag |= BQUEENCASTLE;
        // Black's back rank starts at 56, so 'a' gives 56 and 'h' gives 63.
        board->bqrc = static_cast<int8_t>(56 + f);
      } else {
        board->flag |= BKINGCASTLE;
        board->bkrc = static_cast<int8_t>(56 + f);
      }
    } else if (ch == '-') {
      // A dash must be the last character of the field, though letters may stand before it.
      if (p[1] != ' ') return FenError(6);
      p++;
      break;
    } else {
      return FenError(5);
    }
    p++;
  }
  // Runs after the whole field is read, when the rights, the FISCHERANDOM flag and the squares
  // named by file are final.
  BoardUpdateCastlingRooks(board);
  *text = p + 1;
  return 0;
}

// En passant square.
int FenEnPassant(board_t *board, const char **text) {
  const char *p = *text;
  board->ep = -1;
  if (*p == '-') {
    p++;
  } else {
    // An empty field fails on the first comparison, so p[1] is not read past the terminator.
    if (*p < 'a' || *p > 'h' || (p[1] != '3' && p[1] != '6')) return FenError(7);
    // For "e3" this is 4 + 8 * 2 = 20. A well-formed square that fails EnPassantUsable is no
    // error; ep just stays -1.
    const int ep = (*p - 'a') + 8 * (p[1] - '1');
    // Keep the square only when a capture there is really possible: the key
    // then equals the Polyglot key, and a capture never removes a phantom pawn.
    if (EnPassantUsable(board, ep)) board->ep = static_cast<short>(ep);
    p += 2;
  }
  *text = p;
  return 0;
}

// The half-move clock and the full-move number: absent in EPD lines, which
// carry operations instead.
int FenCounters(const char **text, int *clock, int *fullmove) {
  const char *p = *text;
  *clock = 0;
  *fullmove = 1;
  // Anything but a space and a digit here leaves the defaults, clock 0 and move 1, and is not an
  // error.
  if (p[0] == ' ' && IsDigit(p[1])) {
    p++;
    while (*p != ' ') {
      // The clock must be followed by a space, so a text that ends right after its digits is
      // refused; one that ends after that space keeps move number 1.
      if (*p == '\0') return FenError(10);
      if (!IsDigit(*p)) return FenError(9);
      *clock = *clock * 10 + (*p - '0');
      // Capping after each digit also bounds the next multiplication, so a digit string of any
      // length cannot overflow.
      if (*clock > MAX_HALF_MOVE_CLOCK) *clock = MAX_HALF_MOVE_CLOCK;
      p++;
    }
    p++;
    if (*p != '\0') {
      *fullmove = 0;
      for (; *p != '\0' && !IsWhite(*p); p++) {
        if (!IsDigit(*p)) return FenError(11);
        *fullmove = *fullmove * 10 + (*p - '0');
        if (*fullmove > MAX_FULL_MOVE) *fullmove = MAX_FULL_MOVE;
      }
      // Move numbers start at 1; a zero here would make GameCnt negative in FenParse.
      if (*fullmove == 0) *fullmove = 1;
    }
  }
  *text = p;
  return 0;
}

// BoardFromFen's work: 0 on success, else the number of the first error.
int FenParse(board_t *board, const char *fen, int frc) {
  // The board is cleared before the text is looked at, so after an error it holds a partly filled
  // position and not the one it had before.
  BoardInit(board);
  if (fen == nullptr) return FEN_NULL;
  const char *p = fen;
  if (const int error = FenPlacement(board, &p)) return error;
  FenDerivedFields(board);
  if (const int error = FenSideToMove(board, &p)) return error;
  if (const int error = FenCastling(board, &p, frc)) return error;
  if (const int error = FenEnPassant(board, &p)) return error;

  // Both flags need king squares, occupancy and side, which are final by now.
  board->in_check = InCheck(board, board->side);
  board->xin_check = InCheck(board, board->side ^ 1);

  int clock = 0, fullmove = 1;
  if (const int error = FenCounters(&p, &clock, &fullmove)) return error;
  // GameCnt counts plies from the start and Game50 is the ply at which the half-move clock was
  // last zero. Move 12 with black to move and clock 3 gives 2 * 11 + 1 = 23 and 20. Game50 goes
  // below 0 when the clock is larger than GameCnt.
  board->GameCnt = 2 * (fullmove - 1) + board->side;
  board->Game50 = board->GameCnt - clock;
  // The positions before this one are not known from the text, so their key slots are zeroed. The
  // cap on the clock limits this to 100 slots.
  for (int i = 0; i < clock; i++) board->stack[i] = 0;

  // Comes after side, castling rights and ep are settled, since a later change to them would leave
  // a stale key.
  BoardUpdateHashKey(board);
  board->phase = Material[board->material_index].phase;
  BoardUpdatePST(board);
  return 0;
}

}  // namespace

// Success means that the text could be read, not that the position can be played: missing kings,
// for example, pass here and are found by BoardValidate or BoardCheckPlayable. A null text fails
// without a log line.
int BoardFromFen(board_t *board, const char *fen, int frc) {
  const int code = FenParse(board, fen, frc);
  if (code == 0) return FEN_SUCCESS;
  if (code > 0) Log("BoardFromFen(): Error %d\n", code);
  return FEN_ERROR;
}

int BoardFenError(const char *fen, int frc) {
  // Parses into a scratch board, so no caller's position is touched and nothing is logged. A null
  // text is reported as 1, an error in the piece placement.
  board_t board;
  const int code = FenParse(&board, fen, frc);
  return code < 0 ? 1 : code;
}

// Takes the numbers FenParse can return; others, among them 8, which no step uses, give "unknown
// field".
const char *BoardFenFieldText(int error) {
  switch (error) {
    case 0: return "none";
    case 1:
    case 2: return "piece placement";
    case 3:
    case 4: return "side to move";
    case 5:
    case 6: return "castling rights";
    case 7: return "en passant square";
    case 9:
    case 10: return "half-move clock";
    case 11: return "full-move number";
    default: return "unknown field";
  }
}

void BoardToFen(const board_t *board, char *fen, size_t size) {
  if (fen == nullptr || size == 0) return;
  size_t len = 0;
  // Keeps the result a terminated string even with size 1, where Append writes nothing. A buffer
  // that is too small yields a cut FEN without any report.
  fen[0] = '\0';
  for (int r = 7; r >= 0; r--) {
    int run = 0;
    for (int f = 0; f < 8; f++) {
      const int sq = 8 * r + f;
      const int kind = board->cboard[sq];
      if (kind < pawn || kind > king) {
        run++;
        continue;
      }
      // Pending empty squares are written before the piece that ends them, and again after the
      // loop for a run that reaches the h-file.
      if (run) Append(fen, size, &len, "%1d", run);
      run = 0;
      // cboard holds the kind without the colour, so the colour comes from friends.
      const bool is_black = (board->friends[black] & bitboards.BitPosArray[sq]) != 0;
      Append(fen, size, &len, "%c", is_black ? lnotation[kind] : notation[kind]);
    }
    if (run) Append(fen, size, &len, "%1d", run);
    if (r > 0) Append(fen, size, &len, "/");
  }
  Append(fen, size, &len, board->side == white ? " w " : " b ");

  if (!(board->flag & (WKINGCASTLE | WQUEENCASTLE | BKINGCASTLE | BQUEENCASTLE))) {
    Append(fen, size, &len, "-");
  } else {
    for (int right = 0; right < 4; right++) {
      const castle_right_t &r = CASTLE_RIGHTS[right];
      if (!(board->flag & r.bit)) continue;
      char letter = r.letter;
      // In Fischer Random Chess the letter K/Q/k/q means the outermost rook of
      // its wing; name any other castling rook by its file so a re-parse finds it.
      const int rc = CastleRookSquare(board, right);
      // With the white king on e1, rooks on f1 and h1 and the right belonging to f1, the letter
      // becomes F, because K would denote h1. The range test on rc keeps an unknown rook square
      // from being turned into a file letter.
      if ((board->flag & FISCHERANDOM) && rc >= 0 && rc < 64 &&
          OuterMostRook(board->b[r.colour][rook], r.colour, r.wing, board->king[r.colour]) != rc)
        letter = static_cast<char>((r.colour == white ? 'A' : 'a') + FileOf(rc));
      Append(fen, size, &len, "%c", letter);
    }
  }

  if (board->ep >= 0 && board->ep < 64)
    Append(fen, size, &len, " %s", algbr[board->ep]);
  else
    Append(fen, size, &len, " -");
  // Reverses the sums in FenParse: GameCnt 23 and Game50 20 give clock 3 and move 25 / 2 = 12;
  // GameCnt 22, white to move in the same move, also gives 12.
  Append(fen, size, &len, " %d %d", board->GameCnt - board->Game50, (board->GameCnt + 2) / 2);
}

// Returns 0 or the number of the first failed test. The order matters: king counts come first so
// that leadz works on non-empty sets, and squares are range-checked before they index a table.
int BoardValidate(const board_t *board) {
  board_t copy;
  BoardCopy(&copy, board);
  if (nbits(board->b[white][king]) != 1) return 1;
  if (nbits(board->b[black][king]) != 1) return 2;
  if (board->side != white && board->side != black) return 3;
  const int side = board->side, xside = side ^ 1;
  if (board->ep != -1) {
    // The pawn that just made the double push stands one rank beyond ep as seen from the side to
    // move.
    const int behind = side == white ? board->ep - 8 : board->ep + 8;
    if (board->ep < 0 || board->ep > 63 || behind < 0 || behind > 63) return 4;
    if (!(board->b[xside][pawn] & bitboards.BitPosArray[behind])) return 4;
  }
  if (board->king[white] != leadz(board->b[white][king])) return 5;
  if (board->king[black] != leadz(board->b[black][king])) return 9;
  if (board->flag & WKINGCASTLE) {
    // The bounds keep -1 and other stray values away from BitPosArray in the next line. A right is
    // valid only with an own rook on the recorded square, on the proper side of the king.
    if (board->wkrc < board->king[white] || board->wkrc > 63) return 40;
    if (!(board->b[white][rook] & bitboards.BitPosArray[board->wkrc])) return 6;
  }
  if (board->flag & WQUEENCASTLE) {
    if (board->wqrc < 0 || board->wqrc > board->king[white]) return 42;
    if (!(board->b[white][rook] & bitboards.BitPosArray[board->wqrc])) return 8;
  }
  if (board->flag & BKINGCASTLE) {
    if (board->bkrc < board->king[black] || board->bkrc > 63) return 44;
    if (!(board->b[black][rook] & bitboards.BitPosArray[board->bkrc])) return 10;
  }
  if (board->flag & BQUEENCASTLE) {
    if (board->bqrc < 56 || board->bqrc > board->king[black]) return 46;
    if (!(board->b[black][rook] & bitboards.BitPosArray[board->bqrc])) return 12;
  }
  if (nbits(board->b[white][pawn]) > 8) return 14;
  if (nbits(board->b[black][pawn]) > 8) return 15;
  if (board->GameCnt < board->Game50) return 16;

  BoardUpdateCBoard(&copy);
  if (std::memcmp(copy.cboard, board->cboard, sizeof(copy.cboard)) != 0) return 18;
  // Mvboard is tested for negative entries only and not compared with a recomputed one.
  for (int sq = 0; sq < 64; sq++)
    if (board->Mvboard[sq] < 0) return 19;
  BoardUpdateHashKey(&copy);
  if (copy.HashKey != board->HashKey) return 20;
  if (copy.PawnHashKey != board->PawnHashKey) return 21;
  BoardUpdateFriends(&copy);
  if (copy.friends[white] != board->friends[white]) return 26;
  if (copy.friends[black] != board->friends[black]) return 27;
  if (copy.blocker != board->blocker) return 28;
  // An index outside the table cannot even be looked up.
  if (board->material_index < 0 || board->material_index >= MATERIAL_TABLE_SIZE) return 32;
  if (board->phase != Material[board->material_index].phase) return 29;
  // King squares and occupancy have been confirmed above, so InCheck can rely on the board's own
  // fields here.
  if (board->in_check != InCheck(board, side)) return 30;
  if (board->xin_check != InCheck(board, xside)) return 31;
  BoardUpdateMaterialIndex(&copy);
  if (copy.material_index != board->material_index) return 32;
  BoardUpdateMaterial(&copy);
  if (copy.material[white] != board->material[white]) return 33;
  if (copy.material[black] != board->material[black]) return 34;
  if (copy.pmaterial[white] != board->pmaterial[white]) return 35;
  if (copy.pmaterial[black] != board->pmaterial[black]) return 36;
  if (copy.O != board->O) return 37;
  if (copy.E != board->E) return 39;
  BoardUpdatePST(&copy);
  if (copy.PSTO != board->PSTO) return 40;
  if (copy.PSTE != board->PSTE) return 41;
  return 0;
}

// Unlike BoardValidate this looks at the piece sets and the side alone, and the first reason found
// is returned. The king counts come first because leadz below needs a king to find.
int BoardCheckPlayable(const board_t *board) {
  if (nbits(board->b[white][king]) != 1) return PLAYABLE_WHITE_KINGS;
  if (nbits(board->b[black][king]) != 1) return PLAYABLE_BLACK_KINGS;
  const int xside = board->side ^ 1;
  // If this king is attacked, the side to move could capture it, so the position cannot have
  // arisen from a legal move.
  if (AttackToSq(board, leadz(board->b[xside][king]), board->side)) return PLAYABLE_KING_IN_CHECK;
  const BitBoard pawns = board->b[white][pawn] | board->b[black][pawn];
  if (pawns & (bitboards.RankBit[0] | bitboards.RankBit[7])) return PLAYABLE_PAWN_RANK;
  for (int c = white; c <= black; c++) {
    // Every piece beyond the initial set must be a promoted pawn.
    const int initial[6] = {0, 8, 2, 2, 2, 1};
    int promoted = 0;
    for (int kind = knight; kind <= queen; kind++) {
      const int extra = nbits(board->b[c][kind]) - initial[kind];
      // Missing pieces do not offset surplus ones. Three queens and three knights make 2 + 1 = 3
      // promoted pawns, so five pawns beside them are accepted and six are refused.
      if (extra > 0) promoted += extra;
    }
    if (nbits(board->b[c][pawn]) + promoted > 8) return c == white ? PLAYABLE_WHITE_PIECES : PLAYABLE_BLACK_PIECES;
  }
  return PLAYABLE_OK;
}

const char *BoardPlayableText(int reason) {
  switch (reason) {
    case PLAYABLE_OK: return "playable position";
    case PLAYABLE_WHITE_KINGS: return "white must have exactly one king";
    case PLAYABLE_BLACK_KINGS: return "black must have exactly one king";
    case PLAYABLE_KING_IN_CHECK: return "the side not to move is in check";
    case PLAYABLE_PAWN_RANK: return "pawn on the first or last rank";
    case PLAYABLE_WHITE_PIECES: return "too many white pawns and promoted pieces";
    case PLAYABLE_BLACK_PIECES: return "too many black pawns and promoted pieces";
    default: return "unknown reason";
  }
}

void BoardShow(const board_t *board) {
  int slots = board->GameCnt - board->Game50;
  // Limits the loop to the size of the array, as the clock implied by GameCnt and Game50 may be
  // larger.
  if (slots > KEYSTACK_SIZE) slots = KEYSTACK_SIZE;
  for (int i = 0; i < slots; i++) OutputConsole("stack[%d]=%016" PRIx64 "\n", i, board->stack[i]);
  char fen[FEN_SIZE];
  BoardToFen(board, fen, sizeof(fen));
  OutputConsole("HashKey=%016" PRIx64 "\n", board->HashKey);
  OutputConsole("Repeat=%d\n", BoardRepeat(board));
  OutputConsole("FEN=%s\n", fen);
  OutputConsole("%s", board->side == white ? "white  " : "black  ");
  // Prints the plain letter of each right, even where BoardToFen would name the rook's file.
  for (const castle_right_t &r : CASTLE_RIGHTS)
    if (board->flag & r.bit) OutputConsole("%c", r.letter);
  if (board->ep >= 0 && board->ep < 64) OutputConsole("  %s", algbr[board->ep]);
  static constexpr const char *FRAME = "    +---+---+---+---+---+---+---+---+\n";
  for (int r = 7; r >= 0; r--) {
    OutputConsole("\n");
    OutputConsole("%s", FRAME);
    OutputConsole("  %d |", r + 1);
    for (int f = 0; f < 8; f++) {
      const int sq = 8 * r + f;
      const int kind = board->cboard[sq];
      if (kind >= pawn && kind <= king) {
        const bool is_black = (board->friends[black] & bitboards.BitPosArray[sq]) != 0;
        // A star on both sides of the letter marks a black piece, since both colours use
        // upper-case letters.
        if (is_black)
          OutputConsole("*%c*|", notation[kind]);
        else
          OutputConsole(" %c |", notation[kind]);
      } else {
        // a1 is dark.
        OutputConsole("%s", (f + r) % 2 == 0 ? " . |" : "   |");
      }
    }
  }
  OutputConsole("\n");
  OutputConsole("%s", FRAME);
  OutputConsole("      a   b   c   d   e   f   g   h\n");
}

void BoardShowEx(const board_t *board) {
  BoardShow(board);
  for (int r = 7; r >= 0; r--) {
    // Printed from rank 8 down, so the numbers lie in the same arrangement as the diagram above
    // them.
    for (int f = 0; f < 8; f++) OutputConsole("%2d ", board->Mvboard[8 * r + f]);
    OutputConsole("\n");
  }
  OutputConsole("\n");
}
