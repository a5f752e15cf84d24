#pragma once

// The plug-in's shared library, opened the way this system's hosts open one.
#include <string>

namespace gouge::claptest
{
/** A shared library opened by its path (UTF-8); closed when this goes. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    bool isOpen() const noexcept { return handle != nullptr; }
    /** Why the library did not open, as the system says it. */
    const std::string& getError() const noexcept { return error; }
    /** The symbol the library exports under this name, or nullptr. */
    void* findSymbol (const char* name) const;

private:
    void* handle = nullptr;
    std::string error;
};
} // namespace gouge::claptest
