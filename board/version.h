#pragma once

namespace brindlefox {

// The engine's name, as the start-up report and both protocols give it.
inline const char* const versionString = "Brindlefox 2.0.0 RX";

}  // namespace brindlefox
