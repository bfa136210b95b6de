#include "board/board.h"

#include "board/stale_key_moves.h"

namespace brindlefox {

namespace {

// The castling flags that depend on a piece standing on each square: the king's home holds
// both of its side's, a rook's corner its own.
struct RightsAt {
    std::uint8_t entry[128] = {};
};

constexpr RightsAt buildRightsAt() {
    RightsAt t;
    for (Color c : {White, Black})
        for (CastlingSide side : {QueenSide, KingSide}) {
            const auto flag = static_cast<std::uint8_t>(1 << castlingFlag(c, side));
            t.entry[kingHome(c)] |= flag;
            t.entry[rookHome(c, side)] |= flag;
        }
    return t;
}

constexpr RightsAt rightsAt = buildRightsAt();

static_assert(rightsAt.entry[kingHome(Black)] == 0xC
              && rightsAt.entry[rookHome(White, KingSide)] == 0x2);

}  // namespace

template <bool Full, bool Leaf>
void Board::play(Move m) {
    nodeCount += 1;
    // The new Node's fields are worked out in locals and each stored once; the previous
    // Node is never written. (Building it in a local record and copying that as a block
    // stalls on reading back the narrow stores.)
    // The stack top read once: the piece stores below may alias it, and it would be read
    // again after each.
    const std::int32_t level = top;
    const Node&        p    = nodes[level];
    const auto&        z    = zobrist;
    const int          s    = p.sideToMove;
    const int          o    = s ^ 1;
    const int          kind = m.kind();
    // Move counting reads no keys: its makes leave the key as it was.
    std::uint64_t      key  = p.hashKey;
    auto               flip = [&key](std::uint64_t k) {
        if (Full)
            key ^= k;
    };
    // The previous en-passant square leaves the key only when there is one: the key is the
    // position's, not the path's.
    flip(z.sideKey);
    if (p.enPassant != NoSquare)
        flip(z.enPassantKeys[p.enPassant]);
    FlagSet<4>         rights  = p.castlingRights;
    FlagSet<2>         castled = p.hasCastled;
    std::uint8_t       clock   = static_cast<std::uint8_t>(p.halfmoveClock + 1);
    Square             ep      = NoSquare;
    Piece              cap     = kind == Null ? p.captured : Piece{};  // a pass keeps it

    if (kind != Null) {
        const Square    from    = m.from();
        const Square    to      = m.to();
        const Piece     piece   = squares[from];
        const PieceType t       = piece.type();
        const bool      capture = m.isCapture();

        if (capture || t == Pawn)
            clock = 0;

        // The mover's rights: a king move loses both (king's side first), a rook leaving
        // its castling square loses that side's.
        if (rights.any() && (t == King || t == Rook)) {
            for (CastlingSide side : {KingSide, QueenSide}) {
                const int f = castlingFlag(Color(s), side);
                if (rights.test(f) && (t == King || from == castlingRook[s][side])) {
                    rights.reset(f);
                    flip(z.castlingKeys[f]);
                }
            }
        }

        if (capture) {
            Square capSquare = to;
            if (kind == EnPassant)
                capSquare = p.enPassant - pawnPush(Color(s));
            cap = squares[capSquare];
            if (cap.type() == Rook && rights.any()) {
                const int king  = castlingFlag(Color(o), KingSide);
                const int queen = castlingFlag(Color(o), QueenSide);
                if (capSquare == castlingRook[o][KingSide] && rights.test(king)) {
                    rights.reset(king);
                    flip(z.castlingKeys[king]);
                } else if (capSquare == castlingRook[o][QueenSide] && rights.test(queen)) {
                    rights.reset(queen);
                    flip(z.castlingKeys[queen]);
                }
            }
            removePiece<Full>(cap);
            flip(z.pieceKeys[cap.color()][cap.type()][capSquare]);
        }

        if (m.isCastling()) {
            const CastlingSide side     = kind == CastleKingSide ? KingSide : QueenSide;
            const Square       rookFrom = castlingRook[s][side];
            const Square       rookTo   = rookTarget(Color(s), side);
            flip(z.pieceKeys[s][Rook][rookFrom] ^ z.pieceKeys[s][Rook][rookTo]);
            castled.set(s);
            if (chess960) {
                castle960<Full>(Color(s), from, to, rookFrom, rookTo);
            } else {
                movePiece<Full>(rookFrom, rookTo);
                movePiece<Full>(from, to);
            }
            flip(z.pieceKeys[s][King][from] ^ z.pieceKeys[s][King][to]);
        } else if (m.isPromotion()) {
            const PieceType pt = m.promotedType();
            const Color     c  = piece.color();
            addPiece<Full>(c, pt, to);
            flip(z.pieceKeys[c][pt][to]);
            removePiece<Full>(piece);
            flip(z.pieceKeys[c][Pawn][from]);
        } else {
            movePiece<Full>(from, to);
            flip(z.pieceKeys[s][t][from] ^ z.pieceKeys[s][t][to]);
        }

        if (kind == DoublePush) {
            ep = from + (to - from) / 2;
            flip(z.enPassantKeys[ep]);
        }
    }

    Node& n      = nodes[level + 1];
    n.sideToMove = o;
    n.captured   = cap;
    if (!Leaf) {
        n.halfmoveClock  = clock;
        n.ply            = static_cast<std::int16_t>(p.ply + 1);
        n.enPassant      = ep;
        n.castlingRights = rights;
        n.hasCastled     = castled;
        n.lastMove       = m;
        n.hashKey        = key;
    }
    top = level + 1;
}

std::uint64_t Board::likelyKeyAfter(Move m) const {
    const Node&   n   = nodes[top];
    std::uint64_t key = n.hashKey ^ zobrist.sideKey;
    if (n.enPassant != NoSquare)
        key ^= zobrist.enPassantKeys[n.enPassant];
    if (m.isNull())
        return key;
    const Square from  = m.from();
    const Square to    = m.to();
    const Piece  piece = squares[from];
    const Piece  cap   = squares[to];
    key ^= zobrist.pieceKeys[piece.color()][piece.type()][from]
         ^ zobrist.pieceKeys[piece.color()][piece.type()][to];
    if (!cap.isEmpty())
        key ^= zobrist.pieceKeys[cap.color()][cap.type()][to];
    if (m.kind() == EnPassant) {
        const Square behind = to - pawnPush(piece.color());
        key ^= zobrist.pieceKeys[piece.color() ^ 1][Pawn][behind];
    }
    if (m.kind() == DoublePush)
        key ^= zobrist.enPassantKeys[(from + to) / 2];
    // Rights lost by a move touching a king's home or a rook's corner.
    for (unsigned lost = n.castlingRights.raw() & (rightsAt.entry[from] | rightsAt.entry[to]);
         lost != 0; lost &= lost - 1)
        key ^= zobrist.castlingKeys[__builtin_ctz(lost)];
    return key;
}

template <bool Full>
void Board::takeBack(Move m) {
    const std::int32_t level = top;  // read once, as in play
    const Node&        n    = nodes[level];
    const int          kind = m.kind();
    if (kind == Null) {
        top = level - 1;
        return;
    }
    const Square from = m.from();
    const Square to   = m.to();

    // Castling neither captures nor promotes.
    if (m.isCastling()) {
        top                     = level - 1;
        const Color        c    = Color(nodes[level - 1].sideToMove);
        const CastlingSide side = kind == CastleKingSide ? KingSide : QueenSide;
        if (chess960) {
            castle960<Full>(c, to, from, rookTarget(c, side), castlingRook[c][side]);
        } else {
            movePiece<Full>(to, from);
            movePiece<Full>(rookTarget(c, side), castlingRook[c][side]);
        }
        return;
    }

    if (m.isPromotion()) {
        Piece promoted = squares[to];
        addPiece<Full>(promoted.color(), Pawn, from);
        removePiece<Full>(promoted);
    } else {
        movePiece<Full>(to, from);
    }

    if (m.isCapture()) {
        const Piece cap = n.captured;
        addPiece<Full>(cap.color(), cap.type(),
                 kind != EnPassant ? to : to + pawnPush(Color(n.sideToMove)));
    }
    top = level - 1;
}

template <bool Scored>
void Board::castle960(Color c, Square kingFrom, Square kingTo, Square rookFrom, Square rookTo) {
    // Either may land where the other stood, so both are lifted before either is set down;
    // each keeps its list slot.
    const Piece king  = squares[kingFrom];
    const Piece rook  = squares[rookFrom];
    squares[kingFrom] = Piece{};
    squares[rookFrom] = Piece{};
    squares[kingTo]   = king;
    squares[rookTo]   = rook;
    (&pieceList[0][0][0])[listSlotOf.entry[king.raw()]] = kingTo;
    (&pieceList[0][0][0])[listSlotOf.entry[rook.raw()]] = rookTo;
    if (!Scored)
        return;
    // Two distinct squares before and two after: the bits of each pair do not overlap.
    occupied[c] ^= squareBit(kingFrom) ^ squareBit(rookFrom) ^ squareBit(kingTo) ^ squareBit(rookTo);
    pieceScore[c] += pieceScores.entry[c][King][kingTo] - pieceScores.entry[c][King][kingFrom]
                   + pieceScores.entry[c][Rook][rookTo] - pieceScores.entry[c][Rook][rookFrom];
}

void Board::makeMove(Move m) { play<true, false>(m); }
void Board::unmakeMove(Move m) { takeBack<true>(m); }
void StaleKeyMoves::make(Board& board, Move m) { board.play<false, false>(m); }
void StaleKeyMoves::unmake(Board& board, Move m) { board.takeBack<false>(m); }

bool StaleKeyMoves::isLegalLeaf(Board& b, Move m, bool moverWasInCheck, std::uint64_t lines) {
    const int kind = m.kind();
    const Color mover = Color(b.nodes[b.top].sideToMove);
    // Castling, en passant and promotions are rare at the leaves: the general way.
    if (kind != Quiet && kind != DoublePush && kind != Capture) {
        b.play<false, true>(m);
        const bool legal = !b.leftInCheck(mover, m, moverWasInCheck, lines);
        b.takeBack<false>(m);
        return legal;
    }
    const Square from  = m.from();
    const Square to    = m.to();
    const Piece  cap   = kind == Capture ? b.squares[to] : Piece{};
    const std::int32_t level = b.top;
    b.nodeCount += 1;
    if (kind == Capture)
        b.removePiece<false>(cap);
    b.movePiece<false>(from, to);
    Node& n      = b.nodes[level + 1];
    n.sideToMove = mover ^ 1;
    n.captured   = cap;
    b.top        = level + 1;
    const bool legal = !b.leftInCheck(mover, m, moverWasInCheck, lines);
    b.top = level;
    b.movePiece<false>(to, from);
    if (kind == Capture)
        b.addPiece<false>(cap.color(), cap.type(), to);
    return legal;
}

}  // namespace brindlefox
