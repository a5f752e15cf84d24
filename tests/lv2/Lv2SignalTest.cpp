// The LV2 in a plain lilv host gives, sample for sample, what the plug-in's processor gives when a
// VST3 host or the offline renderer drives it, however the host connects its ports.
#include "HostRun.h"
#include "Lv2TestSupport.h"

namespace gouge::lv2test
{
namespace
{
//==============================================================================
struct ConnectionCase
{
    const char* name;
    HostBehaviour host;
    bool sidechainFed;     // false: the sidechain ports are never connected
    double sidechainUntil; // seconds; the sidechain is unplugged there
    double outputsFrom;    // seconds; the outputs are unconnected before
};

HostBehaviour with (bool HostBehaviour::*flag, bool value)
{
    HostBehaviour host;
    host.*flag = value;
    return host;
}

const ConnectionCase connectionCases[]{
    {"EverythingConnected", {}, true, 1e9, 0.0},
    {"SidechainUnconnected", {}, false, 1e9, 0.0},
    {"SidechainUnpluggedMidway", {}, true, 0.3, 0.0},
    {"InPlace", with (&HostBehaviour::inPlace, true), true, 1e9, 0.0},
    {"AtomPortsUnconnected", with (&HostBehaviour::atomPorts, false), true, 1e9, 0.0},
    {"OutputsUnconnectedAtFirst", {}, true, 1e9, 0.2},
    {"ZeroLengthRunsBetweenBlocks", with (&HostBehaviour::zeroLengthRuns, true), true, 1e9, 0.0},
    {"ConnectedOnceBeforeActivate", with (&HostBehaviour::connectEveryBlock, false), true, 1e9, 0.0},
    {"RunWithoutActivate", with (&HostBehaviour::activates, false), true, 1e9, 0.0},
};

void PrintTo (const ConnectionCase& connection, std::ostream* stream) { *stream << connection.name; }

const double connectionRates[]{44100.0, 48000.0, 96000.0, 37800.0};

class Lv2Connections : public ::testing::TestWithParam<std::tuple<ConnectionCase, double>>
{
};

TEST_P (Lv2Connections, OutputEqualsTheProcessorDrivenDirectly)
{
    const auto& [connection, rate] = GetParam();
    const auto length = (size_t)(0.6 * rate);
    const auto bass = makeBassLine (rate, length);
    const auto kicks = makeKickDrums (rate, length);

    Schedule schedule{rate, varyingBlocks};
    schedule.sidechainUntil = (size_t)(connection.sidechainUntil * rate);
    auto host = connection.host;
    host.outputsFrom = varyingBlocks.firstStartFrom ((size_t)(connection.outputsFrom * rate), length);
    const Stereo* sidechain = connection.sidechainFed ? &kicks : nullptr;

    const auto hosted = runInHost (getBundle(), schedule, host, bass, sidechain);

    // The reference sees the same block boundaries; in the processor an unconnected sidechain is
    // a disabled sidechain bus, and an unplugged one a block without sidechain channels. Outputs
    // left unconnected still run the plug-in: only what is written later is compared.
    const auto reference = processDirectly (schedule, bass, sidechain);
    expectSameSamples (hosted, reference, host.outputsFrom);

    // And the sidechain really acted where it was fed.
    if (connection.sidechainFed)
    {
        EXPECT_FALSE (sameSamples (reference, processDirectly (schedule, bass, nullptr)));
    }
}

INSTANTIATE_TEST_SUITE_P (HostWays, Lv2Connections,
                          ::testing::Combine (::testing::ValuesIn (connectionCases),
                                              ::testing::ValuesIn (connectionRates)),
                          [] (const auto& paramInfo)
                          {
                              return std::string (std::get<0> (paramInfo.param).name) + "_" +
                                     std::to_string ((int)std::get<1> (paramInfo.param));
                          });
} // namespace
} // namespace gouge::lv2test
