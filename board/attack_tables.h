#pragma once

#include <cstdint>

#include "board/types.h"

namespace brindlefox {

// 0x88 steps per piece type, walked in this order by both the attack test and the move
// generator; the order is visible in the generation order.
// clang-format off
inline constexpr int pieceSteps[PieceTypeCount][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},  // none
    {  0,   0,   0,   0,   0,   0,   0,   0},  // pawns are handled apart
    { 33,  18, -14, -31, -33, -18,  14,  31},  // knight
    { 17, -15, -17,  15,   0,   0,   0,   0},  // bishop
    { 16,   1, -16,  -1,   0,   0,   0,   0},  // rook
    { 16,  17,   1, -15, -16, -17,  -1,  15},  // queen
    { 16,  17,   1, -15, -16, -17,  -1,  15},  // king
};
inline constexpr int pieceStepCount[PieceTypeCount] = {0, 0, 8, 4, 4, 8, 8};
// clang-format on

constexpr bool isSlider(int type) { return type == Bishop || type == Rook || type == Queen; }

// Both tables are indexed by from - to + 119.
constexpr int attackIndex(Square from, Square to) { return from - to + 119; }

struct AttackTables {
    std::uint32_t mask[240] = {};  // bit t set: a piece of type t on from reaches to
    std::int32_t  step[240] = {};  // the step leading from from towards to
};

// Which piece types travel between two squares on an empty board, and by which step: every
// square a piece reaches from each origin is a hit for that origin and target. (Two
// squares share at most one direction, so the step stored does not depend on the order.)
constexpr AttackTables buildAttackTables() {
    AttackTables t;
    for (int i = 0; i < 64; ++i) {
        const Square from = i + (i & ~7);
        for (int type = Knight; type <= King; ++type) {
            for (int k = 0; k < pieceStepCount[type]; ++k) {
                const int d = pieceSteps[type][k];
                for (Square s = from + d; !isOffBoard(s); s += d) {
                    t.mask[attackIndex(from, s)] |= 1u << type;
                    t.step[attackIndex(from, s)] = d;
                    if (!isSlider(type))
                        break;
                }
            }
        }
    }
    return t;
}

inline constexpr AttackTables attackTables = buildAttackTables();

static_assert(attackTables.mask[attackIndex(0, 16)] == ((1u << Rook) | (1u << Queen) | (1u << King)));
static_assert(attackTables.step[attackIndex(119, 0)] == -17);

// Squares as bits of a 64-bit set, a1 = bit 0, h8 = bit 63, for the occupancy sets.
constexpr int           bitIndex(Square s) { return (s + (s & 7)) >> 1; }
constexpr Square        squareOfBit(int i) { return i + (i & 56); }
constexpr std::uint64_t squareBit(Square s) { return std::uint64_t{1} << bitIndex(s); }

// Per square: the squares a knight or king reaches, and the squares on each line from it,
// by step. The lines are indexed as the queen's steps are listed.
struct ReachTables {
    std::uint64_t reach[PieceTypeCount][64] = {};
    std::uint64_t line[8][64]               = {};
};

constexpr ReachTables buildReachTables() {
    ReachTables t;
    for (int i = 0; i < 64; ++i) {
        const Square from = squareOfBit(i);
        for (int type : {Knight, King})
            for (int k = 0; k < pieceStepCount[type]; ++k)
                if (!isOffBoard(from + pieceSteps[type][k]))
                    t.reach[type][i] |= squareBit(from + pieceSteps[type][k]);
        for (int k = 0; k < 8; ++k)
            for (Square s = from + pieceSteps[Queen][k]; !isOffBoard(s); s += pieceSteps[Queen][k])
                t.line[k][i] |= squareBit(s);
    }
    return t;
}

inline constexpr ReachTables reachTables = buildReachTables();

// The line index of each slider step, in the order the piece's steps are listed.
constexpr int lineOfStep(int d) {
    for (int k = 0; k < 8; ++k)
        if (pieceSteps[Queen][k] == d)
            return k;
    return -1;
}

// The same for every piece type's steps, looked up rather than searched for.
struct StepLines {
    int entry[PieceTypeCount][8] = {};
};

constexpr StepLines buildStepLines() {
    StepLines t;
    for (int type = Bishop; type <= Queen; ++type)
        for (int k = 0; k < pieceStepCount[type]; ++k)
            t.entry[type][k] = lineOfStep(pieceSteps[type][k]);
    return t;
}

inline constexpr StepLines stepLines = buildStepLines();

static_assert(reachTables.reach[Knight][0] == (squareBit(18) | squareBit(33)));
static_assert(reachTables.line[lineOfStep(-17)][bitIndex(119)] == 0x0040201008040201u);

}  // namespace brindlefox
