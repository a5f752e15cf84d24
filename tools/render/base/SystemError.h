#pragma once

#include <juce_core/juce_core.h>

#include <system_error>

namespace gouge::render
{
/** Why a call to the system failed, as the system said it: errno from the C library (on Windows
    too, for the C runtime's calls), or the system's own code (errno again on Linux and macOS, the
    Win32 code of GetLastError on Windows). The renderer's messages name a few reasons the same way
    on every system (kind), and give the rest in the system's own words (describe). */
class SystemError
{
public:
    enum class Kind
    {
        none,
        notFound,
        alreadyExists,
        nameTooLong,
        accessDenied,
        diskFull,
        other
    };

    SystemError() = default;

    /** errno as a C library call left it. */
    static SystemError fromErrno (int code) noexcept { return {code, false}; }

    /** The code of the system's own call: errno on Linux and macOS, GetLastError() on Windows. */
    static SystemError fromSystem (int code) noexcept { return {code, true}; }

    /** The code of a std::filesystem call, by its category. */
    static SystemError fromErrorCode (const std::error_code& code) noexcept;

    Kind kind() const noexcept;

    /** The system's sentence for it, in UTF-8 ("No space left on device"). */
    juce::String describe() const;

private:
    SystemError (int errorCode, bool isSystemCode) noexcept
        : code (errorCode)
        , systemCode (isSystemCode)
    {
    }

    // One of each per system (SystemErrorPosix.cpp, SystemErrorWindows.cpp).
    static Kind kindOfSystemCode (int code) noexcept;
    static juce::String describeSystemCode (int code);

    static Kind kindOfErrno (int code) noexcept;

    int code = 0;
    bool systemCode = false;
};
} // namespace gouge::render
