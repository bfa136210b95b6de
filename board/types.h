#pragma once

// The engine's small value types. Their widths and bit layouts are visible behaviour: the
// start-up report prints the record sizes, and the raw values travel through the
// transposition table and the move ordering.

#include <cstdint>
#include <stdexcept>

namespace brindlefox {

enum Color : int { White = 0, Black = 1 };

constexpr Color opposite(Color c) { return c == White ? Black : White; }

enum PieceType : int { None = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

constexpr int PieceTypeCount = 7;

// The one table of piece letters, by type, as FEN and both move notations write them: White's
// in capitals, Black's the same in lower case.
inline constexpr char pieceLetters[PieceTypeCount + 1] = " PNBRQK";

// No piece, and a type byte no piece has, is a space.
constexpr char letterOf(PieceType t, Color c) {
    if (t < Pawn || t > King)
        return ' ';
    return c == White ? pieceLetters[t] : static_cast<char>(pieceLetters[t] - 'A' + 'a');
}

// The colour and type a letter names; false, with both left alone, for any other character.
constexpr bool pieceOfLetter(char ch, Color& c, PieceType& t) {
    for (int type = Pawn; type <= King; ++type)
        for (Color colour : {White, Black})
            if (ch == letterOf(PieceType(type), colour)) {
                c = colour;
                t = PieceType(type);
                return true;
            }
    return false;
}

static_assert(letterOf(Knight, White) == 'N' && letterOf(King, Black) == 'k');

// Slots per piece list: the whole range of the index field, so no list of a position that
// passes the position check (at most 16 pieces a side) can overflow.
constexpr int PieceListSlots = 16;

// Piece, one byte:
//
//   7      4 3    1  0
//   +-------+------+---+
//   | index | type | c |
//   +-------+------+---+
//
// index is the piece's slot in the list of its colour and type. An empty square is 0.
class Piece {
public:
    constexpr Piece() = default;
    constexpr explicit Piece(std::uint8_t raw) : bits(raw) {}
    constexpr Piece(int index, PieceType type, Color color)
        : bits(static_cast<std::uint8_t>((index << 4) | (type << 1) | color)) {}

    constexpr Color     color() const { return Color(bits & 1); }
    constexpr PieceType type() const { return PieceType((bits >> 1) & 7); }
    constexpr int       index() const { return bits >> 4; }
    constexpr bool      isEmpty() const { return type() == None; }
    constexpr std::uint8_t raw() const { return bits; }

    constexpr bool operator==(const Piece&) const = default;

private:
    std::uint8_t bits = 0;
};

// Square: an index into the 0x88 board, 16 * rank + file.
using Square = std::int32_t;

constexpr Square NoSquare = 120;

constexpr int    rankOf(Square s) { return s >> 4; }
constexpr int    fileOf(Square s) { return s & 7; }
constexpr bool   isOffBoard(Square s) { return (s & 0x88) != 0; }
constexpr Square makeSquare(int rank, int file) { return 16 * rank + file; }

// clang-format off
enum File : int { FileA = 0, FileB, FileC, FileD, FileE, FileF, FileG, FileH };
// clang-format on

constexpr int FileCount = 8;
// One rank up the board.
constexpr int RankStep = makeSquare(1, FileA);

// A rank counted from c's side of the board: 0 is c's home rank, 7 the far one (7 - rank for
// Black, as an exclusive or that needs no branch).
constexpr int    relativeRank(Color c, int rank) { return rank ^ (7 * c); }
constexpr int    homeRank(Color c) { return relativeRank(c, 0); }
constexpr Square homeSquare(Color c, int file) { return makeSquare(homeRank(c), file); }
// One rank towards the far side: a pawn's push.
constexpr int pawnPush(Color c) { return c == White ? RankStep : -RankStep; }

static_assert(RankStep == 16 && relativeRank(Black, 1) == 6 && homeRank(Black) == 7);
static_assert(homeSquare(White, FileE) == 0x04 && homeSquare(Black, FileH) == 0x77);
static_assert(pawnPush(White) == 16 && pawnPush(Black) == -16);

// Castling rights are four flags, 2 * colour + side: White's queen's side is flag 0,
// Black's king's side flag 3. The flags' order is the key's and the evaluation table's.
enum CastlingSide : int { QueenSide = 0, KingSide = 1 };

constexpr int castlingFlag(Color c, CastlingSide side) { return 2 * c + side; }
// The king's corner rook starts on the h-file, the queen's on the a-file.
constexpr Square rookHome(Color c, CastlingSide side) {
    return homeSquare(c, side == KingSide ? FileH : FileA);
}
constexpr Square kingHome(Color c) { return homeSquare(c, FileE); }

static_assert(castlingFlag(White, QueenSide) == 0 && castlingFlag(White, KingSide) == 1);
static_assert(castlingFlag(Black, QueenSide) == 2 && castlingFlag(Black, KingSide) == 3);
static_assert(rookHome(Black, KingSide) == 0x77 && kingHome(Black) == 0x74);

enum MoveKind : int {
    Quiet                = 0,
    DoublePush           = 1,
    CastleKingSide       = 2,
    CastleQueenSide      = 3,
    Capture              = 4,
    EnPassant            = 5,
    Null                 = 6,
    PromoteKnight        = 8,
    PromoteBishop        = 9,
    PromoteRook          = 10,
    PromoteQueen         = 11,
    CapturePromoteKnight = 12,
    CapturePromoteBishop = 13,
    CapturePromoteRook   = 14,
    CapturePromoteQueen  = 15,
};

// The 0x88 square of a six-bit move field, file in the high three bits and rank in the low
// three: one load instead of reassembling the square, on a hot path that decodes every move
// several times.
struct SquareOfField {
    std::uint8_t entry[64] = {};
};

constexpr SquareOfField buildSquareOfField() {
    SquareOfField t;
    for (int field = 0; field < 64; ++field)
        t.entry[field] = static_cast<std::uint8_t>(16 * (field & 7) + (field >> 3));
    return t;
}

inline constexpr SquareOfField squareOfField = buildSquareOfField();

// Move, 16 bits:
//
//   15      13 12      10 9      7 6      4 3    0
//   +---------+----------+--------+--------+------+
//   | fromFile| fromRank | toFile | toRank | kind |
//   +---------+----------+--------+--------+------+
class Move {
public:
    constexpr Move() = default;
    constexpr explicit Move(std::uint16_t raw) : bits(raw) {}
    constexpr Move(Square from, Square to, int kind)
        : bits(static_cast<std::uint16_t>(fromBits(from) | toBits(to) | kind)) {}

