#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/attack_tables.h"
#include "board/move_list.h"
#include "board/types.h"
#include "board/zobrist.h"
#include "eval/piece_scores.h"
#include "search/time_control.h"
#include "search/transposition_table.h"

namespace brindlefox {

// Nodes on the stack: the game's plies plus the search line on top of them. The searches
// treat a full stack as their horizon, so any game length stays inside it.
constexpr int NodeCapacity = 2048;
// A game that reaches half the stack keeps only its latest plies (see keepRoomForSearch): far
// more than the repetition test ever looks back, which is never past a half-move clock of 99.
constexpr int KeptGamePlies = NodeCapacity / 4;

constexpr int KillerDepths = 64;

inline const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The squares of each colour's pieces of each type, by slot.
using SideLists  = Square[PieceTypeCount][PieceListSlots];
using PieceLists = SideLists[2];

// A search thread's state: the position, the Node stack, and everything the search keeps
// between calls, with the transposition table it searches with, its own or one that other
// Boards share. Never copied: a copy would duplicate the table.
struct PositionBackup;

class Board {
public:
    // A Board with a table of its own, of the default size or a smaller one for tests and
    // scratch positions.
    Board();
    explicit Board(std::int32_t tableEntries);
    // A Board that searches with a table other Boards share: one of an engine's threads.
    explicit Board(TranspositionTable& sharedTable);
    Board(const Board&)            = delete;
    Board& operator=(const Board&) = delete;

    // The position games start from, as both protocols set it.
    void setStartPosition();
    // Forgets the killer moves of earlier searches.
    void clearKillers();
    // The position and its line of Nodes, kept and put back.
    void backUp(PositionBackup& backup) const;
    void restore(const PositionBackup& backup);
    // The position other stands in with the whole line of Nodes that led to it, for the
    // repetition test: a search thread's copy of the game. The killers stay as they were.
    void setGameOf(const Board& other);
    // The position other stands in, alone: its current Node becomes this Board's first,
    // without the line of Nodes that led to it, so that the whole stack is room ahead. The
    // pieces keep their list slots, and so the order of generated moves.
    void setPositionOf(const Board& other);
    // Reads FEN text as it stands, leniently; callers with outside text use setPosition.
    void setFromFen(std::string fen);
    // Checks the text first: sets the position and returns true only for a legal setup,
    // with impossible castling rights and en-passant squares dropped. A refused text
    // leaves the Board untouched.
    bool setPosition(const std::string& fen);
    // The current position's key worked out from the position alone: the keys of the pieces
    // on their squares, the side key when Black is to move, the key of each castling right
    // held and of the en-passant square when there is one. Setup keys the position so, and
    // make and unmake keep the same key, however the position was reached.
    std::uint64_t keyFromScratch() const;

    Node&       currentNode() { return nodes[top]; }
    const Node& currentNode() const { return nodes[top]; }
    Color       sideToMove() const { return Color(nodes[top].sideToMove); }
    // Room for one more make.
    bool hasRoom() const { return top + 1 < NodeCapacity; }
    // After a game move: once the game's Nodes fill half the stack, its earliest are dropped
    // and the latest KeptGamePlies kept, so that every search has at least half the stack.
    // Returns how many were dropped, 0 for any shorter game. The searches find what they
    // found before: nothing they read lies that far back.
    int keepRoomForSearch();

    // Perft's cheaper make and unmake, which leave the key and the evaluation sums stale, are
    // StaleKeyMoves' (board/stale_key_moves.h).
    void makeMove(Move m);
    // The key the position after m most likely has, to start fetching its table slot well
    // before the move is made. Castling rooks and promotions are left out: a wrong guess
    // only costs the fetch.
    std::uint64_t likelyKeyAfter(Move m) const;
    void unmakeMove(Move m);

    MoveList generateMoves(bool capturesOnly) const;
    // generateMoves(false) with the side to move's pieces taken in the order of lists, a
    // copy of its pieceList made when the pieces stood where they stand now. Makes and
    // unmakes put the same pieces back on the same squares but may leave them in other
    // slots, and the slots decide the order of the list.
    MoveList generateMovesFrom(const SideLists& lists) const;
    // Whether m is one of the moves generateMoves(false) would list, found without listing
    // them all.
    bool generates(Move m) const;
    // Whether the side to move has a legal move. The position is left exactly as it was,
    // the pieces' list slots included, so that the searches after it are the same as
    // without the question.
    bool hasLegalMove();

