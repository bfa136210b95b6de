#include "search/move_ordering.h"

#include <algorithm>
#include <utility>

#include "board/board.h"
#include "eval/evaluate.h"

namespace brindlefox {

namespace {

constexpr int captureKey(int attacker, int victim) {
    int key = (pieceValue[victim] - pieceValue[attacker]) / 16;
    if (victim == King)
        key -= 500;
    if (attacker == King)
        key += 500;
    return key;
}

// Keys by capturePieces: entry 0, every move that is no capture, keys -127.
struct CaptureKeys {
    std::int8_t entry[64] = {};
};

constexpr CaptureKeys buildCaptureKeys() {
    CaptureKeys t;
    for (int attacker = 0; attacker < 8; ++attacker)
        for (int victim = 0; victim < 8; ++victim)
            t.entry[attacker * 8 + victim] = static_cast<std::int8_t>(
                attacker == 0 ? -127 : captureKey(attacker <= King ? attacker : 0, victim <= King ? victim : 0));
    return t;
}

constexpr CaptureKeys captureKeys = buildCaptureKeys();

// leadingMove relies on this: key 1 belongs to killer1 alone.
constexpr bool noCaptureKeyedOne() {
    for (int i = 8; i < 64; ++i)
        if (captureKeys.entry[i] == 1)
            return false;
    return true;
}
static_assert(noCaptureKeyedOne());

}  // namespace

namespace {

// Keys every entry; with Collect, also notes in candidates the positions of the entries
// keyed above -127 and returns their count through candidateCount.
template <bool Collect>
int keyEntries(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
               Move killer2, int* candidates, int& candidateCount) {
    int lowest = 127;
    int k      = 0;
    for (int i = 0, n = list.count; i < n; ++i) {
        // The entry as one word (see MoveList::write): the move in the low half, the
        // capturing and captured types in the high byte.
        const std::uint32_t word   = list.read(i);
        const std::uint32_t pieces = word >> 24;
        const Move          m{static_cast<std::uint16_t>(word)};
        // Tested from the bottom row up so that each later test overrides: the hash move wins
        // over a killer, a killer over the capture key. Selects, not branches: the outcome is
        // hard to predict.
        int key = captureKeys.entry[pieces];
        // A capture bit without capturePieces: a move the generator did not list (or the
        // null move), keyed from the board. One test of the word, almost never true, where
        // a branch on either part alone would follow the mix of captures and quiet moves.
        if ((word & 0xFF000004u) == 4u && m.isCapture()) [[unlikely]]
            key = captureKey(squares[m.from()].type(),
                             m.kind() == EnPassant ? Pawn : squares[m.to()].type());
        key = m == killer2 ? 0 : key;
        key = m == killer1 ? 1 : key;
        key = m == hashMove ? 127 : key;
        // The whole entry in one store: the sort reads entries whole.
        list.write(i, (word & 0xFF00FFFFu) | static_cast<std::uint32_t>(key & 0xFF) << 16);
        lowest = std::min(lowest, key);
        if (Collect) {
            candidates[k] = i;
            k += key > -127;
        }
    }
    candidateCount = k;
    return lowest;
}

}  // namespace

int assignKeys(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
               Move killer2) {
    int unused;
    return keyEntries<false>(list, squares, hashMove, killer1, killer2, nullptr, unused);
}

void selectInto(MoveList& list, int i) {
    int chosen = i;
    for (int j = i + 1, n = list.count; j < n; ++j)
        if (list.moves[j].key > list.moves[chosen].key)
            chosen = j;
    std::swap(list.moves[i], list.moves[chosen]);
}

// Selection sort: each step swaps the earliest entry with the largest remaining key into
// place. Entries with the list's lowest key are never picked while others remain, and once
// only they remain every step picks its own position; so the steps are replayed over the
// other entries alone, the candidates, tracking where each of them stands.
void SortSteps::prepare(MoveList& list, const Piece (&squares)[128], Move hashMove,
                        Move killer1, Move killer2) {
    const int lowest = keyEntries<true>(list, squares, hashMove, killer1, killer2, candidates,
                                        remaining);
    // Without a move keyed -127 the lowest key is another: the candidates are those above it.
    if (lowest > -127) {
        remaining = 0;
        for (int i = 0; i < list.count; ++i) {
            candidates[remaining] = i;
            remaining += list.moves[i].key > lowest;
        }
    }
}

void SortSteps::take(MoveList& list, int i) {
    if (remaining == 0)
        return;
    // The largest key, then the earliest position, in one number: key, position from the
    // end, and the candidate's own index to find it by.
    int best = -1;
    for (int j = 0; j < remaining; ++j) {
        const int p = candidates[j];
        best = std::max(best, (list.moves[p].key + 128) << 20 | (1023 - p) << 10 | j);
    }
    const int chosen   = best & 1023;
    const int from     = candidates[chosen];
    candidates[chosen] = candidates[--remaining];
    if (from == i)
        return;
    std::swap(list.moves[i], list.moves[from]);
    // The entry that stood at i now stands where the chosen one was.
    for (int j = 0; j < remaining; ++j)
        if (candidates[j] == i) {
            candidates[j] = from;
            break;
        }
}

// The full list's first key is the hash move's 127 when it is listed. Otherwise captures
// and the killers compete: killer1 alone has key 1 (no capture's key is 1: victim minus
// attacker over 16 never falls between 16 and 31 for these values) and killer2 has 0, so a
// capture keyed 2 or more wins, and the earliest of the highest since the captures stand in
// the full list in the captures-only list's order. Ties at 0 or below need the full list.
Move leadingMove(const Board& board, Move hashMove, Move killer1, Move killer2) {
    if (!hashMove.isNull() && board.generates(hashMove))
        return hashMove;
    MoveList captures = board.generateMoves(true);
    assignKeys(captures, board.squares, NullMove, killer1, killer2);
    if (captures.count > 0) {
        selectInto(captures, 0);
        if (captures.moves[0].key >= 2)
            return captures.at(0);
    }
    if (!killer1.isNull() && board.generates(killer1))
        return killer1;
    return NullMove;
}

void orderMoves(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
                Move killer2) {
    SortSteps steps;
    steps.prepare(list, squares, hashMove, killer1, killer2);
    for (int i = 0; steps.remaining > 0; ++i)
        steps.take(list, i);
}

}  // namespace brindlefox