    // The origin and target fields of a square, for building many moves from one origin.
    static constexpr std::uint16_t fromBits(Square s) {
        return static_cast<std::uint16_t>((fileOf(s) << 13) | (rankOf(s) << 10));
    }
    static constexpr std::uint16_t toBits(Square s) {
        return static_cast<std::uint16_t>((fileOf(s) << 7) | (rankOf(s) << 4));
    }

    constexpr Square from() const { return squareOfField.entry[bits >> 10]; }
    constexpr Square to() const { return squareOfField.entry[(bits >> 4) & 63]; }
    constexpr int    kind() const { return bits & 15; }
    constexpr std::uint16_t raw() const { return bits; }

    constexpr bool isNull() const { return kind() == Null; }
    // The null move's kind 6 has the capture bit too; exclude it.
    constexpr bool isCapture() const { return (bits & 4) != 0 && kind() != Null; }
    constexpr bool isPromotion() const { return (bits & 8) != 0; }
    constexpr PieceType promotedType() const { return PieceType(2 + (bits & 3)); }
    constexpr bool isCastling() const { return (bits & 2) != 0 && (bits & 12) == 0; }

    constexpr bool operator==(const Move&) const = default;

private:
    std::uint16_t bits = 6;
};

inline constexpr Move NullMove{std::uint16_t{6}};

static_assert(Move(0x14, 0x34, DoublePush).raw() == 0x8631);  // e2e4
static_assert(!NullMove.isCapture() && !NullMove.isCastling());

// A move as the move list stores it, with the ordering key beside it.
struct ExtendedMove {
    Move        move = NullMove;
    std::int8_t key  = 0;
    // For a generated capture, capturing type * 8 + captured type (a pawn for en passant),
    // so the ordering can key it without reading the board; 0 for every other move.
    std::uint8_t capturePieces = 0;
};

// A fixed set of N flags in one 32-bit word. std::bitset would take 8 bytes here and break
// the 32-byte Node; setting by index keeps bitset's range check.
template <int N>
class FlagSet {
    static_assert(N > 0 && N <= 32);

public:
    constexpr bool test(int i) const { return (bits >> i) & 1u; }
    constexpr bool any() const { return bits != 0; }
    constexpr bool none() const { return bits == 0; }
    constexpr std::uint32_t raw() const { return bits; }
    constexpr void reset() { bits = 0; }

    constexpr void set(int i, bool value = true) {
        check(i);
        if (value)
            bits |= 1u << i;
        else
            bits &= ~(1u << i);
    }
    constexpr void reset(int i) { set(i, false); }

    constexpr bool operator==(const FlagSet&) const = default;

private:
    static constexpr void check(int i) {
        if (i < 0 || i >= N)
            throw std::out_of_range("FlagSet index");
    }
    std::uint32_t bits = 0;
};

// Everything about a position that the piece placement does not hold, one per ply.
struct Node {
    std::int32_t  sideToMove    = White;
    std::uint8_t  halfmoveClock = 0;
    std::int16_t  ply           = 0;
    std::int32_t  enPassant     = NoSquare;
    FlagSet<4>    castlingRights;  // by castlingFlag
    FlagSet<2>    hasCastled;
    Piece         captured;
    Move          lastMove = NullMove;
    std::uint64_t hashKey  = 0;

    bool operator==(const Node&) const = default;
};

enum BoundKind : std::int32_t { Exact = 0, LowerBound = 1, UpperBound = 2, NoBound = 3 };

// The 64-bit key would pad the entry to 24 bytes; the table's size rests on 20.
#pragma pack(push, 4)
struct Transposition {
    std::uint64_t hashKey = 0;
    std::int32_t  score   = 0;
    std::int32_t  bound   = NoBound;
    std::uint8_t  depth   = 0;
    Move          move    = NullMove;
};
#pragma pack(pop)

static_assert(sizeof(Piece) == 1);
static_assert(sizeof(Move) == 2);
static_assert(sizeof(ExtendedMove) == 4);
static_assert(sizeof(Transposition) == 20);
static_assert(sizeof(Node) == 32);

}  // namespace brindlefox
