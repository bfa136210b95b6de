/*
 * Makes moves of each kind and checks the squares, piece lists, state and hash key they leave,
 * then unmakes them and checks that the position is back. One table of hand-written cases drives
 * both the makeMove test and the test that runs StaleKeyMoves beside it on a second board.
 * Expected keys start from the parent's key and XOR in the terms that should change, and many are
 * also compared with a key computed from scratch. Moves are unmade in the reverse order of making.
 * Unmaking a capture or promotion may leave pieces in other list slots, so those are compared as
 * positions, not byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/stale_key_moves.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

using test::sq;
using KeyTerms = std::function<std::uint64_t(const ZobristTables&)>;

// Colour and type of a square as a FEN letter, ' ' when empty.
char letterAt(const Board& b, Square s) {
    const Piece p = b.squares[s];
    return letterOf(p.type(), p.color());
}

// The part of a move's key change that every move shares: the side key, and the previous
// en-passant square's key when there was one.
std::uint64_t commonKeyTerms(const Board& b, const Node& before) {
    // The Node passed must be the one from before the move, since the new one no longer has the
    // old en-passant square. NoSquare has no key, hence the test before the table is read. The
    // board supplies just its key tables, so it does not matter whether the move has been made
    // yet.
    return (before.enPassant != NoSquare ? b.zobrist.enPassantKeys[before.enPassant] : 0)
           ^ b.zobrist.sideKey;
}

// One move with the state expected after it. The fields from the clock to the rights describe the
// new Node, not the position in the FEN.
struct KindCase {
    const char*                               why;
    const char*                               fen;
    const char*                               move; // "" for the null move
    int                                       kind;
    // Counted on from the FEN's clock, or 0 after a pawn move or a capture: castling with the
    // clock at 3 gives 4.
    int                                       halfmoveClock;
    Square                                    enPassant;
    std::uint32_t                             castling;
    // Bit 0 is set once White has castled, bit 1 once Black has.
    std::uint32_t                             hasCastled;
    // Upper case for a white piece, lower case for a black one, and a space when nothing is taken.
    char                                      captured; // letter of the captured piece
    // Emptied squares are listed as well, with a space. That matters where the square is not the
    // one the mover left, such as d5 after e5 takes d6 en passant.
    std::vector<std::pair<const char*, char>> squaresAfter;
    KeyTerms                                  keyTerms; // beyond the common ones
};

// XOR is its own inverse, so the same term takes a piece off a square or puts it there; a plain
// move needs one for each end.
std::uint64_t pk(const ZobristTables& z, Color c, PieceType t, const char* s) {
    return z.pieceKeys[c][t][sq(s)];
}

const char* const CastlingFen      = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The clock starts at 3 here, so a castling move that set it to 1 instead of adding 1 would be
// noticed.
const char* const BlackCastlingFen = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 1";

// clang-format off
const std::vector<KindCase>& kindCases() {
    // Built at the first call, when a test is already running, and then shared. The rows keep
    // pointers into the FEN strings, which stay good as long as those strings are alive and
    // unchanged.
    static const std::vector<KindCase> cases = {
        {"quiet", test::StartFen.c_str(), "g1f3", Quiet, 1, NoSquare, 0xF, 0, ' ',
         {{"g1", ' '}, {"f3", 'N'}},
         [](const ZobristTables& z) { return pk(z, White, Knight, "g1") ^ pk(z, White, Knight, "f3"); }},
        {"double push", test::StartFen.c_str(), "e2e4", DoublePush, 0, sq("e3"), 0xF, 0, ' ',
         {{"e2", ' '}, {"e3", ' '}, {"e4", 'P'}},
         [](const ZobristTables& z) {
             // The key of e3 goes in although no black pawn stands where it could take there: the
             // square depends on the double push alone.
             return pk(z, White, Pawn, "e2") ^ pk(z, White, Pawn, "e4") ^ z.enPassantKeys[sq("e3")];
         }},
        {"single push", "4k3/8/8/8/8/8/4P3/4K3 w - - 9 1", "e2e3", Quiet, 0, NoSquare, 0, 0, ' ',
         {{"e2", ' '}, {"e3", 'P'}},
         [](const ZobristTables& z) { return pk(z, White, Pawn, "e2") ^ pk(z, White, Pawn, "e3"); }},
        {"capture", test::KiwipeteFen.c_str(), "e2a6", Capture, 0, NoSquare, 0xF, 0, 'b',
         {{"e2", ' '}, {"a6", 'B'}},
         [](const ZobristTables& z) {
             // Three terms: the bishop leaves e2 and arrives on a6, and the bishop it takes leaves
             // a6.
             return pk(z, White, Bishop, "e2") ^ pk(z, White, Bishop, "a6") ^ pk(z, Black, Bishop, "a6");
         }},
        {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", EnPassant, 0, NoSquare, 0, 0, 'p',
         {{"e5", ' '}, {"d5", ' '}, {"d6", 'P'}},
         [](const ZobristTables& z) {
             // The pawn taken stood on d5, beside the mover and not on the target square, so its
             // term uses d5. The key of d6 as en-passant square is not listed, because
             // commonKeyTerms already takes it out.
             return pk(z, White, Pawn, "e5") ^ pk(z, White, Pawn, "d6") ^ pk(z, Black, Pawn, "d5");
         }},
        {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", EnPassant, 0, NoSquare, 0, 0, 'P',
         {{"e4", ' '}, {"d4", ' '}, {"d3", 'p'}},
         [](const ZobristTables& z) {
             // The mirror of the case above: Black moves down the board, so the pawn taken stands
             // one rank above the target, on d4.
             return pk(z, Black, Pawn, "e4") ^ pk(z, Black, Pawn, "d3") ^ pk(z, White, Pawn, "d4");
         }},
        {"white king side", CastlingFen, "e1g1", CastleKingSide, 1, NoSquare, 0xC, 1, ' ',
         {{"e1", ' '}, {"f1", 'R'}, {"g1", 'K'}, {"h1", ' '}},
         [](const ZobristTables& z) {
             // Castling moves two pieces, so there are four piece terms, and it gives up both of
             // White's rights even though just one was used: 0xF becomes 0xC.
             return pk(z, White, King, "e1") ^ pk(z, White, King, "g1") ^ pk(z, White, Rook, "h1")
                  ^ pk(z, White, Rook, "f1") ^ z.castlingKeys[1] ^ z.castlingKeys[0];
         }},
        {"white queen side", CastlingFen, "e1c1", CastleQueenSide, 1, NoSquare, 0xC, 1, ' ',
         {{"a1", ' '}, {"b1", ' '}, {"c1", 'K'}, {"d1", 'R'}, {"e1", ' '}},
         [](const ZobristTables& z) {
             // The rook goes from a1 to d1 and passes b1, which the king never touches; the case
             // lists b1 to show that nothing is left there.
             return pk(z, White, King, "e1") ^ pk(z, White, King, "c1") ^ pk(z, White, Rook, "a1")
                  ^ pk(z, White, Rook, "d1") ^ z.castlingKeys[1] ^ z.castlingKeys[0];
         }},
        {"black king side", BlackCastlingFen, "e8g8", CastleKingSide, 4, NoSquare, 0x3, 2, ' ',
         {{"e8", ' '}, {"f8", 'r'}, {"g8", 'k'}, {"h8", ' '}},
         [](const ZobristTables& z) {
             // Black's rights are keys 3 and 2, and losing them turns 0xF into 0x3.
             return pk(z, Black, King, "e8") ^ pk(z, Black, King, "g8") ^ pk(z, Black, Rook, "h8")
                  ^ pk(z, Black, Rook, "f8") ^ z.castlingKeys[3] ^ z.castlingKeys[2];
         }},
        {"black queen side", BlackCastlingFen, "e8c8", CastleQueenSide, 4, NoSquare, 0x3, 2, ' ',
         {{"a8", ' '}, {"b8", ' '}, {"c8", 'k'}, {"d8", 'r'}, {"e8", ' '}},
         [](const ZobristTables& z) {
             return pk(z, Black, King, "e8") ^ pk(z, Black, King, "c8") ^ pk(z, Black, Rook, "a8")
                  ^ pk(z, Black, Rook, "d8") ^ z.castlingKeys[3] ^ z.castlingKeys[2];
         }},
        {"promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", PromoteQueen, 0, NoSquare, 0, 0, ' ',
         {{"b7", ' '}, {"b8", 'Q'}},
         [](const ZobristTables& z) { return pk(z, White, Pawn, "b7") ^ pk(z, White, Queen, "b8"); }},
        {"under-promotion", "4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1n", PromoteKnight, 0, NoSquare, 0, 0, ' ',
         {{"b2", ' '}, {"b1", 'n'}},
         [](const ZobristTables& z) { return pk(z, Black, Pawn, "b2") ^ pk(z, Black, Knight, "b1"); }},
        {"capture-promotion on a rook corner", "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q",
         CapturePromoteQueen, 0, NoSquare, 0, 0, 'r',
         {{"b7", ' '}, {"a8", 'Q'}},
         [](const ZobristTables& z) {
             // The pawn's key leaves b7 and the queen's enters on a8; no pawn key for a8 appears.
             // Taking the rook on its corner also ends Black's queen-side right, so 0x4 becomes 0
             // and key 2 leaves.
             return pk(z, White, Pawn, "b7") ^ pk(z, White, Queen, "a8") ^ pk(z, Black, Rook, "a8")
                  ^ z.castlingKeys[2];
         }},
        {"capture-promotion without the right", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n",
         CapturePromoteKnight, 0, NoSquare, 0, 0, 'r',
         {{"b7", ' '}, {"a8", 'N'}},
         [](const ZobristTables& z) {
             // The same capture when the right was never held. A castling key XORed here would
             // enter the key instead of leaving it, so clearing a flag must look at whether it was
             // set.
             return pk(z, White, Pawn, "b7") ^ pk(z, White, Knight, "a8") ^ pk(z, Black, Rook, "a8");
         }},
        {"null move", "4k3/8/8/8/4P3/8/8/4K3 b - e3 5 10", "", Null, 6, NoSquare, 0, 0, ' ',
         {{"e4", 'P'}, {"e8", 'k'}},
         [](const ZobristTables&) { return std::uint64_t{0}; }},
        {"null move keeps the rights", CastlingFen, "", Null, 1, NoSquare, 0xF, 0, ' ',
         {{"e1", 'K'}, {"h1", 'R'}},
         [](const ZobristTables&) { return std::uint64_t{0}; }},
        {"clock wraps", "4k3/8/8/8/8/8/8/4K2R w - - 255 1", "h1h2", Quiet, 0, NoSquare, 0, 0, ' ',
         {{"h1", ' '}, {"h2", 'R'}},
         [](const ZobristTables& z) { return pk(z, White, Rook, "h1") ^ pk(z, White, Rook, "h2"); }},
    };
    return cases;
}
// clang-format on

TEST(MakeUnmake, EveryMoveKind) {
    Board b(1024);
    for (const KindCase& c : kindCases()) {
        b.setFromFen(c.fen);
        const Move m = *c.move ? test::findMove(b, c.move) : NullMove;
        // If the text led to a move of another kind, the expectations would belong to a different
        // move, so the test stops before making it.
        ASSERT_EQ(m.kind(), c.kind) << c.why;
        const test::Snapshot before(b);
        // A copy, because it is compared with nodes[0] after the move and supplies the old key and
        // en-passant square.
        const Node           parent = b.currentNode();
        // setFromFen leaves the node count alone, so it grows through the whole loop and can be
        // checked only relative to its value here.
        const std::uint32_t  made   = b.nodeCount;

        b.makeMove(m);
        const Node& n = b.currentNode();
        EXPECT_EQ(b.top, 1) << c.why;
        EXPECT_EQ(b.nodeCount, made + 1) << c.why;
        EXPECT_EQ(b.nodes[0], parent) << c.why; // make never writes the previous Node
        EXPECT_EQ(n.sideToMove, opposite(Color(parent.sideToMove))) << c.why;
        EXPECT_EQ(n.ply, 1) << c.why;
        EXPECT_EQ(n.lastMove, m) << c.why;
        // The clock wraps at 256: from 255 the rook move h1h2 gives 0, although it is neither a
        // pawn move nor a capture.
        EXPECT_EQ(n.halfmoveClock, c.halfmoveClock) << c.why;
        EXPECT_EQ(n.enPassant, c.enPassant) << c.why;
        EXPECT_EQ(n.castlingRights.raw(), c.castling) << c.why;
        EXPECT_EQ(n.hasCastled.raw(), c.hasCastled) << c.why;
        if (c.captured == ' ') {
            EXPECT_TRUE(n.captured.isEmpty()) << c.why;
        } else {
            EXPECT_EQ(std::string(1, c.captured), pieceLetter(n.captured)) << c.why;
        }
        for (const auto& [square, letter] : c.squaresAfter)
            EXPECT_EQ(letterAt(b, sq(square)), letter) << c.why << " " << square;
        // States which keys may enter or leave for this move. The comparison with keyFromScratch
        // after it asks something else, whether the result fits the position actually on the
        // board, and so would expose a wrong term in the table too.
        EXPECT_EQ(n.hashKey, parent.hashKey ^ commonKeyTerms(b, parent) ^ c.keyTerms(b.zobrist))
            << c.why;
        EXPECT_EQ(n.hashKey, b.keyFromScratch()) << c.why;
        EXPECT_TRUE(b.isConsistent()) << c.why;

        b.unmakeMove(m);
        const test::Snapshot after(b);
        EXPECT_TRUE(after.samePosition(before)) << c.why;
        // Bytes are compared when no piece left a list, which includes castling and the null move.
        // A piece that was taken, or a pawn that promoted, comes back in the next free slot, and
        // then the bytes can differ though the position is the same.
        if (!m.isCapture() && !m.isPromotion()) {
            EXPECT_TRUE(after.sameBytes(before)) << c.why;
        }
        EXPECT_TRUE(b.isConsistent()) << c.why;
        EXPECT_EQ(b.nodeCount, made + 1) << c.why; // unmake does not count back
    }
}

// Perft's makes move the pieces as makeMove does, slot for slot, and write the same Node but
// for the key, which stays the parent's. Each unmake puts the position back, and the leaf's
// make, test and unmake in one answer as make and the attack test do and leave the pieces
// as a make and an unmake leave them.
TEST(StaleKeyMoves, MoveThePiecesAsMakeMoveDoes) {
    // Two boards get the same FEN and the same move, full through makeMove as the reference and
    // stale through StaleKeyMoves.
    Board full(1024), stale(1024);
    auto  samePieces = [&](const char* why, const char* make) {
        for (Square s = 0; s < 128; ++s)
            EXPECT_EQ(stale.squares[s], full.squares[s]) << why << " " << make << " " << s;
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < PieceTypeCount; ++t) {
                EXPECT_EQ(stale.pieceCount[c][t], full.pieceCount[c][t]) << why << " " << make;
                // Runs over the free slots too, not just up to the count, so a square left behind
                // after a removal is found.
                for (int slot = 0; slot < PieceListSlots; ++slot)
                    EXPECT_EQ(stale.pieceList[c][t][slot], full.pieceList[c][t][slot])
                        << why << " " << make;
            }
        EXPECT_EQ(stale.top, full.top) << why << " " << make;
    };
    for (const KindCase& c : kindCases()) {
        full.setFromFen(c.fen);
        const Move m = *c.move ? test::findMove(full, c.move) : NullMove;
        ASSERT_EQ(m.kind(), c.kind) << c.why;
        // Read before the move, which hands the turn to the other side; the check test below needs
        // the side that moved.
        const Color mover = full.sideToMove();
        full.makeMove(m);
        Node expected    = full.currentNode();
        // The one field in which the two Nodes should differ: the parent's key takes the place of
        // the new one, and then whole Nodes can be compared.
        expected.hashKey = full.nodes[0].hashKey;

        stale.setFromFen(c.fen);
        const test::Snapshot before(stale);
        StaleKeyMoves::make(stale, m);
        samePieces(c.why, "make");
        EXPECT_EQ(stale.currentNode(), expected) << c.why;
        StaleKeyMoves::unmake(stale, m);
        EXPECT_TRUE(test::Snapshot(stale).samePosition(before)) << c.why;
        EXPECT_TRUE(stale.isConsistent()) << c.why;

        // Taken after the unmake and not before the make, because a capture or promotion can
        // change the slot order. This is the layout the leaf test has to leave.
        const test::Snapshot madeAndTakenBack(stale);

        // Setting up again restores the slot order of the FEN, so the leaf test starts from what
        // the make above started from.
        stale.setFromFen(c.fen);
        const std::uint32_t countBefore = stale.nodeCount;
        // The check and the exposed lines are worked out on the position before the move, as
        // arguments are evaluated before the call. The reference is the full board, still one move
        // ahead: the move is legal when the mover's king is not attacked there.
        EXPECT_EQ(StaleKeyMoves::isLegalLeaf(stale, m, stale.inCheck(mover),
                                             stale.exposedLines(mover)),
                  !full.inCheck(mover))
            << c.why;
        EXPECT_TRUE(test::Snapshot(stale).sameBytes(madeAndTakenBack)) << c.why;
        EXPECT_EQ(stale.nodeCount, countBefore + 1) << c.why;  // counted as one made move
        EXPECT_TRUE(stale.isConsistent()) << c.why;
    }
}

// Piece lists stay dense: the last slot fills the hole, and a returning piece takes the next
// free slot, not its old one.
TEST(MakeUnmake, CaptureSlots) {
    // White knights: b6 in slot 0, f6 in slot 1, b2 in slot 2; the queen reaches all three.
    const char* fen = "7k/8/1N3N2/8/3q4/8/1N6/K7 b - - 0 1";
    struct Case {
        const char*              move;
        // Both lists are in slot order, so they test where each knight is kept and not just which
        // knights remain.
        std::vector<const char*> afterMake, afterUnmake;
    };
    // Taking b6 empties slot 0 and b2 moves there from slot 2, which gives b2, f6; on unmake b6
    // goes to slot 2. Taking f6 empties slot 1, which b2 fills. Taking b2 empties the last slot,
    // so nothing moves and the old order returns.
    const Case cases[] = {
        {"d4b6", {"b2", "f6"}, {"b2", "f6", "b6"}},
        {"d4f6", {"b6", "b2"}, {"b6", "b2", "f6"}},
        {"d4b2", {"b6", "f6"}, {"b6", "f6", "b2"}},
    };
    Board b(1024);
    for (const Case& c : cases) {
        // Each case needs the knights back in slots 0, 1 and 2, and the unmake of the case before
        // may have left them in another order.
        b.setFromFen(fen);
        const Move m = test::findMove(b, c.move);
        ASSERT_EQ(m.kind(), Capture) << c.move;
        auto knights = [&] {
            std::vector<Square> squares;
            for (int slot = 0; slot < b.pieceCount[White][Knight]; ++slot)
                squares.push_back(b.pieceList[White][Knight][slot]);
            // The slot just past the last knight must be free, otherwise the removal copied a
            // square without clearing its old slot.
            EXPECT_EQ(b.pieceList[White][Knight][b.pieceCount[White][Knight]], NoSquare);
            return squares;
        };
        auto squaresOf = [](const std::vector<const char*>& names) {
            std::vector<Square> squares;
            for (const char* name : names)
                squares.push_back(sq(name));
            return squares;
        };
        b.makeMove(m);
        EXPECT_EQ(knights(), squaresOf(c.afterMake)) << c.move;
        EXPECT_TRUE(b.isConsistent()) << c.move;
        b.unmakeMove(m);
        EXPECT_EQ(knights(), squaresOf(c.afterUnmake)) << c.move;
        EXPECT_TRUE(b.isConsistent()) << c.move;
        // The recoded byte on each knight's square names its new slot.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(b.squares[b.pieceList[White][Knight][slot]], Piece(slot, Knight, White));
    }
}

TEST(MakeUnmake, PromotionSlots) {
    Board b(1024);
    // Pawns a7, b7, c7 in slots 0..2; a queen on d1 in slot 0.
    b.setFromFen("4k3/PPP5/8/8/8/8/8/3QK3 w - - 0 1");
    const Move m = test::findMove(b, "a7a8q");
    b.makeMove(m);
    EXPECT_EQ(b.pieceCount[White][Pawn], 2);
    // The pawn from a7 leaves slot 0, so c7 comes down from slot 2 while b7 keeps slot 1.
    EXPECT_EQ(b.pieceList[White][Pawn][0], sq("c7"));
    EXPECT_EQ(b.pieceList[White][Pawn][1], sq("b7"));
    EXPECT_EQ(b.pieceList[White][Queen][1], sq("a8"));
    EXPECT_EQ(b.squares[sq("a8")], Piece(1, Queen, White));
    // Five before and after: the pawn that goes and the queen that comes cancel out in the total.
    EXPECT_EQ(b.pieceTotal[White], 5);
    b.unmakeMove(m);
    // The pawn returns behind the others, so the order is now c7, b7, a7 where it was a7, b7, c7.
    EXPECT_EQ(b.pieceList[White][Pawn][2], sq("a7"));
    EXPECT_EQ(b.squares[sq("a7")], Piece(2, Pawn, White));
    EXPECT_EQ(b.pieceCount[White][Queen], 1);
    EXPECT_EQ(b.pieceList[White][Queen][1], NoSquare);
    EXPECT_TRUE(b.isConsistent());

    // Capture with promotion: the rook leaves first (h8 fills slot 0), the queen comes in,
    // the pawn goes; unmake brings the pawn back, removes the queen, then the rook, which
    // takes the next free slot.
    b.setFromFen("r3k2r/1P6/8/8/8/8/8/Q3K3 w kq - 0 1");
    const Move cp = test::findMove(b, "b7a8q");
    ASSERT_EQ(cp.kind(), CapturePromoteQueen);
    b.makeMove(cp);
    EXPECT_EQ(b.pieceList[Black][Rook][0], sq("h8"));
    EXPECT_EQ(b.pieceList[White][Queen][1], sq("a8"));
    EXPECT_EQ(b.pieceCount[White][Pawn], 0);
    // Black held 0xC; losing the rook on a8 clears the queen-side bit, 4, and leaves 8.
    EXPECT_EQ(b.currentNode().castlingRights.raw(), 0x8u);
    b.unmakeMove(cp);
    // The rooks have changed places: a8 was in slot 0 and h8 in slot 1 when the position was set
    // up.
    EXPECT_EQ(b.pieceList[Black][Rook][0], sq("h8"));
    EXPECT_EQ(b.pieceList[Black][Rook][1], sq("a8"));
    EXPECT_EQ(b.pieceList[White][Pawn][0], sq("b7"));
    EXPECT_EQ(b.pieceCount[White][Queen], 1);
    EXPECT_TRUE(b.isConsistent());
}

TEST(MakeUnmake, CastlingRightsAndKeys) {
    struct Case {
        const char*      why;
        const char*      fen;
        const char*      move;
        std::uint32_t    castlingAfter;
        // Just the flags that were set before the move and are clear after it. A king that moves
        // with the queen side alone held lists flag 0, and one without rights lists none, since
        // XORing the key of a clear flag would put it into the hash.
        std::vector<int> clearedFlags; // whose castling keys enter the key
    };
    // clang-format off
    const Case cases[] = {
        {"king move clears both",             CastlingFen, "e1f1", 0xC, {1, 0}},
        {"king move, queen side only held",   "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1d1", 0xC, {0}},
        {"king move without rights",          "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1",  "e1f1", 0xC, {}},
        {"h1 rook clears the king side",      CastlingFen, "h1g1", 0xD, {1}},
        {"a1 rook clears the queen side",     CastlingFen, "a1b1", 0xE, {0}},
        {"h1 rook, flag already clear",       "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "h1g1", 0xD, {}},
        {"rook takes rook: both king sides",  CastlingFen, "h1h8", 0x5, {1, 3}},
        {"bishop takes the h8 rook",          "r3k2r/8/8/8/8/8/1B6/4K3 w k - 0 1",   "b2h8", 0x0, {3}},
        {"h8 rook taken, flag already clear", "r3k2r/8/8/8/8/8/1B6/4K3 w q - 0 1",   "b2h8", 0x4, {}},
        {"a8 rook takes the a1 rook",         "r3k3/8/8/8/8/8/8/R3K3 b Qq - 0 1",    "a8a1", 0x0, {2, 0}},
        {"rook taken off its corner",         "4k2r/8/8/7r/8/8/8/4K2R w Kk - 0 1",   "h1h5", 0x8, {1}},
        {"knight taken on h8",                "4k2n/8/8/8/8/8/1B6/4K3 w k - 0 1",    "b2h8", 0x8, {}},
        {"black king move",                   BlackCastlingFen, "e8d8", 0x3, {3, 2}},
        {"black h8 rook",                     BlackCastlingFen, "h8h1", 0x5, {3, 1}},
    };
    // clang-format on
    Board b(1024);
    // The rook on h1 taking on h8 ends a right on each side at once: 0xF loses bits 1 and 3 and
    // becomes 0x5. Two cases show a capture that ends no right of Black's: a rook taken on h5,
    // away from its corner, and a knight taken on h8.
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        const Move m = test::findMove(b, c.move);
        ASSERT_NE(m, NullMove) << c.why;
        const Node           parent = b.currentNode();
        // The mover and the target have to be read before makeMove changes their squares.
        const Piece          mover  = b.squares[m.from()];
        const Piece          target = b.squares[m.to()];
        const ZobristTables& z      = b.zobrist;
        std::uint64_t        expect = parent.hashKey ^ commonKeyTerms(b, parent)
                                 ^ z.pieceKeys[mover.color()][mover.type()][m.from()]
                                 ^ z.pieceKeys[mover.color()][mover.type()][m.to()];
        // Looking at the target square is enough because no case here is an en-passant capture,
        // and none is a promotion, so the mover keeps its type.
        if (!target.isEmpty())
            expect ^= z.pieceKeys[target.color()][target.type()][m.to()];
        for (int f : c.clearedFlags)
            expect ^= z.castlingKeys[f];
        b.makeMove(m);
        EXPECT_EQ(b.currentNode().castlingRights.raw(), c.castlingAfter) << c.why;
        EXPECT_EQ(b.currentNode().hashKey, expect) << c.why;
        EXPECT_EQ(b.currentNode().hashKey, b.keyFromScratch()) << c.why;
        b.unmakeMove(m);
        // The rights come back whole, including those of a side whose rook was taken.
        EXPECT_EQ(b.currentNode().castlingRights.raw(), parent.castlingRights.raw()) << c.why;
    }
}

TEST(MakeUnmake, SecondKingMoveChangesNoCastlingKey) {
    Board b(1024);
    b.setFromFen(CastlingFen);
    const Move first = test::findMove(b, "e1f1");
    b.makeMove(first);
    // Passes Black's turn so that White's king can move again straight away.
    b.makeMove(NullMove);
    const Move  second = test::findMove(b, "f1e1");
    const Node  parent = b.currentNode();
    const auto& z      = b.zobrist;
    b.makeMove(second);
    // White's rights went with the first king move, so the second finds none to clear. Were their
    // keys XORed again, they would return to the hash while the flags stayed clear.
    EXPECT_EQ(b.currentNode().castlingRights.raw(), 0xCu);
    EXPECT_EQ(b.currentNode().hashKey, parent.hashKey ^ commonKeyTerms(b, parent)
                                           ^ z.pieceKeys[White][King][sq("f1")]
                                           ^ z.pieceKeys[White][King][sq("e1")]);
    b.unmakeMove(second);
    b.unmakeMove(NullMove);
    b.unmakeMove(first);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.currentNode().castlingRights.raw(), 0xFu);
}

TEST(MakeUnmake, EnPassantSquareLastsOneMove) {
    Board b(1024);
    b.setFromFen(test::StartFen);
    const Move push = test::findMove(b, "a2a4"); // no black pawn can take on a3
    b.makeMove(push);
    EXPECT_EQ(b.currentNode().enPassant, sq("a3"));
    const Node parent = b.currentNode();
    const Move reply  = test::findMove(b, "g8f6");
    b.makeMove(reply);
    EXPECT_EQ(b.currentNode().enPassant, NoSquare);
    // Four terms: the key of a3 leaves with the square itself, the side changes, and the knight
    // goes from g8 to f6.
    EXPECT_EQ(b.currentNode().hashKey, parent.hashKey ^ b.zobrist.enPassantKeys[sq("a3")]
                                           ^ b.zobrist.sideKey
                                           ^ b.zobrist.pieceKeys[Black][Knight][sq("g8")]
                                           ^ b.zobrist.pieceKeys[Black][Knight][sq("f6")]);
}

TEST(MakeUnmake, NullMove) {
    Board b(1024);
    b.setFromFen(test::KiwipeteFen);
    // A capture comes first so that the parent Node holds a captured piece; otherwise the check
    // that the null move copies it would compare two empty pieces.
    const Move capture = test::findMove(b, "e2a6");
    b.makeMove(capture);
    const test::Snapshot before(b);
    const Node           parent = b.currentNode();
    const std::uint32_t  made   = b.nodeCount;

    b.makeMove(NullMove);
    const Node& n = b.currentNode();
    EXPECT_EQ(n.sideToMove, White);
    EXPECT_EQ(n.enPassant, NoSquare);
    EXPECT_EQ(n.ply, parent.ply + 1);
    EXPECT_EQ(n.halfmoveClock, parent.halfmoveClock + 1);
    EXPECT_EQ(b.nodeCount, made + 1);
    EXPECT_EQ(n.castlingRights, parent.castlingRights);
    EXPECT_EQ(n.hasCastled, parent.hasCastled);
    EXPECT_EQ(n.captured, parent.captured); // copied, not cleared
    EXPECT_EQ(n.lastMove, NullMove);
    // The capture left no en-passant square, so the side key is the one term here. The second half
    // of the test covers the other situation.
    EXPECT_EQ(n.hashKey, parent.hashKey ^ b.zobrist.sideKey);
    EXPECT_EQ(test::Snapshot(b).raw, before.raw); // nothing moved
    b.unmakeMove(NullMove);
    EXPECT_TRUE(test::Snapshot(b).sameBytes(before));

    // After a double push the null move takes the en-passant key out.
    b.setFromFen(test::StartFen);
    const Move push = test::findMove(b, "e2e4");
    b.makeMove(push);
    const Node pushed = b.currentNode();
    b.makeMove(NullMove);
    EXPECT_EQ(b.currentNode().hashKey,
              pushed.hashKey ^ b.zobrist.sideKey ^ b.zobrist.enPassantKeys[sq("e3")]);
    EXPECT_EQ(b.currentNode().enPassant, NoSquare);
}

TEST(MakeUnmake, TwoMovesBackAndForth) {
    Board b(1024);
    b.setFromFen(test::KiwipeteFen);
    const test::Snapshot start(b);
    // Both captures land on e6, first White's and then Black's, so each unmake must put back its
    // own victim: the white pawn first, then the black one.
    const Move           first = test::findMove(b, "d5e6");
    b.makeMove(first);
    const test::Snapshot middle(b);
    const Move           second = test::findMove(b, "f7e6");
    ASSERT_EQ(second.kind(), Capture);
    b.makeMove(second);
    EXPECT_TRUE(b.isConsistent());
    b.unmakeMove(second);
    // Compared as positions, because the pieces taken may return to other list slots.
    EXPECT_TRUE(test::Snapshot(b).samePosition(middle));
    b.unmakeMove(first);
    EXPECT_TRUE(test::Snapshot(b).samePosition(start));
    EXPECT_TRUE(b.isConsistent());
}

TEST(MakeUnmake, KeysOfTranspositions) {
    auto keyAfter = [](const std::vector<const char*>& moves) {
        // A new board for each call, so the comparisons also require separate boards to use the
        // same key tables.
        Board b(1024);
        b.setFromFen(test::StartFen);
        for (const char* text : moves) {
            const Move m = test::findMove(b, text);
            // Not an ASSERT, because a fatal assertion returns without a value and so cannot stand
            // in a function that returns the key.
            EXPECT_NE(m, NullMove) << text;
            b.makeMove(m);
        }
        return b.currentNode().hashKey;
    };
    Board b(1024);
    b.setFromFen(test::StartFen);
    // Four knight moves lead back to the start position. The clock and the ply have moved on, but
    // neither is part of the key.
    EXPECT_EQ(keyAfter({"g1f3", "g8f6", "f3g1", "f6g8"}), b.currentNode().hashKey);
    // Two orders of the same three moves must agree. The next comparison changes Black's reply
    // from b8c6 to g8f6, and the keys must then differ.
    EXPECT_EQ(keyAfter({"g1f3", "b8c6", "b1c3"}), keyAfter({"b1c3", "b8c6", "g1f3"}));
    EXPECT_NE(keyAfter({"g1f3", "b8c6", "b1c3"}), keyAfter({"b1c3", "g8f6", "g1f3"}));
    EXPECT_NE(keyAfter({"g1f3"}), keyAfter({"g1h3"}));
}

// The search warms the table slot of the next move with this guess: it must be the real key
// for every move but castling and promotions, or the warming is wasted.
TEST(MakeUnmake, LikelyKeyAfterIsTheKeyOfOrdinaryMoves) {
    Board b(1024);
    int   checked = 0;
    for (const std::string& fen : {test::KiwipeteFen, std::string(test::StartFen)}) {
        b.setFromFen(fen);
        const MoveList first = b.generateMoves(false);
        for (int i = 0; i < first.count; ++i) {
            b.makeMove(first.at(i));
            const MoveList second = b.generateMoves(false);
            for (int j = 0; j < second.count; ++j) {
                const Move m = second.at(j);
                // Double pushes, captures and en-passant captures are not skipped, so the guess
                // has to be right for those as well.
                if (m.isCastling() || m.isPromotion())
                    continue;
                // Asked for before the move is made, since it works from the current position.
                const std::uint64_t guess = b.likelyKeyAfter(m);
                b.makeMove(m);
                EXPECT_EQ(guess, b.currentNode().hashKey) << i << " " << j;
                b.unmakeMove(m);
                ++checked;
            }
            b.unmakeMove(first.at(i));
        }
    }
    // Ensures that the loops did real work. The start position gives 20 moves with 20 replies
    // each, 400 pairs, so the count can pass 2000 only if the other position contributed its
    // share.
    EXPECT_GT(checked, 2000);
    // Each move has been unmade, so the board is at the start position again. There is no
    // en-passant square, and the null move's guess differs from the current key by the side key
    // alone.
    EXPECT_EQ(b.likelyKeyAfter(NullMove) ^ b.currentNode().hashKey, b.zobrist.sideKey);
}

} // namespace
} // namespace brindlefox
