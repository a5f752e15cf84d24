#pragma once

#include "Lv2TestHost.h"
#include "support/HostSignalTestSupport.h"

namespace gouge::lv2test
{
using namespace hosttest; // the signals, schedules, reference and comparison shared with the CLAP host tests

/** The built bundle, loaded once per test program. */
inline Lv2Bundle& getBundle()
{
    static Lv2Bundle bundle;
    return bundle;
}
} // namespace gouge::lv2test
