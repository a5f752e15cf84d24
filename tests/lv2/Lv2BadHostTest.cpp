// Hosts that offer too little or too odd an environment get a clean refusal (no instance), and
// hosts that run the plug-in carelessly get sound or silence, never a crash.
#include "Lv2TestSupport.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace gouge::lv2test
{
namespace
{
// The body takes its size from Value, so a row has to pass the exact C++ type its atom type stands
// for: int64_t{8192} gives the eight bytes of a Long, where a plain 8192 would give only an int's.
template <typename Value> HostOffer withMaxBlockLengthAtom (const char* type, Value value)
{
    HostOffer offer;
    offer.maxBlockLengthType = type;
    offer.maxBlockLengthBody.resize (sizeof (Value));
    std::memcpy (offer.maxBlockLengthBody.data(), &value, sizeof (Value));
    return offer;
}

// Each row starts from the default offer and alters only what its lambda touches, so a refusal can
// be put down to that one change. The parameter is a plain function pointer, which means the
// lambdas can't capture anything.
HostOffer offering (void (*change) (HostOffer&))
{
    HostOffer offer;
    change (offer);
    return offer;
}

struct OfferCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    HostOffer offer;
    bool accepted;
};

// The limits are pinned from both sides. A block length of 1 << 20 (1048576) is taken and 1048577
// refused; a sample rate of 10.0e6 is taken and 10000001 refused. Moving a limit in the plug-in
// means changing both of its rows.
const OfferCase offerCases[]{
    // What a host must offer: the features the manifest lists as required, and a block bound.
    {"NoFeaturesAtAll",
     offering ([] (HostOffer& o) { o.offerUridMap = o.offerOptions = o.offerBoundedBlockLength = false; }), false},
    {"NoUridMap", offering ([] (HostOffer& o) { o.offerUridMap = false; }), false},
    {"NoOptions", offering ([] (HostOffer& o) { o.offerOptions = false; }), false},
    {"NoBoundedBlockLength", offering ([] (HostOffer& o) { o.offerBoundedBlockLength = false; }), false},
    {"NoMaxBlockLength", offering ([] (HostOffer& o) { o.offerMaxBlockLength = false; }), false},
    {"MaxBlockLengthAString", withMaxBlockLengthAtom (LV2_ATOM__String, 'x'), false},
    // Odd values no block can be prepared for.
    {"MaxBlockLengthZero", offering ([] (HostOffer& o) { o.maxBlockLength = 0; }), false},
    {"MaxBlockLengthNegative", offering ([] (HostOffer& o) { o.maxBlockLength = -512; }), false},
    {"MaxBlockLengthLargestInt",
     offering ([] (HostOffer& o) { o.maxBlockLength = std::numeric_limits<int32_t>::max(); }), false},
    {"MaxBlockLengthHugeLong", withMaxBlockLengthAtom (LV2_ATOM__Long, int64_t{1} << 40), false},
    {"MaxBlockLengthNaNFloat", withMaxBlockLengthAtom (LV2_ATOM__Float, std::nanf ("")), false},
    {"MaxBlockLengthJustOverTheLargest", offering ([] (HostOffer& o) { o.maxBlockLength = (1 << 20) + 1; }), false},
    {"SampleRateZero", offering ([] (HostOffer& o) { o.sampleRate = 0.0; }), false},
    {"SampleRateNegative", offering ([] (HostOffer& o) { o.sampleRate = -48000.0; }), false},
    {"SampleRateNaN", offering ([] (HostOffer& o) { o.sampleRate = std::nan (""); }), false},
    {"SampleRateInfinite", offering ([] (HostOffer& o) { o.sampleRate = std::numeric_limits<double>::infinity(); }),
     false},
    {"SampleRateMinusInfinite",
     offering ([] (HostOffer& o) { o.sampleRate = -std::numeric_limits<double>::infinity(); }), false},
    {"SampleRateJustOverTenMegahertz", offering ([] (HostOffer& o) { o.sampleRate = 10.0e6 + 1.0; }), false},
    {"SampleRateHuge", offering ([] (HostOffer& o) { o.sampleRate = 1.0e300; }), false},
    // Unusual but sound offers are taken.
    {"MaxBlockLengthOne", offering ([] (HostOffer& o) { o.maxBlockLength = 1; }), true},
    {"MaxBlockLengthTheLargest", offering ([] (HostOffer& o) { o.maxBlockLength = 1 << 20; }), true},
    {"MaxBlockLengthAFloat", withMaxBlockLengthAtom (LV2_ATOM__Float, 4096.0f), true},
    {"MaxBlockLengthALong", withMaxBlockLengthAtom (LV2_ATOM__Long, int64_t{8192}), true},
    {"SampleRateOdd", offering ([] (HostOffer& o) { o.sampleRate = 11025.0; }), true},
    {"SampleRateTenMegahertz", offering ([] (HostOffer& o) { o.sampleRate = 10.0e6; }), true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OfferCase; without it a failure would print the struct's raw bytes.
void PrintTo (const OfferCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class Lv2HostOffers : public ::testing::TestWithParam<OfferCase>
{
};

TEST_P (Lv2HostOffers, RefusedCleanlyOrTaken)
{
    const auto& offerCase = GetParam();
    // A refusal must still leave an object that can answer isValid. An exception escaping from
    // here would fail the row, even one that expects a refusal.
    Lv2Instance instance (getBundle(), offerCase.offer);
    EXPECT_EQ (instance.isValid(), offerCase.accepted);
}

INSTANTIATE_TEST_SUITE_P (Offers, Lv2HostOffers, ::testing::ValuesIn (offerCases),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

// Goes through the calls in an order a careful host would avoid: a run before activate, runs with
// no port connected, then connections made while the instance is already active.
TEST (Lv2CarelessHost, RunsWithNothingConnectedThenWithEverything)
{
    Lv2Instance instance (getBundle(), {48000.0, 256});
    ASSERT_TRUE (instance.isValid());

    // Not even the control ports: every pointer the plug-in holds is null.
    instance.run (256);
    instance.activate();
    // The lengths vary but stay within the 256 announced above, so what is tried here is missing
    // ports and an empty run, not an oversized block.
    for (const uint32_t length : {256u, 0u, 1u, 100u})
        instance.run (length);

    // Both input ports can share one buffer because the plug-in only reads from it; the outputs
    // get one each.
    std::vector<float> input (256, 0.25f), sidechain (256, 0.5f), left (256), right (256);
    instance.connect ("input_l", input.data());
    instance.connect ("input_r", input.data());
    instance.connect ("sidechain_l", sidechain.data());
    instance.connect ("sidechain_r", sidechain.data());
    instance.connect ("output_l", left.data());
    instance.connect ("output_r", right.data());
    instance.connectAtomPorts();
    instance.run (256);

    EXPECT_TRUE (allFinite (left) && allFinite (right));
    // The output buffer began as zeros, which would also pass the finite check. A last sample
    // other than zero shows that the run wrote right up to the end of the block.
    EXPECT_NE (left[255], 0.0f); // the input comes through
}

TEST (Lv2CarelessHost, OnlyZeroLengthRunsLeaveTheOutputsUntouched)
{
    Lv2Instance instance (getBundle(), {44100.0, 64});
    ASSERT_TRUE (instance.isValid());

    // 7.0 is neither silence nor the 0.25 of the input, so clearing the outputs or copying the
    // input through would both show in the exact comparison below.
    std::vector<float> input (64, 0.25f), left (64, 7.0f), right (64, 7.0f);
    instance.connect ("input_l", input.data());
    instance.connect ("input_r", input.data());
    instance.connect ("output_l", left.data());
    instance.connect ("output_r", right.data());
    instance.connectAtomPorts();
    instance.activate();
    for (int run = 0; run < 4; ++run)
        instance.run (0);
    instance.deactivate();

    EXPECT_EQ (left, std::vector<float> (64, 7.0f));
    EXPECT_EQ (right, std::vector<float> (64, 7.0f));
}
} // namespace
} // namespace gouge::lv2test
