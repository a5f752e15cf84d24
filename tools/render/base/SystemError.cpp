/*
 * Keeps an error number together with the flag that says which numbering it belongs to, and picks
 * the kind and the sentence by that flag. Errno values are handled here, the system's own codes by
 * the functions each system supplies.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <cstring>

namespace gouge::render
{
SystemError SystemError::fromErrorCode (const std::error_code& code) noexcept
{
    // Only the generic category holds errno values; a code of another category is taken as the
    // system's own.
    return code.category() == std::generic_category() ? fromErrno (code.value()) : fromSystem (code.value());
}

SystemError::Kind SystemError::kindOfErrno (int code) noexcept
{
    switch (code)
    {
        case 0:
            return Kind::none;
        case ENOENT:
        case ENOTDIR:
            return Kind::notFound;
        case EEXIST:
            return Kind::alreadyExists;
        case ENAMETOOLONG:
            return Kind::nameTooLong;
        case EACCES:
        case EPERM:
        case EROFS:
            return Kind::accessDenied;
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return Kind::diskFull;
        default:
            return Kind::other;
    }
}

SystemError::Kind SystemError::kind() const noexcept
{
    return systemCode ? kindOfSystemCode (code) : kindOfErrno (code);
}

juce::String SystemError::describe() const
{
    // The text is copied at once, since strerror may reuse its buffer on a later call.
    return systemCode ? describeSystemCode (code) : juce::String::fromUTF8 (std::strerror (code));
}
} // namespace gouge::render