    bool isAttacked(Color by, Square target) const;
    bool inCheck(Color side) const {
        // A side without a king is never in check; only unchecked setups lack one.
        return pieceCount[side][King] != 0
            && isAttacked(opposite(side), pieceList[side][King][0]);
    }
    // The lines from side's king on which an enemy slider that moves along them stands, at
    // any distance, as bits by step (see lineBit): only a piece leaving one of them can
    // expose the king. Worked out before a node's moves; the enemy pieces stay where they
    // are while the mover moves, and a capture only takes one away.
    std::uint64_t exposedLines(Color side) const {
        const Square  king  = pieceList[side][King][0];
        const Color   enemy = opposite(side);
        std::uint64_t lines = 0;
        for (int t = Bishop; t <= Queen; ++t)
            for (int slot = 0, n = pieceCount[enemy][t]; slot < n; ++slot) {
                const int k = attackIndex(king, pieceList[enemy][t][slot]);
                lines |= static_cast<std::uint64_t>((attackTables.mask[k] >> t) & 1u) << lineBit(k);
            }
        return lines;
    }
    // After a make by mover: the answer inCheck(mover) gives, with lines from exposedLines
    // before the make. A side that was not in check can only be exposed by a king move, an
    // en-passant capture, or a slider behind the square the moved piece left, so the other
    // moves look along that one line, and only when an enemy slider stands on it.
    bool leftInCheck(Color mover, Move m, bool moverWasInCheck, std::uint64_t lines) const {
        const Square king = pieceList[mover][King][0];
        if (moverWasInCheck || m.kind() == EnPassant || king == m.to())
            return inCheck(mover);
        const int k = attackIndex(king, m.from());
        // One test, mostly false, where the line test alone would follow the moves.
        if (!((attackTables.mask[k] >> Queen) & (lines >> lineBit(k)) & 1u))
            return false;
        return sliderBehind(mover, king, m.from());
    }
    bool canReach(PieceType type, Square from, Square to) const {
        return (attackTables.mask[attackIndex(from, to)] >> type) & 1u;
    }
    int stepBetween(Square from, Square to) const { return attackTables.step[attackIndex(from, to)]; }

    // Chess960 (Fischer Random): the king may start on any file between its rooks, and a
    // castling right names its rook: in the FEN by file letter (HFhf) or as KQkq for the
    // outermost rook on that side. Set before the position; standard chess otherwise.
    bool chess960 = false;
    // The square each castling right's rook starts on, by colour and side: the corners in
    // standard chess. Set with the position, and fixed for the game.
    Square castlingRook[2][2];
    // Where castling on side puts the king and the rook, in either game.
    static constexpr Square kingTarget(Color c, CastlingSide side) {
        return homeSquare(c, side == KingSide ? FileG : FileC);
    }
    static constexpr Square rookTarget(Color c, CastlingSide side) {
        return homeSquare(c, side == KingSide ? FileF : FileD);
    }

    // Every square byte matches its list slot, lists are dense, counts and totals agree, and
    // the evaluation sums equal a fresh count from the lists. (The key is not checked, since
    // StaleKeyMoves leave it behind; keyFromScratch is its check.) For tests.
    bool isConsistent() const;

