#include "ClapModule.h"

#include <dlfcn.h>

namespace gouge::claptest
{
ClapModule::ClapModule (const std::string& path)
{
    // RTLD_LOCAL: the plug-in's symbols must not satisfy anything else loaded later, as in a real host.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        error = dlerror();
}

ClapModule::~ClapModule()
{
    if (handle != nullptr)
        dlclose (handle);
}

void* ClapModule::findSymbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }
} // namespace gouge::claptest
