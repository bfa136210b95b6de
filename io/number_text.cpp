/*
 * Reads digits one at a time, clamping the running value at each step rather than checking for
 * overflow at the end.
 */
#include "io/number_text.h"

#include <algorithm>
#include <limits>

namespace brindlefox {

LeadingInteger readLeadingInteger(std::string_view text, std::int64_t most, bool signAllowed) {
    // Ten times the value plus a digit must fit.
    most = std::clamp<std::int64_t>(most, 0, (std::numeric_limits<std::int64_t>::max() - 9) / 10);
    LeadingInteger r;
    bool           negative = false;
    if (signAllowed && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        r.length = 1;
    }
    std::int64_t n = 0;
    for (; r.length < text.size() && text[r.length] >= '0' && text[r.length] <= '9'; ++r.length) {
        // With most 50, "123" gives 1, 12, then 50; further digits leave the value there but still
        // count in length.
        n        = std::min(n * 10 + (text[r.length] - '0'), most);
        r.digits = true;
    }
    r.value = negative ? -n : n;
    return r;
}

}  // namespace brindlefox
