/*
 * Pins the packed layouts and default values that the board code shares: the 16-bit move, the
 * piece byte, squares numbered 16 * rank + file, the flag sets and the stored records. The tests
 * work on values alone and share no state, so they can run in any order. Expected numbers are
 * written out as literals where a layout matters, because a round trip through constructor and
 * accessors would still pass if both sides changed together. The remaining tests cover round
 * trips, the edges of valid ranges and refused input.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "board/types.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

using test::sq;

// The fields from the top bit down are origin file, origin rank, target file and target rank,
// three bits each, then four bits of kind. For e2-e4 as a double push that is 4 << 13, 1 << 10, 4
// << 7, 3 << 4 and 1, which add up to 0x8631.
TEST(MoveEncoding, RawValuesOfKnownMoves) {
    struct Case {
        Square        from, to;
        int           kind;
        std::uint16_t raw;
    };
    const Case cases[] = {
        {sq("e2"), sq("e4"), DoublePush, 0x8631},
        {sq("a1"), sq("a1"), Quiet, 0x0000}, // a1 is all-zero in both fields
        {sq("h8"), sq("a1"), Quiet, 0xFC00}, // origin rank 7, file 7
        {sq("a1"), sq("h8"), Quiet, 0x03F0}, // target rank 7, file 7
        {sq("e1"), sq("g1"), CastleKingSide, (4 << 13) | (6 << 7) | 2},
        {sq("e7"), sq("e8"), PromoteQueen, (4 << 13) | (6 << 10) | (4 << 7) | (7 << 4) | 11},
    };
    for (const Case& c : cases) {
        const Move m(c.from, c.to, c.kind);
        EXPECT_EQ(m.raw(), c.raw) << c.from << "->" << c.to;
        EXPECT_EQ(m.from(), c.from);
        EXPECT_EQ(m.to(), c.to);
        EXPECT_EQ(m.kind(), c.kind);
    }
}

// 64 origins, 64 targets and 16 kinds make 65536 combinations, as many as 16 bits can hold, so a
// correct round trip here leaves no raw value unused or shared. Kind 7, absent from the table in
// KindTests, is covered too.
TEST(MoveEncoding, EverySquarePairRoundTrips) {
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // Counting 0 to 63 and splitting into rank and file skips the gaps in the square
            // numbering: i = 8 gives square 16, not 8.
            const Square from = makeSquare(i / 8, i % 8), to = makeSquare(j / 8, j % 8);
            for (int kind = 0; kind < 16; ++kind) {
                const Move m(from, to, kind);
                ASSERT_EQ(m.from(), from);
                ASSERT_EQ(m.to(), to);
                ASSERT_EQ(m.kind(), kind);
                // Rebuilding from the raw value must lose nothing, or a move stored as 16 bits
                // would come back different.
                ASSERT_EQ(Move(m.raw()), m);
            }
        }
}

TEST(MoveEncoding, KindTests) {
    struct Case {
        int       kind;
        bool      capture, promotion, castling, null;
        PieceType promoted; // checked for promotions only
    };
    // clang-format off
    const Case cases[] = {
        { 0, false, false, false, false, None},
        { 1, false, false, false, false, None},
        { 2, false, false, true,  false, None},
        { 3, false, false, true,  false, None},
        { 4, true,  false, false, false, None},
        { 5, true,  false, false, false, None},
        { 6, false, false, false, true,  None},  // bits 4 and 2 set, yet neither test
        { 8, false, true,  false, false, Knight},
        { 9, false, true,  false, false, Bishop},
        {10, false, true,  false, false, Rook},
        {11, false, true,  false, false, Queen},
        {12, true,  true,  false, false, Knight},
        {13, true,  true,  false, false, Bishop},
        {14, true,  true,  false, false, Rook},
        {15, true,  true,  false, false, Queen},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Both squares set bits above the kind field, so a test that forgets to mask the low four
        // bits shows up here. For example, comparing the whole raw value with 6 would miss the
        // null move of kind 6.
        const Move m(sq("b7"), sq("a8"), c.kind);
        EXPECT_EQ(m.isCapture(), c.capture) << "kind " << c.kind;
        EXPECT_EQ(m.isPromotion(), c.promotion) << "kind " << c.kind;
        EXPECT_EQ(m.isCastling(), c.castling) << "kind " << c.kind;
        EXPECT_EQ(m.isNull(), c.null) << "kind " << c.kind;
        // The promoted piece follows from the low two bits of the kind, counted up from the
        // knight: 13 & 3 is 1, a bishop. For other kinds those bits mean something else, so
        // promotedType is not asked.
        if (c.promotion) {
            EXPECT_EQ(m.promotedType(), c.promoted) << "kind " << c.kind;
        }
    }
}

// The empty move is raw 6, not raw 0, which is already a quiet move from a1 to a1. A
// default-constructed move must therefore set its kind; zeroed memory does not give a null move.
TEST(MoveEncoding, NullMove) {
    EXPECT_EQ(NullMove.raw(), 6);
    EXPECT_EQ(NullMove.from(), sq("a1"));
    EXPECT_EQ(NullMove.to(), sq("a1"));
    EXPECT_EQ(Move(), NullMove);
    // Kind 6 is the null move whatever the squares say, but equality looks at all 16 bits.
    const Move odd(sq("e2"), sq("e4"), Null);
    // The raw value here is 0x8636. Code that looks for a null move by comparing with NullMove
    // would not recognise it, while isNull does.
    EXPECT_TRUE(odd.isNull());
    EXPECT_FALSE(odd.isCapture());
    EXPECT_FALSE(odd.isCastling());
    EXPECT_FALSE(odd.isPromotion());
    EXPECT_NE(odd, NullMove);
}

// Bit 0 is the colour, bits 1 to 3 the type and bits 4 to 7 the index. A black queen with index 15
// is 15 << 4 | 5 << 1 | 1, which is 0xFB. The index thus has room for 0 to 15.
TEST(PieceByte, Layout) {
    struct Case {
        int          index;
        PieceType    type;
        Color        colour;
        std::uint8_t raw;
    };
    const Case cases[] = {
        {0, Knight, White, 0x04}, {1, Knight, White, 0x14}, {0, Pawn, White, 0x02},
        {7, Pawn, White, 0x72},   {0, King, Black, 0x0D},   {15, Queen, Black, 0xFB},
        {8, Rook, White, 0x88},
    };
    for (const Case& c : cases) {
        const Piece p(c.index, c.type, c.colour);
        EXPECT_EQ(p.raw(), c.raw);
        EXPECT_EQ(p.index(), c.index);
        EXPECT_EQ(p.type(), c.type);
        EXPECT_EQ(p.color(), c.colour);
        EXPECT_FALSE(p.isEmpty());
    }
    // An empty square is byte 0, so zeroed squares are empty ones.
    EXPECT_TRUE(Piece().isEmpty());
    EXPECT_EQ(Piece().raw(), 0);
    // Emptiness is the type field alone.
    EXPECT_TRUE(Piece(std::uint8_t{0xF1}).isEmpty());
}

TEST(SquareHelpers, OffBoardTestIsExactOverTheReachableRange) {
    // A board square plus one piece step spans -33..152.
    for (int v = -33; v <= 152; ++v) {
        const bool expected = v < 0 || v >= 128 || (v & 8) != 0;
        EXPECT_EQ(isOffBoard(v), expected) << v;
    }
    // NoSquare has bit 8 set, so the ordinary off-board test rejects it without a special case.
    EXPECT_TRUE(isOffBoard(NoSquare));
    EXPECT_EQ(NoSquare, 120);
    EXPECT_EQ(makeSquare(7, 7), 119);
    EXPECT_EQ(rankOf(sq("e4")), 3);
    EXPECT_EQ(fileOf(sq("e4")), 4);
    EXPECT_EQ(opposite(White), Black);
    EXPECT_EQ(opposite(Black), White);
}

// Relative ranks count from 0 at the colour's own back rank, so Black's rank 1 is board rank 6 and
// gives d7. A pawn push is one rank towards the opponent, +16 for White and -16 for Black.
TEST(SquareHelpers, HomeSquaresAndPawnPushByName) {
    struct Case {
        Square      square;
        const char* name;
    };
    const Case cases[] = {
        {kingHome(White), "e1"},
        {kingHome(Black), "e8"},
        {rookHome(White, QueenSide), "a1"},
        {rookHome(White, KingSide), "h1"},
        {rookHome(Black, QueenSide), "a8"},
        {rookHome(Black, KingSide), "h8"},
        {homeSquare(Black, FileG), "g8"},
        {sq("e2") + pawnPush(White), "e3"},
        {sq("e7") + pawnPush(Black), "e6"},
        {makeSquare(relativeRank(Black, 1), FileD), "d7"},
        {makeSquare(relativeRank(White, 7), FileB), "b8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.square, sq(c.name)) << c.name;
}

TEST(PieceLetters, EveryPieceRoundTripsAndNothingElseReads) {
    struct Case {
        PieceType type;
        Color     colour;
        char      letter;
    };
    const Case cases[] = {
        {Pawn, White, 'P'}, {Knight, White, 'N'}, {Bishop, White, 'B'},
        {Rook, White, 'R'}, {Queen, White, 'Q'},  {King, White, 'K'},
        {Pawn, Black, 'p'}, {Knight, Black, 'n'}, {Bishop, Black, 'b'},
        {Rook, Black, 'r'}, {Queen, Black, 'q'},  {King, Black, 'k'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterOf(c.type, c.colour), c.letter);
        // Both outputs start out wrong, so the checks below pass only if the call writes them.
        Color     colour = opposite(c.colour);
        PieceType type   = None;
        EXPECT_TRUE(pieceOfLetter(c.letter, colour, type)) << c.letter;
        EXPECT_EQ(colour, c.colour) << c.letter;
        EXPECT_EQ(type, c.type) << c.letter;
    }
    EXPECT_EQ(letterOf(None, White), ' ');
    EXPECT_EQ(letterOf(None, Black), ' ');
    EXPECT_EQ(letterOf(PieceType(7), Black), ' ');
    // Besides separators and digits, the list holds file letters and castling letters that are no
    // pieces. The last two characters are negative where char is signed, which would break a
    // reader that used the letter directly as a table index.
    for (char ch : {' ', '\0', '1', '8', '/', '-', 'x', 'a', 'h', 'A', 'O', 'o', '\x80', '\xF0'}) {
        Color     colour = White;
        PieceType type   = Rook;
        EXPECT_FALSE(pieceOfLetter(ch, colour, type)) << int(ch);
        // A refused letter must leave the caller's variables as they were.
        EXPECT_EQ(colour, White);
        EXPECT_EQ(type, Rook);
    }
}

// A new or widened field shows up here first. A size of 20 also means the transposition record is
// aligned to at most 4 bytes, since a size is a multiple of the alignment.
TEST(RecordSizes, AreTheReportedOnes) {
    EXPECT_EQ(sizeof(Piece), 1u);
    EXPECT_EQ(sizeof(Move), 2u);
    EXPECT_EQ(sizeof(ExtendedMove), 4u);
    EXPECT_EQ(sizeof(Transposition), 20u);
    EXPECT_EQ(sizeof(Node), 32u);
    EXPECT_EQ(sizeof(FlagSet<4>), 4u);
    EXPECT_EQ(sizeof(FlagSet<2>), 4u);
}

// Several defaults are not zero: the bound is 3, the moves are raw 6 and the en-passant square is
// 120, where 0 would mean a1. Clearing these records by filling them with zero bytes would not
// give the empty state.
TEST(RecordDefaults, EmptyTranspositionNodeAndExtendedMove) {
    const Transposition t;
    EXPECT_EQ(t.hashKey, 0u);
    EXPECT_EQ(t.score, 0);
    EXPECT_EQ(t.bound, NoBound);
    EXPECT_EQ(t.bound, 3);
    EXPECT_EQ(t.depth, 0);
    EXPECT_EQ(t.move, NullMove);

    const ExtendedMove e;
    EXPECT_EQ(e.move, NullMove);
    EXPECT_EQ(e.key, 0);

    const Node n;
    EXPECT_EQ(n.sideToMove, White);
    EXPECT_EQ(n.halfmoveClock, 0);
    EXPECT_EQ(n.ply, 0);
    EXPECT_EQ(n.enPassant, NoSquare);
    EXPECT_TRUE(n.castlingRights.none());
    EXPECT_TRUE(n.hasCastled.none());
    EXPECT_TRUE(n.captured.isEmpty());
    EXPECT_EQ(n.lastMove, NullMove);
    EXPECT_EQ(n.hashKey, 0u);
}

TEST(FlagSet, SetsInRangeAndThrowsOutside) {
    FlagSet<4> f;
    for (int i = 0; i < 4; ++i)
        f.set(i);
    EXPECT_EQ(f.raw(), 0xFu);
    f.reset(2);
    EXPECT_EQ(f.raw(), 0xBu);
    EXPECT_TRUE(f.test(3));
    EXPECT_FALSE(f.test(2));

    // The values lie just below the range, just above it, at the width of the four-byte storage
    // and far outside.
    for (int bad : {-1, 4, 5, 32, 1000}) {
        EXPECT_THROW(f.set(bad), std::out_of_range) << bad;
        EXPECT_THROW(f.reset(bad), std::out_of_range) << bad;
    }
    EXPECT_EQ(f.raw(), 0xBu); // a refused index changes nothing

    // The limit comes from the template argument, not the storage: index 2 is fine for FlagSet<4>
    // but refused here, although both take four bytes.
    FlagSet<2> g;
    g.set(1);
    EXPECT_THROW(g.set(2), std::out_of_range);
    EXPECT_EQ(g.raw(), 2u);
}

} // namespace
} // namespace brindlefox
