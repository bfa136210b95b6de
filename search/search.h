#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/search_limits.h"
#include "search/time_control.h"

namespace brindlefox {

class Board;

// Below every score a search gives: a root without a legal move scores this.
constexpr int LowestScore = -29999;
// A side mated p plies from the search's root scores -(MateScore - p), so a nearer mate
// scores farther from 0, whatever the depth it was found at.
constexpr int MateScore = 29998;
// Every score this far from 0 or farther is a mate: no line is longer than the Node stack.
constexpr int MateBound   = 27950;
constexpr int DeltaMargin = 880;  // a queen

// Fail-soft quiescence over captures whose ordering key is not negative.
int quiesce(Board& board, int alpha, int beta, int qply);
// Fail-soft principal-variation alpha-beta with null-move pruning and late-move reductions.
int alphaBeta(Board& board, int alpha, int beta, int depth);
// The figures of one thinking line: taken when the root's best move improves and when an
// iteration completes.
struct ThinkingFigures {
    int           depth;
    int           score;         // from the side to move at the root
    int           centiseconds;  // processor time since the search began
    std::uint32_t nodes;         // moves made so far, as the wrapping counter has them
    Move          move;          // the root move; NullMove when the root has no legal move
    std::uint64_t totalNodes;    // moves made so far, counted on past the counter's range
    std::int64_t  milliseconds;  // wall time since the search began
    // Which of the iteration's best lines this is, from 1; with one line a search reports
    // each improvement of the best move and then the iteration, with more only iterations.
    int           line          = 1;
    bool          iterationDone = false;
};

// Where the root's loop stands, told before each legal root move is searched.
struct RootMoveFigures {
    int           depth;         // the iteration under way
    Move          move;
    int           number;        // among the legal root moves searched, from 1
    int           legalMoves;    // legal root moves to search in the iteration
    std::uint64_t totalNodes;
    std::int64_t  milliseconds;
};

// Moves to the mate that a root score shows: positive when the side to move mates, negative
// when it is mated, 0 for no mate (and for LowestScore, the root's own mate).
int mateInMoves(int score);

// A search's answer with its totals.
struct SearchResult {
    Move          move;          // NullMove when no move was found
    std::uint64_t nodes;         // moves made
    std::int64_t  milliseconds;  // wall time
};

// What the search reports while it runs; the search itself writes nothing. Both calls come
// between root moves, so a listener may make and unmake moves on the Board (the principal
// variation is read back that way) as long as it leaves the position as it found it. It is
// also asked at every clock reading inside the tree whether to stop.
class SearchListener : public ClockReadingHook {
public:
    virtual ~SearchListener() = default;
    // After the clock has started, before the first iteration.
    virtual void searchStarted(Board&) {}
    virtual void thinking(Board&, const ThinkingFigures&) {}
    // In the root position, before the move is made.
    virtual void searchingRootMove(Board&, const RootMoveFigures&) {}
};

// Iterative deepening for depths 1 .. depthLimit - 1 within the time budget, reporting to
// listener. NullMove when no move was found.
Move findBestMove(Board& board, int depthLimit, SearchListener& listener);
// The same without a listener.
Move findBestMove(Board& board, int depthLimit);
// Iterative deepening for depths 1 .. limits.depth within the limits, reporting to listener.
// With helpers (board.timeControl.shared set), the figures and the node limit count their
// moves too.
SearchResult findBestMove(Board& board, const SearchLimits& limits, SearchListener& listener);
// A helper thread's part of a search with shared: the same root and root moves as the main
// thread's, single-line, in silence, with no clock, its iterations staggered in depth, until
// shared.stop or limits.depth. Leaves its moves made in its count.
void helpSearch(Board& board, const SearchLimits& limits, SharedSearch& shared, int helper);

}  // namespace brindlefox
