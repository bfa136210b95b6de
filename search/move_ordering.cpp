#include "search/move_ordering.h"

#include <algorithm>
#include <utility>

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

}  // namespace

int assignKeys(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
               Move killer2) {
    int lowest = 127;
    for (int i = 0, n = list.count; i < n; ++i) {
        const ExtendedMove e = list.moves[i];
        const Move         m = e.move;
        // Tested from the bottom row up so that each later test overrides: the hash move wins
        // over a killer, a killer over the capture key. Selects, not branches: the outcome is
        // hard to predict.
        int key = captureKeys.entry[e.capturePieces];
        if (e.capturePieces == 0 && m.isCapture())  // not from the generator: read the board
            key = captureKey(squares[m.from()].type(),
                             m.kind() == EnPassant ? Pawn : squares[m.to()].type());
        key   = m == killer2 ? 0 : key;
        key   = m == killer1 ? 1 : key;
        key = m == hashMove ? 127 : key;
        // The whole entry in one store: the sort reads entries whole, and a load that
        // overlaps a narrower store still in flight waits for it.
        list.moves[i] = ExtendedMove{m, static_cast<std::int8_t>(key), e.capturePieces};
        lowest        = std::min(lowest, key);
    }
    return lowest;
}

void selectInto(MoveList& list, int i) {
    int chosen = i;
    for (int j = i + 1, n = list.count; j < n; ++j)
        if (list.moves[j].key > list.moves[chosen].key)
            chosen = j;
    std::swap(list.moves[i], list.moves[chosen]);
}

void orderMoves(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
                Move killer2) {
    const int lowest = assignKeys(list, squares, hashMove, killer1, killer2);
    const int n      = list.count;

    // Selection sort: each step swaps the earliest entry with the largest remaining key into
    // place. Entries with the list's lowest key are never picked while others remain, and
    // once only they remain every step picks its own position; so the steps are replayed
    // over the other entries alone, tracking where each of them stands.
    int candidates[MoveList::Capacity];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        candidates[k] = i;
        k += list.moves[i].key > lowest;
    }
    for (int i = 0; k > 0; ++i) {
        int chosen = 0;
        for (int j = 1; j < k; ++j) {
            const int a = list.moves[candidates[j]].key, b = list.moves[candidates[chosen]].key;
            if (a > b || (a == b && candidates[j] < candidates[chosen]))
                chosen = j;
        }
        const int from       = candidates[chosen];
        candidates[chosen]   = candidates[--k];
        if (from == i)
            continue;
        std::swap(list.moves[i], list.moves[from]);
        // The entry that stood at i now stands where the chosen one was.
        for (int j = 0; j < k; ++j)
            if (candidates[j] == i) {
                candidates[j] = from;
                break;
            }
    }
}

}  // namespace brindlefox