    // clang-format off
    ZobristTables      zobrist;
    Move               killerMoves[KillerDepths][2];
    std::uint32_t      nodeCount;
    PieceLists         pieceList;
    std::uint8_t       pieceCount[2][PieceTypeCount];
    std::uint8_t       pieceTotal[2];
    // Each colour's squares as bits (see squareBit), kept with the evaluation sums (so left
    // stale by StaleKeyMoves, like them): the captures-only generator finds the first piece
    // on a line from them.
    std::uint64_t      occupied[2];
    // For the evaluation, kept up to date as pieces are placed, moved and removed: each
    // colour's material plus square values, its pawns per file, and the file penalty those
    // pawns give.
    std::int32_t       pieceScore[2];
    std::int32_t       pawnFileScore[2];
    std::uint8_t       pawnsOnFile[2][8];
    Piece              squares[128];
    // In a union only so that construction leaves the Nodes to resetNodes, which writes
    // them all in a few block copies, instead of first constructing each in turn: field by
    // field, each store checked, in a sanitized build.
    union {
        Node           nodes[NodeCapacity];
    };
    std::int32_t       top;
    // The stack top at which the search under way began: mate scores count a node's
    // distance from there, top - searchRoot.
    std::int32_t       searchRoot;
    TimeControl        timeControl;
    // clang-format on
private:
    std::unique_ptr<TranspositionTable> ownTable;  // none when the table is shared

public:
    TranspositionTable& transpositionTable;

private:
    friend struct StaleKeyMoves;

    template <bool CapturesOnly>
    void addPawnMoves(MoveAppender& list, Square from, Color c) const;
    template <int Type, bool CapturesOnly>
    void addPieceMoves(MoveAppender& list, Square from, Color c) const;
    template <int Type, bool CapturesOnly>
    void addMovesOfType(MoveAppender& list, Color c, const SideLists& lists) const;
    template <bool CapturesOnly>
    MoveList listMoves(const SideLists& lists) const;
    void addCastlingMoves(MoveAppender& list, Color c) const;
    void addChess960Castling(MoveAppender& list, Color c) const;
    bool sliderBehind(Color mover, Square king, Square vacated) const;
    // A bit for each step the table holds at index k: the queen's eight steps get bits of
    // their own, and the others, knight jumps and 0, only ever meet a clear queen bit.
    int lineBit(int k) const { return (attackTables.step[k] + 17) & 63; }
    // Construction's part after the table: keys, an empty board, no killers.
    void reset();
    // The pieces, their lists and sums, and the game's castling rooks and kind.
    void copyPiecesOf(const Board& other);
    void resetPieceLists();
    void resetNodes();
    // With Full false the key and the evaluation sums are left alone; with Leaf the new
    // Node is written only in part.
    template <bool Full, bool Leaf>
    void play(Move m);
    template <bool Full>
    void takeBack(Move m);
    template <bool Scored = true>
    void addPiece(Color c, PieceType t, Square s);
    template <bool Scored>
    void removePiece(Piece p);
    // The piece on from goes to the empty square to, keeping its slot.
    template <bool Scored>
    void movePiece(Square from, Square to);
    void addPawnToFile(Color c, Square s);
    void removePawnFromFile(Color c, Square s);
    void dropImpossibleRights();
    void readChess960Rights(const std::string& field);
    // setFromFen's last fields, from i on.
    void readEnPassantAndClock(const std::string& fen, std::size_t i);
    // The king and the rook of a Chess960 castling lifted and set down on their targets
    // (either may land where the other stood), or back.
    template <bool Scored>
    void castle960(Color c, Square kingFrom, Square kingTo, Square rookFrom, Square rookTo);
    // isAttacked with one square taken for empty: a castling rook may shield the king's path.
    bool isAttackedWithout(Color by, Square target, Square vacant) const;
};

// Every member of a Board that setting up a position and playing moves on it write, kept
// while a command is tried on the Board itself so that a refused one can be undone. (A
// scratch Board to try it on first cost more than the command: a second Board, a second
// setup, and every move played twice.) A member that a setup writes belongs here too.
struct PositionBackup {
    decltype(Board::squares)       squares;
    decltype(Board::pieceList)     pieceList;
    decltype(Board::pieceCount)    pieceCount;
    decltype(Board::pieceTotal)    pieceTotal;
    decltype(Board::occupied)      occupied;
    decltype(Board::pieceScore)    pieceScore;
    decltype(Board::pawnFileScore) pawnFileScore;
    decltype(Board::pawnsOnFile)   pawnsOnFile;
    decltype(Board::castlingRook)  castlingRook;
    decltype(Board::nodes)         nodes;
    decltype(Board::top)           top;
    decltype(Board::nodeCount)     nodeCount;
};

// While in scope, moves may be made and taken back on the Board without a trace: the list
// slots that a capture's unmake reorders, and the move counter, are put back as they were. A
// question asked this way (is a move legal, what does the table hold after it) leaves the
// searches after it exactly as they would have been without it.
class UntracedMoves {
public:
    explicit UntracedMoves(Board& board);
    ~UntracedMoves();
    UntracedMoves(const UntracedMoves&)            = delete;
    UntracedMoves& operator=(const UntracedMoves&) = delete;

