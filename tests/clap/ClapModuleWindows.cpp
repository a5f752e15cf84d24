/*
 * Loads the library once, in the constructor, and keeps either its module handle or an error text;
 * lookup and release both check the handle first. The path is converted from UTF-8 to UTF-16
 * before the load, and a failed load leaves the system's message behind.
 */
#include "ClapModule.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace gouge::claptest
{
namespace
{
std::wstring toWide (const std::string& utf8)
{
    // This first call only measures: it returns the count of UTF-16 units, without a terminator,
    // or 0 for invalid UTF-8, which makes the result empty.
    const auto length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring wide ((size_t)length, L'\0');
    MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int)utf8.size(), wide.data(), length);
    return wide;
}

std::string describeError (DWORD code)
{
    char* text = nullptr;
    const auto length =
        FormatMessageA (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, code, 0, reinterpret_cast<char*> (&text), 0, nullptr);
    std::string described = "error " + std::to_string (code);
    if (length > 0 && text != nullptr)
        described += ": " + std::string (text, length);
    // FormatMessageA allocated this buffer, so it is released after the copy; LocalFree accepts
    // the null left when no message was found.
    LocalFree (text);
    return described;
}
} // namespace

ClapModule::ClapModule (const std::string& path)
{
    // The path is UTF-8, as CLAP passes paths: the wide call keeps names outside the ANSI code page.
    const auto wide = toWide (path);
    if (wide.empty() && ! path.empty())
    {
        error = "the path is not UTF-8";
        return;
    }

    handle = LoadLibraryW (wide.c_str());
    if (handle == nullptr)
        error = describeError (GetLastError());
}

ClapModule::~ClapModule()
{
    if (handle != nullptr)
        FreeLibrary (static_cast<HMODULE> (handle));
}

void* ClapModule::findSymbol (const char* name) const
{
    return handle != nullptr ? reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name)) : nullptr;
}
} // namespace gouge::claptest
