/*
 * Checks how an integer is read from the front of a text: its value, how many characters it used,
 * whether there were digits and whether it filled the text. A table uses the small limit 1000, and
 * two calls then use the largest 64-bit limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "io/number_text.h"

namespace brindlefox {
namespace {

TEST(LeadingInteger, SignDigitsAndSaturation) {
    struct Case {
        const char*  text;
        bool         signAllowed;
        // Saturates at the limit with the sign kept, while length still counts every digit:
        // "-99999999" gives -1000 and 9. A lone "-" has length 1 but no digits.
        std::int64_t value;
        std::size_t  length;
        bool         digits, whole;
    };
    // clang-format off
    const Case cases[] = {
        {"12",        true,    12, 2, true,  true},
        {"12abc",     true,    12, 2, true,  false},
        {"+12",       true,    12, 3, true,  true},
        {"-3",        true,    -3, 2, true,  true},
        {"-",         true,     0, 1, false, false},
        {"",          true,     0, 0, false, false},
        {"abc",       true,     0, 0, false, false},
        {"007",       true,     7, 3, true,  true},
        {"+12",       false,    0, 0, false, false},
        {"99999999",  true,  1000, 8, true,  true},
        {"-99999999", true, -1000, 9, true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LeadingInteger r = readLeadingInteger(c.text, 1000, c.signAllowed);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.digits, c.digits);
        EXPECT_EQ(r.isWhole(c.text), c.whole);
    }
    // A limit too large to multiply by ten is brought down, so no digit string overflows.
    const auto most = std::numeric_limits<std::int64_t>::max();
    // A little below a tenth of the maximum, which checks the size of the lowered limit without
    // fixing its exact value.
    EXPECT_GT(readLeadingInteger(std::string(40, '9'), most).value, most / 11);
    EXPECT_LT(readLeadingInteger("-" + std::string(40, '9'), most).value, -(most / 11));
}

}  // namespace
}  // namespace brindlefox
