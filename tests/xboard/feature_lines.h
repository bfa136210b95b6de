/*
 * Keeps the expected feature reply in one place, as separate lines for comparing vectors and,
 * through featureText, as one block of raw text.
 */
#pragma once

#include <string>
#include <vector>

namespace brindlefox::testing {

// What the engine answers protover 2 with, in order, done last.
inline constexpr const char* featureLineTexts[] = {
    "feature setboard=1",
    "feature ping=1",
    "feature variants=\"normal,fischerandom\"",
    "feature myname=\"Brindlefox 2.0.0 RX\"",
    "feature memory=1",
    "feature exclude=1",
    "feature sigint=0",
    "feature sigterm=0",
    "feature option=\"Move Overhead -spin 0 0 5000\"",
    "feature smp=1",
    "feature done=1",
};

// Filled during static initialisation, so use it from test bodies and not from the initialisers of
// other files' globals.
inline const std::vector<std::string> featureLines(std::begin(featureLineTexts),
                                                   std::end(featureLineTexts));

inline std::string featureText() {
    std::string text;
    for (const auto& line : featureLines)
        text += line + "\n";
    return text;
}

}  // namespace brindlefox::testing
