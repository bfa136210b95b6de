#include "board/board.h"

#include <cstring>

namespace brindlefox {

namespace {
constexpr Square kingSideRookHome(int c) { return c * 112 + 7; }
constexpr Square queenSideRookHome(int c) { return c * 112; }
}  // namespace

void Board::makeMove(Move m) {
    nodeCount += 1;
    // The new Node is built in a local copy and stored once: the previous one stays intact.
    const Node& p = nodes[top];
    Node        n = p;

    const ZobristKeys& z    = zobrist;
    const int          s    = p.sideToMove;
    const int          o    = s ^ 1;
    const int          kind = m.kind();
    n.hashKey ^= z.enPassantKeys[p.enPassant];
    n.ply += 1;
    n.sideToMove = o;
    n.hashKey ^= z.sideKey;
    n.lastMove = m;

    if (kind == Null) {
        n.halfmoveClock += 1;
        n.enPassant = NoSquare;
        pushNode(n);
        return;
    }

    const Square    from  = m.from();
    const Square    to    = m.to();
    const Piece     piece = squares[from];
    const PieceType t     = piece.type();
    const bool      capture = m.isCapture();

    if (capture || t == Pawn)
        n.halfmoveClock = 0;
    else
        n.halfmoveClock += 1;

    // The mover's rights: a king move loses both (king's side first), a rook leaving its
    // corner loses that side's.
    if (n.castlingRights.any() && (t == King || t == Rook)) {
        for (int f : {2 * s + 1, 2 * s}) {
            Square home = (f & 1) ? kingSideRookHome(s) : queenSideRookHome(s);
            if (n.castlingRights.test(f) && (t == King || from == home)) {
                n.castlingRights.reset(f);
                n.hashKey ^= z.castlingKeys[f];
            }
        }
    }

    Piece cap{};
    if (capture) {
        Square capSquare = to;
        if (kind == EnPassant)
            capSquare = s == White ? p.enPassant - 16 : p.enPassant + 16;
        cap = squares[capSquare];
        if (cap.type() == Rook && n.castlingRights.any()) {
            if (capSquare == kingSideRookHome(o) && n.castlingRights.test(2 * o + 1)) {
                n.castlingRights.reset(2 * o + 1);
                n.hashKey ^= z.castlingKeys[2 * o + 1];
            } else if (capSquare == queenSideRookHome(o) && n.castlingRights.test(2 * o)) {
                n.castlingRights.reset(2 * o);
                n.hashKey ^= z.castlingKeys[2 * o];
            }
        }
        removePiece(cap);
        n.hashKey ^= z.pieceKeys[cap.color()][cap.type()][capSquare];
    }

    if (m.isCastling()) {
        Square rookFrom = kind == CastleKingSide ? s * 112 + 7 : s * 112;
        Square rookTo   = kind == CastleKingSide ? s * 112 + 5 : s * 112 + 3;
        Piece  rook     = squares[rookFrom];
        squares[rookTo] = rook;
        squares[rookFrom] = Piece{};
        pieceList[rook.color()][rook.type()][rook.index()] = rookTo;
        n.hashKey ^= z.pieceKeys[s][Rook][rookFrom] ^ z.pieceKeys[s][Rook][rookTo];
        n.hasCastled.set(s);
    }

    squares[from] = Piece{};

    if (m.isPromotion()) {
        const PieceType pt = m.promotedType();
        const Color     c  = piece.color();
        addPiece(c, pt, to);
        n.hashKey ^= z.pieceKeys[c][pt][to];
        removePiece(piece);
        n.hashKey ^= z.pieceKeys[c][Pawn][from];
    } else {
        squares[to] = piece;
        pieceList[piece.color()][t][piece.index()] = to;
        n.hashKey ^= z.pieceKeys[s][t][from] ^ z.pieceKeys[s][t][to];
    }

    n.captured = cap;

    if (kind == DoublePush) {
        n.enPassant = from + (to - from) / 2;
        n.hashKey ^= z.enPassantKeys[n.enPassant];
    } else {
        n.enPassant = NoSquare;
    }
    pushNode(n);
}

void Board::unmakeMove(Move m) {
    const Node&  n    = nodes[top];
    const int    kind = m.kind();
    if (kind == Null) {
        --top;
        return;
    }
    const Square from = m.from();
    const Square to   = m.to();

    if (m.isPromotion()) {
        Piece promoted = squares[to];
        addPiece(promoted.color(), Pawn, from);
        removePiece(promoted);
    } else {
        Piece piece   = squares[to];
        squares[from] = piece;
        pieceList[piece.color()][piece.type()][piece.index()] = from;
    }

    if (m.isCapture()) {
        Piece  cap       = n.captured;
        Square capSquare = to;
        if (kind == EnPassant) {
            capSquare   = n.sideToMove == White ? to + 16 : to - 16;
            squares[to] = Piece{};
        }
        addPiece(cap.color(), cap.type(), capSquare);
    } else {
        squares[to] = Piece{};
    }
    --top;

    if (m.isCastling()) {
        const int s        = nodes[top].sideToMove;
        Square    rookFrom = kind == CastleKingSide ? s * 112 + 5 : s * 112 + 3;
        Square    rookTo   = kind == CastleKingSide ? s * 112 + 7 : s * 112;
        Piece     rook     = squares[rookFrom];
        squares[rookTo]    = rook;
        squares[rookFrom]  = Piece{};
        pieceList[rook.color()][rook.type()][rook.index()] = rookTo;
    }
}

}  // namespace brindlefox