    // Whether m, made from the current position, leaves the mover out of check.
    bool isLegal(Move m);

private:
    Board&        board;
    PieceLists    slots;
    std::uint32_t nodeCount;
};

// The list procedures run at every make and unmake; defined here so that they inline.

// For each square byte, its piece's slot among all of pieceList's, colour, type and index
// taken together.
struct ListSlotOf {
    std::uint8_t entry[256] = {};
};

constexpr ListSlotOf buildListSlotOf() {
    ListSlotOf t;
    for (int b = 0; b < 256; ++b) {
        const Piece p{static_cast<std::uint8_t>(b)};
        if (p.type() < PieceTypeCount)
            t.entry[b] = static_cast<std::uint8_t>((p.color() * PieceTypeCount + p.type()) * PieceListSlots
                                                   + p.index());
    }
    return t;
}

inline constexpr ListSlotOf listSlotOf = buildListSlotOf();
static_assert(sizeof(PieceLists) / sizeof(Square) == 2 * PieceTypeCount * PieceListSlots
              && 2 * PieceTypeCount * PieceListSlots <= 256);

template <bool Scored>
inline void Board::addPiece(Color c, PieceType t, Square s) {
    int k            = pieceCount[c][t];
    pieceList[c][t][k] = s;
    squares[s]       = Piece(k, t, c);
    pieceCount[c][t] = static_cast<std::uint8_t>(k + 1);
    pieceTotal[c] += 1;
    if (!Scored)
        return;
    occupied[c] |= squareBit(s);
    pieceScore[c] += pieceScores.entry[c][t][s];
    if (t == Pawn)
        addPawnToFile(c, s);
}

template <bool Scored>
inline void Board::removePiece(Piece p) {
    Color     c = p.color();
    PieceType t = p.type();
    int       i = p.index();
    Square    s = pieceList[c][t][i];
    squares[s]  = Piece{};
    pieceCount[c][t] -= 1;
    pieceTotal[c] -= 1;
    pieceList[c][t][i] = NoSquare;
    if (Scored) {
        occupied[c] &= ~squareBit(s);
        pieceScore[c] -= pieceScores.entry[c][t][s];
        if (t == Pawn)
            removePawnFromFile(c, s);
    }
    // Keep the list dense: the last piece fills the hole and its square byte is recoded.
    int k = pieceCount[c][t];
    if (k > 0 && k != i) {
        pieceList[c][t][i] = pieceList[c][t][k];
        pieceList[c][t][k] = NoSquare;
        squares[pieceList[c][t][i]] = Piece(i, t, c);
    }
}

template <bool Scored>
inline void Board::movePiece(Square from, Square to) {
    const Piece     piece = squares[from];
    const Color     c     = piece.color();
    const PieceType t     = piece.type();
    squares[to]           = piece;
    squares[from]         = Piece{};
    // The slot straight from the square byte: one load instead of taking the byte apart.
    (&pieceList[0][0][0])[listSlotOf.entry[piece.raw()]] = to;
    if (!Scored)
        return;
    occupied[c] ^= squareBit(from) | squareBit(to);
    pieceScore[c] += pieceScores.entry[c][t][to] - pieceScores.entry[c][t][from];
    if (t == Pawn && fileOf(from) != fileOf(to)) {
        removePawnFromFile(c, from);
        addPawnToFile(c, to);
    }
}

inline void Board::addPawnToFile(Color c, Square s) {
    std::uint8_t& onFile = pawnsOnFile[c][fileOf(s)];
    pawnFileScore[c] += filePenaltySteps.entry[onFile];
    ++onFile;
}

inline void Board::removePawnFromFile(Color c, Square s) {
    std::uint8_t& onFile = pawnsOnFile[c][fileOf(s)];
    --onFile;
    pawnFileScore[c] -= filePenaltySteps.entry[onFile];
}

}  // namespace brindlefox
