// The run of the wrapper, with ports connected or not, allocates nothing and takes no lock of its
// own beyond the processor's callback lock that JUCE's wrapper holds around each block.
#include "Lv2TestSupport.h"

#include "support/RealtimeGuard.h"

namespace gouge::lv2test
{
namespace
{
struct WiringCase
{
    const char* name;
    bool sidechain, outputs, atomPorts;
};

const WiringCase wirings[]{
    {"EverythingConnected", true, true, true},
    {"SidechainUnconnected", false, true, true},
    {"OutputsAndAtomPortsUnconnected", true, false, false},
};

void PrintTo (const WiringCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class Lv2Realtime : public ::testing::TestWithParam<WiringCase>
{
};

TEST_P (Lv2Realtime, RunNeitherAllocatesNorLocksBeyondTheCallbackLock)
{
    const auto& wiring = GetParam();
    const auto input = makeBassLine (48000.0, 512);
    const auto kicks = makeKickDrums (48000.0, 512);
    Stereo output (512);

    Lv2Instance instance (getBundle(), {48000.0, 512});
    ASSERT_TRUE (instance.isValid());
    instance.connect ("input_l", const_cast<float*> (input.left.data()));
    instance.connect ("input_r", const_cast<float*> (input.right.data()));
    instance.connect ("sidechain_l", wiring.sidechain ? const_cast<float*> (kicks.left.data()) : nullptr);
    instance.connect ("sidechain_r", wiring.sidechain ? const_cast<float*> (kicks.right.data()) : nullptr);
    instance.connect ("output_l", wiring.outputs ? output.left.data() : nullptr);
    instance.connect ("output_r", wiring.outputs ? output.right.data() : nullptr);
    if (wiring.atomPorts)
        instance.connectAtomPorts();
    instance.activate();
    instance.run (512); // the thread's first block sets up its thread-local storage

    const uint32_t lengths[]{512, 1, 0, 300, 64};
    test::RealtimeCounts counts;
    {
        const test::RealtimeGuard guard;
        for (const auto length : lengths)
            instance.run (length);
        counts = guard.getCounts();
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.deallocations, 0);
    if (test::locksAreCounted())
    {
        EXPECT_EQ (counts.libraryLocks, (int64_t)std::size (lengths));
    }
}

INSTANTIATE_TEST_SUITE_P (Wirings, Lv2Realtime, ::testing::ValuesIn (wirings),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
} // namespace
} // namespace gouge::lv2test
