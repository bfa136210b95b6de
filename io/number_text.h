#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brindlefox {

// The integer a text starts with: an optional sign (when allowed) and decimal digits, the
// value saturating at plus or minus most, so that no later arithmetic can overflow.
struct LeadingInteger {
    std::int64_t value  = 0;
    std::size_t  length = 0;      // characters read, the sign included
    bool         digits = false;  // at least one digit was read
    // The whole text was one integer.
    bool isWhole(std::string_view text) const { return digits && length == text.size(); }
};

LeadingInteger readLeadingInteger(std::string_view text, std::int64_t most, bool signAllowed = true);

}  // namespace brindlefox
