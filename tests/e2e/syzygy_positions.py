"""Random legal positions of the shipped Syzygy tables (3 and 4 pieces), for the tests that
compare the engine's probes with Debian's fathom prober and play endings out. Deterministic
for a seed; en passant positions are made on purpose, since a random placement almost never
has one."""
import random

TABLES = [
    "KBBvK", "KBNvK", "KBPvK", "KBvK", "KBvKB", "KBvKN", "KBvKP", "KNNvK", "KNPvK", "KNvK", "KNvKN",
    "KNvKP", "KPPvK", "KPvK", "KPvKP", "KQBvK", "KQNvK", "KQPvK", "KQQvK", "KQRvK", "KQvK", "KQvKB",
    "KQvKN", "KQvKP", "KQvKQ", "KQvKR", "KRBvK", "KRNvK", "KRPvK", "KRRvK", "KRvK", "KRvKB",
    "KRvKN", "KRvKP", "KRvKR",
]

KING = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]
KNIGHT = [(-2, -1), (-2, 1), (-1, -2), (-1, 2), (1, -2), (1, 2), (2, -1), (2, 1)]
ROOK = [(-1, 0), (1, 0), (0, -1), (0, 1)]
BISHOP = [(-1, -1), (-1, 1), (1, -1), (1, 1)]


def attacked(board, sq, by_white):
    """Whether square sq (0 = a1) is attacked by the pieces of one colour; board maps
    squares to FEN letters."""
    f, r = sq % 8, sq // 8

    def at(ff, rr):
        return board.get(rr * 8 + ff) if 0 <= ff < 8 and 0 <= rr < 8 else None

    def mine(p, letter):
        return p is not None and p == (letter.upper() if by_white else letter)

    for df, dr in KING:
        if mine(at(f + df, r + dr), "k"):
            return True
    for df, dr in KNIGHT:
        if mine(at(f + df, r + dr), "n"):
            return True
    pawn_rank = r - 1 if by_white else r + 1
    for df in (-1, 1):
        if mine(at(f + df, pawn_rank), "p"):
            return True
    for dirs, kinds in ((ROOK, "rq"), (BISHOP, "bq")):
        for df, dr in dirs:
            ff, rr = f + df, r + dr
            while 0 <= ff < 8 and 0 <= rr < 8:
                p = at(ff, rr)
                if p is not None:
                    if any(mine(p, k) for k in kinds):
                        return True
                    break
                ff, rr = ff + df, rr + dr
    return False


def fen_of(board, white_to_move, ep="-"):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get(r * 8 + f)
            if p is None:
                empty += 1
            else:
                row += (str(empty) if empty else "") + p
                empty = 0
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w " if white_to_move else " b ") + "- " + ep + " 0 1"


def legal(board, white_to_move):
    kings = {p: s for s, p in board.items() if p in "Kk"}
    if len(kings) != 2:
        return False
    # The side that just moved is not in check.
    return not attacked(board, kings["k" if white_to_move else "K"], white_to_move)


def random_position(rng, table, white_to_move):
    strong, weak = table.split("v")
    letters = [c for c in strong] + [c.lower() for c in weak]
    while True:
        board = {}
        for p in letters:
            choices = [s for s in range(64) if s not in board and (p not in "Pp" or 8 <= s < 56)]
            board[rng.choice(choices)] = p
        if legal(board, white_to_move):
            return board


def mirrored(board):
    return {(7 - s // 8) * 8 + s % 8: (p.lower() if p.isupper() else p.upper()) for s, p in board.items()}


def positions(count, seed=26):
    """count random FENs over all tables, both sides to move, both colourings."""
    rng = random.Random(seed)
    out = []
    for i in range(count):
        table = TABLES[i % len(TABLES)]
        white_to_move = rng.random() < 0.5
        board = random_position(rng, table, white_to_move)
        # Half the positions with the colours swapped, so that the weaker side is white too.
        if rng.random() < 0.5:
            board = mirrored(board)
            white_to_move = not white_to_move
            if not legal(board, white_to_move):
                continue
        out.append(fen_of(board, white_to_move))
    return out


def en_passant_positions(count, seed=27):
    """Positions just after a double pawn step beside an enemy pawn, with the en passant
    square set: KPvKP, and KPPvK-like ones with a pawn more."""
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        white_moved = rng.random() < 0.5  # white just played a double step
        f = rng.randrange(8)
        side = rng.choice([d for d in (-1, 1) if 0 <= f + d < 8])
        board = {}
        if white_moved:
            board[3 * 8 + f] = "P"            # on the fourth rank
            board[3 * 8 + f + side] = "p"     # beside it, ready to take
            ep_sq, passed = 2 * 8 + f, [1 * 8 + f, 2 * 8 + f]
        else:
            board[4 * 8 + f] = "p"
            board[4 * 8 + f + side] = "P"
            ep_sq, passed = 5 * 8 + f, [6 * 8 + f, 5 * 8 + f]
        free = [s for s in range(64) if s not in board and s not in passed]
        for k in "Kk":
            board[rng.choice([s for s in free if s not in board])] = k
        if not legal(board, not white_moved):
            continue
        ep = "abcdefgh"[ep_sq % 8] + str(ep_sq // 8 + 1)
        out.append(fen_of(board, not white_moved, ep))
    return out
