// Win32 error codes: the reasons the messages name, and the system's own sentence for the rest.
#include "base/SystemError.h"

#include <windows.h>

namespace gouge::render
{
SystemError::Kind SystemError::kindOfSystemCode (int code) noexcept
{
    switch ((DWORD)code)
    {
        case ERROR_SUCCESS:
            return Kind::none;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return Kind::notFound;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return Kind::alreadyExists;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return Kind::nameTooLong;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return Kind::accessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
        case 1295: // ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64 10 does not name
            return Kind::diskFull;
        default:
            return Kind::other;
    }
}

juce::String SystemError::describeSystemCode (int code)
{
    // The sentence in the user's language, as UTF-16, without its closing ".\r\n".
    wchar_t* text = nullptr;
    const auto length =
        FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, (DWORD)code, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return "Windows error " + juce::String (code);

    const auto sentence = juce::String (text, (size_t)length).trimEnd().trimCharactersAtEnd (".");
    LocalFree (text);
    return sentence;
}
} // namespace gouge::render
