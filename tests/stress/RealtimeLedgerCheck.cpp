// After every test of the run: the whole suite's processBlock calls made no allocation
// and took no lock beyond the framework wrapper's own, and the totals are printed.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <new>

namespace
{
class RealtimeLedgerCheck final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        const auto& ledger = gouge::stress::RealtimeLedger::get();
        std::cout << "[ realtime ] " << ledger.blocks << " processBlock calls, " << ledger.samples
                  << " samples: " << ledger.allocations << " allocations (and " << ledger.loaderAllocations
                  << " by the dynamic loader for the plug-in's thread-local storage), " << ledger.deallocations
                  << " deallocations, " << ledger.unexpectedPluginLocks
                  << " locks inside the plug-in beyond its wrapper's callback lock, " << ledger.hostLocks
                  << " locks in the hosting classes; " << ledger.blocksWithParameterChanges
                  << " blocks carried parameter changes (" << ledger.pluginLocksWithParameterChanges
                  << " plug-in locks in them, the framework's parameter listeners)\n";
        EXPECT_EQ (ledger.allocations, 0);
        EXPECT_EQ (ledger.deallocations, 0);
        EXPECT_EQ (ledger.unexpectedPluginLocks, 0);
    }
};

[[maybe_unused]] auto* const ledgerCheck = ::testing::AddGlobalTestEnvironment (new RealtimeLedgerCheck());

// The guard only sees the hosted plug-in's calls if the dynamic linker binds the plug-in's
// references to this executable's replacements.
TEST (StressGuard, ReplacementsAreWhatLoadedLibrariesBindTo)
{
    if (! gouge::test::allocationsAreInterposed())
        GTEST_SKIP() << "a sanitizer owns malloc in this build; its allocation hooks count instead";

    const auto expectExported = [] (const char* name, void* ours)
    { EXPECT_EQ (dlsym (RTLD_DEFAULT, name), ours) << name; };
    expectExported ("malloc", reinterpret_cast<void*> (&malloc));
    expectExported ("free", reinterpret_cast<void*> (&free));
    expectExported ("_Znwm", reinterpret_cast<void*> (static_cast<void* (*)(std::size_t)> (&::operator new)));
    expectExported ("_ZdlPv", reinterpret_cast<void*> (static_cast<void (*) (void*) noexcept> (&::operator delete)));
    if (gouge::test::locksAreCounted())
        expectExported ("pthread_mutex_lock", reinterpret_cast<void*> (&pthread_mutex_lock));
}
} // namespace
