#include "search/search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "search/move_ordering.h"

namespace brindlefox {

static_assert(MateBound == MateScore - NodeCapacity);

namespace {

// The table holds a mate score as counted from the node it belongs to, so that the position
// read back at another distance from the root, or in a later search, shows its mate as far
// away as it is. ply is the node's distance from the root.
int scoreToTable(int score, int ply) {
    if (score >= MateBound)
        return score + ply;
    return score <= -MateBound ? score - ply : score;
}

int scoreFromTable(int score, int ply) {
    if (score >= MateBound)
        return score - ply;
    return score <= -MateBound ? score + ply : score;
}

}  // namespace

int quiesce(Board& board, int alpha, int beta, int qply) {
    TimeControl& tc = board.timeControl;
    if (tc.pollTime(board.nodeCount))
        return 0;
    const int standPat = evaluate(board);
    // A full node stack is a horizon like the depth limit below.
    if (qply < -64 || !board.hasRoom())
        return standPat;
    if (standPat >= beta)
        return standPat;
    if (standPat < alpha - DeltaMargin)
        return alpha;
    int best = std::max(alpha, standPat);

    // Selection-sorted one step at a time, since most nodes stop after a capture or two.
    MoveList list = board.generateMoves(true);
    assignKeys(list, board.squares, NullMove, NullMove, NullMove);
    const Color side    = board.sideToMove();
    int           inCheck = -1;  // asked only once a capture is to be tried
    std::uint64_t lines   = 0;
    for (int i = 0; i < list.count; ++i) {
        selectInto(list, i);
        // Keys come out sorted, so the first losing capture ends the walk.
        if (list.moves[i].key < 0)
            break;
        const Move m = list.at(i);
        if (inCheck < 0) {
            inCheck = board.inCheck(side);
            lines   = board.exposedLines(side);
        }
        board.makeMove(m);
        if (board.leftInCheck(side, m, inCheck != 0, lines)) {
            board.unmakeMove(m);
            continue;
        }
        const int score = -quiesce(board, -beta, -best, qply - 1);
        board.unmakeMove(m);
        if (tc.pollTime(board.nodeCount))
            return 0;
        if (score >= beta)
            return score;
        if (score >= best)
            best = score;
    }
    if (tc.pollTime(board.nodeCount))
        return 0;
    return best;
}

int alphaBeta(Board& board, int alpha, int beta, int depth) {
    TimeControl& tc = board.timeControl;

    // 1. Time.
    if (tc.pollTime(board.nodeCount))
        return 0;

    // 2. Transposition table: cut-off or a narrower window, and the hash move.
    const std::uint64_t  key        = board.currentNode().hashKey;
    const Transposition& entry      = board.transpositionTable.probe(key);
    const int            entryAlpha = alpha;
    const int            ply        = board.top - board.searchRoot;
    Move                 hashMove   = NullMove;
    if (entry.hashKey != 0) {
        if (entry.depth >= depth) {
            const int score = scoreFromTable(entry.score, ply);
            if (entry.bound == Exact)
                return score;
            if (entry.bound == LowerBound)
                alpha = std::max(alpha, score);
            else if (entry.bound == UpperBound)
                beta = std::min(beta, score);
            if (alpha >= beta)
                return score;
        }
        if (!entry.move.isNull())
            hashMove = entry.move;
    }

    // 3. Horizon; a full node stack counts as one.
    if (depth <= 0 || !board.hasRoom())
        return quiesce(board, alpha, beta, 0);

    // The null move comes first: its child's slot is fetched while the steps before it run.
    const Node& node = board.currentNode();
    if (depth >= 2 && !node.lastMove.isNull())
        board.transpositionTable.prefetch(board.likelyKeyAfter(NullMove));

    // 4. Repetition along the game and the search line, back to the last irreversible move.
    if (node.halfmoveClock < 99 && board.top >= 4) {
        int lastClock = node.halfmoveClock;
        for (int i = board.top - 2; i >= 0; i -= 2) {
            const Node& earlier = board.nodes[i];
            if (earlier.hashKey == key)
                return 0;
            if (earlier.halfmoveClock > lastClock)
                break;
            lastClock = earlier.halfmoveClock;
        }
    }

    // 5. Check.
    const Color side    = board.sideToMove();
    const bool  inCheck = board.inCheck(side);

    // 6. Null move, reduced by three plies or by four when deep enough.
    if (!inCheck && !node.lastMove.isNull() && depth >= 2) {
        const int threshold = board.pieceTotal[side] >= 3 ? 6 : 8;
        const int nullDepth = depth > threshold ? depth - 4 : depth - 3;
        board.makeMove(NullMove);
        const int score = -alphaBeta(board, -beta, -beta + 1, nullDepth);
        board.unmakeMove(NullMove);
        if (score >= beta)
            return score;
    }

    // 7. Moves, ordered: the sort is taken a step at a time, one move ahead of the search,
    // since most nodes stop after their first move. Depths past the killer table use no
    // killers.
    const bool          killers = depth < KillerDepths;
    const Move          killer1 = killers ? board.killerMoves[depth][0] : NullMove;
    const Move          killer2 = killers ? board.killerMoves[depth][1] : NullMove;
    const std::uint64_t lines   = inCheck ? 0 : board.exposedLines(side);
    int  best     = LowestScore;
    Move bestMove = hashMove;
    bool found    = false;
    bool first    = true;
    int  result   = 0;

    // 8. Principal-variation search over the legal moves. Returns true when the node is
    // done, with its score in result.
    auto search = [&](Move m, int i) {
        board.makeMove(m);
        if (board.leftInCheck(side, m, inCheck, lines)) {
            board.unmakeMove(m);
            return false;
        }

        int score;
        if (first) {
            score = -alphaBeta(board, -beta, -alpha, depth - 1);
            board.unmakeMove(m);
            if (tc.pollTime(board.nodeCount))
                return true;  // result is still 0
            best     = score;
            bestMove = m;
            first    = false;
            found    = true;
            if (score <= alpha)
                return false;
            if (score < beta) {
                alpha = score;
                return false;
            }
        } else {
            // Late quiet moves that neither escape nor give check are searched a ply
            // shallower first.
            const bool reduce = i > 3 && depth > 2 && !m.isCapture() && !m.isPromotion()
                             && !inCheck && !board.inCheck(opposite(side));
            score = -alphaBeta(board, -alpha - 1, -alpha, reduce ? depth - 2 : depth - 1);
            if (alpha < score && score < beta) {
                score = -alphaBeta(board, -beta, -alpha, depth - 1);
                alpha = std::max(alpha, score);
            }
            board.unmakeMove(m);
            if (tc.pollTime(board.nodeCount))
                return true;
            found = true;
            if (score <= best)
                return false;
            if (score < beta) {
                best     = score;
                bestMove = m;
                return false;
            }
        }

        // Fail high: remember the refutation in the table and as a killer.
        board.transpositionTable.store(key, scoreToTable(score, ply), LowerBound, depth, m);
        if (killers && m != board.killerMoves[depth][0]) {
            board.killerMoves[depth][1] = board.killerMoves[depth][0];
            board.killerMoves[depth][0] = m;
        }
        result = score;
        return true;
    };

    // The first move is often known without the full list (the hash move, a winning
    // capture, the first killer), and most nodes stop after it. The list is then made only
    // if needed, from the slots the pieces had before that move was searched, and keyed with
    // the killers as they stood then.
    const Move lead = leadingMove(board, hashMove, killer1, killer2);
    SideLists  slots;
    if (!lead.isNull()) {
        board.transpositionTable.prefetch(board.likelyKeyAfter(lead));
        std::memcpy(slots, board.pieceList[side], sizeof slots);
        if (search(lead, 0))
            return result;
    }
    MoveList  list = lead.isNull() ? board.generateMoves(false) : board.generateMovesFrom(slots);
    SortSteps order;
    order.prepare(list, board.squares, hashMove, killer1, killer2);
    int start = 0;
    if (!lead.isNull()) {
        order.take(list, 0);  // brings lead to the front
        start = 1;
    }
    // Each child's table slot is fetched while the two moves before it are searched: near
    // the horizon one child's search is shorter than a fetch from memory.
    for (int i = start; i < start + 2 && i < list.count; ++i) {
        order.take(list, i);
        board.transpositionTable.prefetch(board.likelyKeyAfter(list.at(i)));
    }
    for (int i = start; i < list.count; ++i) {
        const Move m = list.at(i);
        if (i + 2 < list.count) {
            order.take(list, i + 2);
            board.transpositionTable.prefetch(board.likelyKeyAfter(list.at(i + 2)));
        }
        if (search(m, i))
            return result;
    }

    // 9. End of the list.
    if (tc.pollTime(board.nodeCount))
        return 0;
    if (found) {
        board.transpositionTable.store(key, scoreToTable(best, ply),
                                       best > entryAlpha ? Exact : UpperBound, depth, bestMove);
        return best;
    }

    // 10. No legal move: mated, or stalemate.
    return inCheck ? -(MateScore - ply) : 0;
}

Move findBestMove(Board& board, int depthLimit) {
    SearchListener silent;
    return findBestMove(board, depthLimit, silent);
}

Move findBestMove(Board& board, int depthLimit, SearchListener& listener) {
    SearchLimits limits;
    limits.depth = depthLimit <= 1 ? 0 : std::min(depthLimit, MaxSearchDepth + 1) - 1;
    return findBestMove(board, limits, listener).move;
}

int mateInMoves(int score) {
    // The side to move mates in N with the opponent mated 2N - 1 plies from the root, and is
    // mated in N 2N plies from it.
    if (score >= MateBound && score <= MateScore)
        return (MateScore - score + 1) / 2;
    if (score <= -MateBound && score >= -MateScore)
        return -((MateScore + score) / 2);
    return 0;
}

namespace {

// An iteration's best root moves with exact scores, best first: the lines of a search that
// scores more than one.
struct BestLines {
    struct Line {
        int  score;
        Move move;
    };
    std::vector<Line> lines;
    std::size_t       wanted;

