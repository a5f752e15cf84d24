// On Linux and macOS the system's own codes are errno's.
#include "base/SystemError.h"

#include <cstring>

namespace gouge::render
{
SystemError::Kind SystemError::kindOfSystemCode (int code) noexcept { return kindOfErrno (code); }

juce::String SystemError::describeSystemCode (int code) { return juce::String::fromUTF8 (std::strerror (code)); }
} // namespace gouge::render