    // A root move must beat this to be among the best: the last kept line's score once all
    // are had. With one line, the best score so far.
    int bound() const { return lines.size() < wanted ? LowestScore : lines.back().score; }
    void add(int score, Move m) {
        auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return l.score < score; });
        lines.insert(at, {score, m});
        if (lines.size() > wanted)
            lines.pop_back();
    }
};

}  // namespace

// Whether helper thread k leaves out the iteration of this depth. Staggered, the helpers search
// several depths at once, ahead of the main thread, rather than all the same tree: two of
// every three leave out every other depth, out of step with each other, and the third
// searches them all. (Measured on time to depth against no staggering and against spans of
// one to three depths: the best of the three.)
static bool skipsDepth(int helper, int depth) {
    return helper % 3 != 2 && (depth + helper) % 2 != 0;
}

// The iterations themselves; its name keeps the benchmark's instruction count findable.
// helper is -1 for the main thread, which keeps the clock, reports and decides; a helper
// (from 0) searches in silence, its iterations staggered, until the shared signal.
static Move findBestMoveDeepening(Board& board, const SearchLimits& limits,
                                  SearchListener& listener, int helper = -1) {
    TimeControl& tc     = board.timeControl;
    const bool   isMain = helper < 0;
    if (isMain) {
        tc.startSearch(board.currentNode().ply, limits, &listener);
        listener.searchStarted(board);
    }
    board.searchRoot = board.top;
    const Color side = board.sideToMove();
    board.nodeCount = 0;
    Move     bestMove = NullMove;
    MoveList list     = board.generateMoves(false);
    // Without room for a root move nothing can be searched.
    if (limits.depth < 1 || !board.hasRoom())
        return bestMove;
    const int depthLimit = std::min(limits.depth, MaxSearchDepth) + 1;

    // The legal root moves, found without a trace on the Board. A list of moves to search
    // leaves out legal moves only: the others are still made and refused as without it, so
    // that a list of every legal move searches what no list searches.
    std::vector<Move> legal;
    legal.reserve(static_cast<std::size_t>(list.count));
    {
        UntracedMoves untraced(board);
        for (int i = 0; i < list.count; ++i)
            if (untraced.isLegal(list.at(i)))
                legal.push_back(list.at(i));
    }
    auto isIn = [](const std::vector<Move>& moves, Move m) {
        return std::find(moves.begin(), moves.end(), m) != moves.end();
    };
    if (!limits.rootMoves.empty()) {
        int kept = 0;
        for (int i = 0; i < list.count; ++i)
            if (!isIn(legal, list.at(i)) || isIn(limits.rootMoves, list.at(i)))
                list.moves[kept++] = list.moves[i];
        list.count = kept;
        std::erase_if(legal, [&](Move m) { return !isIn(limits.rootMoves, m); });
    }
    const int legalMoves = static_cast<int>(legal.size());

    const std::uint64_t rootKey     = board.currentNode().hashKey;
    const bool          rootInCheck = board.inCheck(side);
    const std::uint64_t rootLines   = board.exposedLines(side);
    const bool          oneLine     = limits.lines <= 1;
    // The clock does not stop the first iteration before it has scored a legal move: a
    // NullMove answer tells the game controller that the game is over. That iteration's
    // searches are quiescence searches, far too short to poll the clock.
    int  depth  = 1;
    auto timeUp = [&] { return (depth > 1 || !bestMove.isNull()) && tc.isTimeUp(); };
    auto report = [&](int score, Move m, int line, bool done) {
        if (!isMain)
            return;
        const std::uint64_t nodes = tc.totalNodesAt(board.nodeCount);
        listener.thinking(board, {depth, score, tc.elapsedCentiseconds(),
                                  static_cast<std::uint32_t>(nodes), m, nodes,
                                  tc.elapsedWallMilliseconds(), line, done});
    };
    for (; depth < depthLimit; ++depth) {
        if (timeUp())
            return bestMove;
        if (!isMain && skipsDepth(helper, depth))
            continue;
        orderMoves(list, board.squares, bestMove, NullMove, NullMove);
        int       bestScore = LowestScore;
        BestLines best{{}, static_cast<std::size_t>(std::max(limits.lines, 1))};
        int       number = 0;
        for (int i = 0; i < list.count; ++i) {
            const Move m = list.at(i);
            if (isMain && isIn(legal, m))
                listener.searchingRootMove(board, {depth, m, ++number, legalMoves,
                                                   tc.totalNodesAt(board.nodeCount),
                                                   tc.elapsedWallMilliseconds()});
            board.makeMove(m);
            board.transpositionTable.prefetch(board.currentNode().hashKey);
            if (board.leftInCheck(side, m, rootInCheck, rootLines)) {
                board.unmakeMove(m);
                continue;
            }
            // With one line the bound is the best score: the ordinary search.
            const int bound = best.bound();
            const int score = -alphaBeta(board, LowestScore, -bound, depth - 1);
            board.unmakeMove(m);
            if (timeUp())
                return bestMove;
            if (score > bound)
                best.add(score, m);
            if (score > bestScore) {
                bestScore = score;
                bestMove  = m;
                if (oneLine)
                    report(score, m, 1, false);
            }
        }
        if (timeUp())
            return bestMove;
        if (!bestMove.isNull())
            board.transpositionTable.store(rootKey, bestScore, Exact, depth, bestMove);
        if (oneLine || best.lines.empty()) {
            report(bestScore, bestMove, 1, true);
        } else {
            for (std::size_t k = 0; k < best.lines.size(); ++k)
                report(best.lines[k].score, best.lines[k].move, static_cast<int>(k) + 1, true);
        }
        // A mate the iteration proves, counted from the root wherever it was found.
        if (const int moves = mateInMoves(bestScore);
            limits.mate > 0 && moves > 0 && moves <= limits.mate)
            return bestMove;
    }
    return bestMove;
}

SearchResult findBestMove(Board& board, const SearchLimits& limits, SearchListener& listener) {
    const Move   m  = findBestMoveDeepening(board, limits, listener);
    TimeControl& tc = board.timeControl;
    // The hook belongs to this search alone.
    tc.hook = nullptr;
    return {m, tc.totalNodesAt(board.nodeCount), tc.elapsedWallMilliseconds()};
}

void helpSearch(Board& board, const SearchLimits& limits, SharedSearch& shared, int helper) {
    TimeControl& tc = board.timeControl;
    tc.startHelping(shared, helper, limits.nodes);
    SearchListener silent;
    findBestMoveDeepening(board, limits, silent, helper);
    shared.helperNodes[helper].nodes.store(tc.nodesAt(board.nodeCount), std::memory_order_relaxed);
}

}  // namespace brindlefox
