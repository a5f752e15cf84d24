// A misbehaving VST3 host, row by row, on the built bundle's own VST3 interfaces (reached through
// the framework's hosting of it): parameter values that are no finite number or lie outside 0..1
// (by the controller, by the process call's parameter changes, by text), states that are not ours
// (cut, garbage, another plug-in's, empty, too long, endless), setups no processing can run with,
// and blocks whose buffers are missing. CTest runs every row in its own process, so a crash fails
// that row alone.
#include "HostedPlugin.h"
#include "PluginState.h"
#include "StressSignals.h"
#include "engine/StateTextGuard.h"
#include "support/MisbehavingHostSupport.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace gouge::stress;
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// What the plug-in reads of a host's state stream at most (its getLargestStateSize()).
constexpr std::int64_t largestState = 2 * (std::int64_t)StateTextGuard::maxStateBytes;
// A stream the plug-in should stop reading at about largestState ends here anyway, so that a
// plug-in that reads on fails its row instead of filling the machine's memory.
constexpr std::int64_t endlessStreamSafetyStop = std::int64_t{1} << 30;

bool sameIid (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

/** An object of the host's that lives on the test's stack: counted references change nothing. */
#define GOUGE_STACK_REFERENCES                                                                                         \
    uint32 PLUGIN_API addRef() override { return 1; }                                                                  \
    uint32 PLUGIN_API release() override { return 1; }

/** The host's stream: bytes to read (a state) or the bytes the plug-in writes (getState). It can
    hide its size (no ISizeableStream), report a size of its own, give its bytes a few at a time,
    or go on without end after them. It records what the plug-in asked of it. */
class HostStream final : public IBStream, public ISizeableStream
{
public:
    struct Shape
    {
        bool sizeable = true;
        std::optional<std::int64_t> reportedSize; // otherwise the true size (endless: the safety stop)
        int32 mostPerRead = std::numeric_limits<int32>::max();
        bool endless = false;
    };

    HostStream() = default;
    HostStream (std::vector<char> content, Shape shapeIn)
        : bytes (std::move (content))
        , shape (shapeIn)
    {
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (shape.sizeable && sameIid (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    GOUGE_STACK_REFERENCES

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        largestRequest = std::max<std::int64_t> (largestRequest, numBytes);
        const std::int64_t available =
            shape.endless ? endlessStreamSafetyStop - position : (std::int64_t)bytes.size() - position;
        const auto count = (int32)std::clamp<std::int64_t> (std::min<std::int64_t> (numBytes, shape.mostPerRead), 0,
                                                            std::max<std::int64_t> (available, 0));
        for (int32 i = 0; i < count; ++i)
        {
            const auto at = position + i;
            static_cast<char*> (buffer)[i] = at < (std::int64_t)bytes.size() ? bytes[(size_t)at] : 'x';
        }
        position += count;
        bytesGiven += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return count > 0 || numBytes == 0 ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* from = static_cast<const char*> (buffer);
        bytes.resize (std::max (bytes.size(), (size_t)(position + numBytes)));
        std::copy (from, from + numBytes, bytes.begin() + position);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const std::int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : size();
        if (base + pos < 0)
            return kResultFalse;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& sizeOut) override
    {
        sizeOut = size();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

    const std::vector<char>& getBytes() const { return bytes; }
    std::int64_t getBytesGiven() const { return bytesGiven; }
    std::int64_t getLargestRequest() const { return largestRequest; }

private:
    std::int64_t size() const
    {
        return shape.reportedSize.value_or (shape.endless ? endlessStreamSafetyStop : (std::int64_t)bytes.size());
    }

    std::vector<char> bytes;
    Shape shape;
    std::int64_t position = 0, bytesGiven = 0, largestRequest = 0;
};

/** A block's parameter changes: one point at the block's start for each parameter named. */
class BlockChanges final : public Vst::IParameterChanges
{
public:
    void add (Vst::ParamID id, Vst::ParamValue value) { queues.push_back ({id, value}); }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        *object = sameIid (iid, FUnknown::iid) || sameIid (iid, Vst::IParameterChanges::iid) ? this : nullptr;
        return *object != nullptr ? kResultOk : kNoInterface;
    }
    GOUGE_STACK_REFERENCES

    int32 PLUGIN_API getParameterCount() override { return (int32)queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32)queues.size() ? &queues[(size_t)index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    class Queue final : public Vst::IParamValueQueue
    {
    public:
        Queue (Vst::ParamID idIn, Vst::ParamValue valueIn)
            : id (idIn)
            , value (valueIn)
        {
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            *object = sameIid (iid, FUnknown::iid) || sameIid (iid, Vst::IParamValueQueue::iid) ? this : nullptr;
            return *object != nullptr ? kResultOk : kNoInterface;
        }
        GOUGE_STACK_REFERENCES

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& valueOut) override
        {
            if (index != 0)
                return kResultFalse;
            sampleOffset = 0;
            valueOut = value;
            return kResultTrue;
        }
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    private:
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    std::vector<Queue> queues;
};

/** What is wrong with a block's buffers. */
enum class BufferFault
{
    none,
    mainInputWithoutChannelList,
    mainInputWithANullChannel,
    sidechainWithoutChannelList,
    sidechainWithANullChannel,
    outputWithoutChannelList,
    outputWithANullChannel,
    noInputBusList,
    noOutputBusList,
};

// The framework's binary XML helpers are protected statics of AudioProcessor.
struct BinaryXml : juce::AudioProcessor
{
    using juce::AudioProcessor::getXmlFromBinary;
};

/** The parameter values (their text, by ID) in the plug-in's own state block; empty when it holds none. */
std::map<juce::String, juce::String> valueTextsInState (const std::vector<char>& state)
{
    std::map<juce::String, juce::String> values;
    if (const auto xml = BinaryXml::getXmlFromBinary (state.data(), (int)state.size()))
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getStringAttribute ("value");
    return values;
}

/** Empty when every value in the state is written as a finite number; otherwise the first that is not. */
std::string findValueThatIsNoNumber (const std::vector<char>& state)
{
    const auto values = valueTextsInState (state);
    if (values.empty())
        return "the state holds no parameter values";
    for (const auto& [id, text] : values)
        if (! text.containsOnly ("0123456789+-.eE") || ! std::isfinite (text.getDoubleValue()))
            return (id + " = " + text).toStdString();
    return "";
}

/** One instance of the bundle as a VST3 host drives it: the framework's hosting loads and prepares
    it (48 kHz, 512-sample blocks, sidechain on), and the test reaches its IComponent,
    IAudioProcessor and an IEditController of its own, connected to the component as a host connects
    the one it creates. Blocks of the stress signals go through IAudioProcessor::process. */
class Vst3Rig
{
public:
    Vst3Rig()
    {
        if (! plugin.isLoaded() || ! plugin.setSidechainEnabled (true))
            return;
        plugin.get().prepareToPlay (sampleRate, blockSize);

        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;
        plugin.get().getExtensions (visitor);
        component = visitor.component;
        if (component == nullptr ||
            component->queryInterface (Vst::IAudioProcessor::iid, (void**)&processor) != kResultOk)
            return;

        createController();
        if (controller == nullptr)
            return;

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            controller->getParameterInfo (i, info);
            parameters.push_back (info);
        }

        scratch.setSize (4, blockSize * 4);
        for (auto& channel : outputs)
            channel.resize ((size_t)blockSize * 4);
    }

    ~Vst3Rig()
    {
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->disconnect (componentPoint);
        for (auto* point : {controllerPoint, componentPoint})
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (processor != nullptr)
            processor->release();
        if (factory != nullptr)
            factory->release();
        if (library != nullptr)
            dlclose (library);
    }

    bool isReady() const { return controller != nullptr && ! parameters.empty(); }

    /** The next numSamples of the stress signals through process(), with the fault given; what
        the plug-in returned. The output is in output(). */
    tresult process (int numSamples, Vst::IParameterChanges* changes = nullptr, BufferFault fault = BufferFault::none)
    {
        fillInputs (scratch, numSamples, sampleRate, samplesDone, true);
        samplesDone += numSamples;

        // Every output sample starts as a value the plug-in would not write, so that one it
        // left alone shows.
        for (auto& channel : outputs)
            std::fill (channel.begin(), channel.end(), 0.25f);

        std::array<float*, 2> mainIn{scratch.getWritePointer (0), scratch.getWritePointer (1)};
        std::array<float*, 2> sideIn{scratch.getWritePointer (2), scratch.getWritePointer (3)};
        std::array<float*, 2> out{outputs[0].data(), outputs[1].data()};
        std::array<Vst::AudioBusBuffers, 2> inputBuses{};
        Vst::AudioBusBuffers outputBus{};
        inputBuses[0].numChannels = inputBuses[1].numChannels = outputBus.numChannels = 2;
        inputBuses[0].channelBuffers32 = mainIn.data();
        inputBuses[1].channelBuffers32 = sideIn.data();
        outputBus.channelBuffers32 = out.data();

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputBuses.data();
        data.outputs = &outputBus;
        data.inputParameterChanges = changes;

        switch (fault)
        {
            case BufferFault::none:
                break;
            case BufferFault::mainInputWithoutChannelList:
                inputBuses[0].channelBuffers32 = nullptr;
                break;
            case BufferFault::mainInputWithANullChannel:
                mainIn[1] = nullptr;
                break;
            case BufferFault::sidechainWithoutChannelList:
                inputBuses[1].channelBuffers32 = nullptr;
                break;
            case BufferFault::sidechainWithANullChannel:
                sideIn[0] = nullptr;
                break;
            case BufferFault::outputWithoutChannelList:
                outputBus.channelBuffers32 = nullptr;
                break;
            case BufferFault::outputWithANullChannel:
                out[1] = nullptr;
                break;
            case BufferFault::noInputBusList:
                data.inputs = nullptr;
                break;
            case BufferFault::noOutputBusList:
                data.outputs = nullptr;
                break;
        }

        lastLength = numSamples;
        return processor->process (data);
    }

    /** Moves the stress signals on without a block, as for a block the plug-in never processed. */
    void skipSignals (int numSamples) { samplesDone += numSamples; }

    /** One output channel of the last block. */
    std::vector<float> output (int channel) const
    {
        return {outputs[(size_t)channel].begin(), outputs[(size_t)channel].begin() + lastLength};
    }

    /** The component's state (IComponent::getState). */
    std::vector<char> saveState()
    {
        HostStream stream;
        EXPECT_EQ (component->getState (&stream), kResultTrue);
        return stream.getBytes();
    }

    /** Offers a setup between a deactivation and an activation, as a host does; what setupProcessing said. */
    tresult setUp (double rate, int32 maxBlock)
    {
        processor->setProcessing (false);
        component->setActive (false);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, rate};
        const auto result = processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
        return result;
    }

    /** Every parameter the controller lists (the wrapper's bypass too), or only those that take
        any number (no steps: not the switches). */
    std::vector<Vst::ParamID> parameterIds (bool numbersOnly = false) const
    {
        std::vector<Vst::ParamID> ids;
        for (const auto& info : parameters)
            if (! numbersOnly || info.stepCount == 0)
                ids.push_back (info.id);
        return ids;
    }

    HostedPlugin plugin;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    std::vector<Vst::ParameterInfo> parameters;

private:
    void createController()
    {
        // The framework's hosting has the module loaded already; this finds the same one.
        juce::Array<juce::File> modules;
        juce::File (GOUGE_VST3_BUNDLE)
            .getChildFile ("Contents")
            .findChildFiles (modules, juce::File::findFiles, true, "*.so");
        if (modules.size() != 1)
            return;
        library = dlopen (modules[0].getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
        auto* getFactory = library != nullptr ? (IPluginFactory * (*)()) dlsym (library, "GetPluginFactory") : nullptr;
        factory = getFactory != nullptr ? getFactory() : nullptr;
        TUID controllerClass{};
        if (factory == nullptr || component->getControllerClassId (controllerClass) != kResultTrue)
            return;

        void* created = nullptr;
        if (factory->createInstance (controllerClass, Vst::IEditController::iid, &created) != kResultOk ||
            created == nullptr)
            return;
        controller = static_cast<Vst::IEditController*> (created);
        controller->initialize (nullptr);

        if (controller->queryInterface (Vst::IConnectionPoint::iid, (void**)&controllerPoint) != kResultOk ||
            component->queryInterface (Vst::IConnectionPoint::iid, (void**)&componentPoint) != kResultOk)
            return;
        controllerPoint->connect (componentPoint);
    }

    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    juce::AudioBuffer<float> scratch;
    std::array<std::vector<float>, 2> outputs;
    std::int64_t samplesDone = 0;
    int lastLength = 0;
};

/** Runs blocks through both instances and checks their outputs bit for bit; false at the first difference. */
bool expectSameOutputs (Vst3Rig& tested, Vst3Rig& reference, int blocks, int length, const std::string& context)
{
    for (int block = 0; block < blocks; ++block)
    {
        EXPECT_EQ (tested.process (length), kResultTrue) << context;
        EXPECT_EQ (reference.process (length), kResultTrue) << context;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto actual = tested.output (channel);
            const auto expected = reference.output (channel);
            for (size_t i = 0; i < actual.size(); ++i)
            {
                if (! std::isfinite (actual[i]))
                {
                    ADD_FAILURE() << context << ": block " << block << ", channel " << channel << ", sample " << i
                                  << " is " << actual[i];
                    return false;
                }
                if (std::memcmp (&actual[i], &expected[i], sizeof (float)) != 0)
                {
                    ADD_FAILURE() << context << ": block " << block << ", channel " << channel << ", sample " << i
                                  << " is " << actual[i] << " where the reference gives " << expected[i];
                    return false;
                }
            }
        }
    }
    return true;
}

//==============================================================================
// Parameter values.

enum class ValueRoute
{
    setParamNormalized, // the controller, as a host's automation or generic editor sets it
    processChanges,     // the process call's inputParameterChanges
};

struct ValueCase
{
    std::string name;
    ValueRoute route;
    double value;
    std::optional<double> takenAs; // none: the value must be ignored

    friend void PrintTo (const ValueCase& row, std::ostream* os) { *os << row.name; }
};

std::vector<ValueCase> valueCases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double value;
        std::optional<double> takenAs;
    } values[] = {
        {"NaN", nan, std::nullopt},
        {"PlusInfinity", infinity, std::nullopt},
        {"MinusInfinity", -infinity, std::nullopt},
        {"AboveOne", 1.5, 1.0},
        {"BelowZero", -0.5, 0.0},
    };
    std::vector<ValueCase> cases;
    for (const auto& [name, value, takenAs] : values)
    {
        cases.push_back ({std::string (name) + "BySetParamNormalized", ValueRoute::setParamNormalized, value, takenAs});
        cases.push_back ({std::string (name) + "ByProcessChanges", ValueRoute::processChanges, value, takenAs});
    }
    return cases;
}

class MisbehavingVst3HostValues : public ::testing::TestWithParam<ValueCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
        ASSERT_TRUE (reference.isReady()) << reference.plugin.getLoadError();
        ASSERT_GE (tested.parameterIds().size(), pluginParameters.size());
    }

    /** The value reaches every parameter of the instance by the route given, before its next block. */
    static void send (Vst3Rig& rig, ValueRoute route, double value, const std::vector<Vst::ParamID>& ids)
    {
        BlockChanges changes;
        for (const auto id : ids)
        {
            if (route == ValueRoute::setParamNormalized)
                rig.controller->setParamNormalized (id, value);
            else
                changes.add (id, value);
        }
        EXPECT_EQ (rig.process (blockSize, route == ValueRoute::processChanges ? &changes : nullptr), kResultTrue);
    }

    Vst3Rig tested, reference;
};

TEST_P (MisbehavingVst3HostValues, AreIgnoredOrClampedAndTheOutputStaysAsWithout)
{
    const auto& row = GetParam();
    const auto ids = tested.parameterIds();
    ASSERT_TRUE (expectSameOutputs (tested, reference, 8, blockSize, "before the value"));

    std::map<Vst::ParamID, Vst::ParamValue> before;
    for (const auto id : ids)
        before[id] = tested.controller->getParamNormalized (id);
    const auto stateBefore = valueTextsInState (tested.saveState());

    send (tested, row.route, row.value, ids);
    if (row.takenAs.has_value())
        send (reference, row.route, *row.takenAs, ids);
    else
        EXPECT_EQ (reference.process (blockSize), kResultTrue);

    // What the host reads back is a finite number, and what its controller took (the process
    // call's changes are the host's own, which its controller already has).
    for (const auto id : ids)
    {
        const auto value = tested.controller->getParamNormalized (id);
        ASSERT_TRUE (std::isfinite (value)) << "parameter " << id << " reads " << value;
        if (row.route == ValueRoute::setParamNormalized)
            EXPECT_EQ (value, row.takenAs.value_or (before[id])) << "parameter " << id;
    }

    EXPECT_TRUE (expectSameOutputs (tested, reference, 16, blockSize, "after the value"));
    const auto stateAfter = tested.saveState();
    EXPECT_EQ (findValueThatIsNoNumber (stateAfter), "");
    // A clamped value arrived (so the route reaches the parameters); an ignored one changed nothing.
    if (row.takenAs.has_value())
        EXPECT_NE (valueTextsInState (stateAfter), stateBefore);
    else
        EXPECT_EQ (valueTextsInState (stateAfter), stateBefore);
}

INSTANTIATE_TEST_SUITE_P (EveryRoute, MisbehavingVst3HostValues, ::testing::ValuesIn (valueCases()),
                          [] (const auto& info) { return info.param.name; });

//==============================================================================
// Parameter texts (a host's generic editor: getParamValueByString, then setParamNormalized).

struct TextCase
{
    const char* name;
    const char* text; // nullptr: the plug-in's own text for the value 0.25
    bool accepted;

    friend void PrintTo (const TextCase& row, std::ostream* os) { *os << row.name; }
};

class MisbehavingVst3HostTexts : public ::testing::TestWithParam<TextCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
        ASSERT_TRUE (reference.isReady()) << reference.plugin.getLoadError();
    }

    Vst3Rig tested, reference;
};

TEST_P (MisbehavingVst3HostTexts, ThatReadAsNoNumberAreRefused)
{
    const auto& row = GetParam();
    const auto ids = tested.parameterIds (true);
    ASSERT_FALSE (ids.empty());

    for (const auto id : ids)
    {
        std::u16string text;
        if (row.text != nullptr)
            text = std::u16string (row.text, row.text + std::strlen (row.text));
        else
        {
            Vst::String128 own{};
            ASSERT_EQ (tested.controller->getParamStringByValue (id, 0.25, own), kResultTrue);
            text = reinterpret_cast<const char16_t*> (own);
        }

        Vst::ParamValue value = 0.75;
        const auto result = tested.controller->getParamValueByString (id, text.data(), value);
        ASSERT_TRUE (std::isfinite (value)) << "parameter " << id << " got " << value;
        if (! row.accepted)
        {
            EXPECT_EQ (result, kResultFalse) << "parameter " << id << " took the text as " << value;
            continue;
        }

        ASSERT_EQ (result, kResultTrue) << "parameter " << id;
        EXPECT_NEAR (value, 0.25, 0.01) << "parameter " << id;
        // The host sets what the text gave; the reference gets that value by number.
        tested.controller->setParamNormalized (id, value);
        reference.controller->setParamNormalized (id, value);
    }

    EXPECT_TRUE (expectSameOutputs (tested, reference, 16, blockSize, "after the texts"));
    EXPECT_EQ (findValueThatIsNoNumber (tested.saveState()), "");
}

INSTANTIATE_TEST_SUITE_P (EveryText, MisbehavingVst3HostTexts,
                          ::testing::Values (TextCase{"NaN", "nan", false}, TextCase{"Infinity", "inf", false},
                                             TextCase{"MinusInfinity", "-inf", false},
                                             TextCase{"PastTheLargestFloat", "1e999", false},
                                             TextCase{"ThePluginsOwnText", nullptr, true}),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// States (IComponent::setState).

struct StateCase
{
    const char* name;
    // The stream the host offers, made from a real state of another instance.
    std::function<HostStream (const std::vector<char>& realState)> makeStream;
    bool loads;

    friend void PrintTo (const StateCase& row, std::ostream* os) { *os << row.name; }
};

std::vector<char> withLengthOfPrivateData (std::vector<char> state, std::uint64_t length)
{
    // The wrapper's tail: ..., the private data's length (8 bytes, little-endian), "JUCEPrivateData".
    const size_t lengthAt = state.size() - std::strlen ("JUCEPrivateData") - sizeof (length);
    std::memcpy (state.data() + lengthAt, &length, sizeof (length));
    return state;
}

std::vector<char> anotherPluginsState()
{
    const auto bytes = gouge::hosttest::anotherPluginsState();
    return {bytes.begin(), bytes.end()};
}

std::vector<char> garbage (size_t size)
{
    std::vector<char> bytes (size);
    juce::Random random (7);
    for (auto& byte : bytes)
        byte = (char)random.nextInt (256);
    return bytes;
}

std::vector<StateCase> stateCases()
{
    using Shape = HostStream::Shape;
    auto keep = [] (std::vector<char> bytes, Shape shape) { return HostStream (std::move (bytes), shape); };
    return {
        {"RealState", [=] (const auto& real) { return keep (real, {}); }, true},
        {"RealStateInSmallReads", [=] (const auto& real) { return keep (real, {.mostPerRead = 100}); }, true},
        {"RealStateWithoutStreamSize", [=] (const auto& real) { return keep (real, {.sizeable = false}); }, true},
        {"TruncatedToHalf",
         [=] (const auto& real) {
             return keep ({real.begin(), real.begin() + (long)real.size() / 2}, {});
         },
         false},
        {"PrivateDataLongerThanTheState",
         [=] (const auto& real) { return keep (withLengthOfPrivateData (real, 1u << 20), {}); }, false},
        {"PrivateDataOfImpossibleLength",
         [=] (const auto& real) { return keep (withLengthOfPrivateData (real, ~std::uint64_t{0} - 7), {}); }, false},
        {"GarbageBytes", [=] (const auto&) { return keep (garbage (4096), {}); }, false},
        {"AnotherPluginsState", [=] (const auto&) { return keep (anotherPluginsState(), {}); }, false},
        {"EmptyStream", [=] (const auto&) { return keep ({}, {}); }, false},
        {"LongerThanTheBound",
         [=] (const auto& real)
         {
             auto bytes = real;
             bytes.resize ((size_t)largestState + 1, ' ');
             return keep (bytes, {});
         },
         false},
        {"EndlessStream", [=] (const auto& real) { return keep (real, {.sizeable = false, .endless = true}); }, false},
        {"EndlessStreamReportingAHugeSize",
         [=] (const auto& real) { return keep (real, {.reportedSize = 99 << 20, .endless = true}); }, false},
    };
}

class MisbehavingVst3HostStates : public ::testing::TestWithParam<StateCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
        ASSERT_TRUE (source.isReady()) << source.plugin.getLoadError();

        // Both away from their defaults, each differently, so that a reset or a load shows.
        const auto ids = tested.parameterIds (true);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            tested.controller->setParamNormalized (ids[i], 0.2 + 0.05 * (double)i);
            source.controller->setParamNormalized (ids[i], 0.7 - 0.05 * (double)i);
        }
    }

    Vst3Rig tested, source;
};

TEST_P (MisbehavingVst3HostStates, LoadOrAreRefusedWithNothingChanged)
{
    const auto& row = GetParam();
    const auto realState = source.saveState();
    ASSERT_FALSE (valueTextsInState (realState).empty());
    const auto before = tested.saveState();
    ASSERT_NE (valueTextsInState (before), valueTextsInState (realState));

    auto stream = row.makeStream (realState);
    const auto result = tested.component->setState (&stream);

    // However the stream goes on, no more than the largest state and a reader's block of it is read.
    EXPECT_LE (stream.getBytesGiven(), largestState + 64 * 1024);
    EXPECT_LE (stream.getLargestRequest(), largestState);

    const auto after = tested.saveState();
    if (row.loads)
    {
        EXPECT_EQ (result, kResultTrue);
        EXPECT_EQ (valueTextsInState (after), valueTextsInState (realState));
    }
    else
    {
        EXPECT_EQ (result, kResultFalse);
        EXPECT_EQ (after, before) << "a refused state changed the instance's";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryStream, MisbehavingVst3HostStates, ::testing::ValuesIn (stateCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Setups (IAudioProcessor::setupProcessing).

struct SetupCase
{
    const char* name;
    double rate;
    int32 maxBlock;

    friend void PrintTo (const SetupCase& row, std::ostream* os) { *os << row.name; }
};

class MisbehavingVst3HostSetups : public ::testing::TestWithParam<SetupCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
        ASSERT_TRUE (reference.isReady()) << reference.plugin.getLoadError();
    }

    Vst3Rig tested, reference;
};

TEST_P (MisbehavingVst3HostSetups, AreRefusedAndTheLastOneStays)
{
    const auto& row = GetParam();
    ASSERT_TRUE (expectSameOutputs (tested, reference, 4, blockSize, "before the setup"));

    ASSERT_EQ (tested.setUp (row.rate, row.maxBlock), kResultFalse);
    // The reference goes through the same deactivation with no setup offered.
    reference.processor->setProcessing (false);
    reference.component->setActive (false);
    reference.component->setActive (true);
    reference.processor->setProcessing (true);
    ASSERT_TRUE (expectSameOutputs (tested, reference, 16, blockSize, "after the refused setup"));

    // A good setup still takes.
    ASSERT_EQ (tested.setUp (44100.0, 256), kResultTrue);
    ASSERT_EQ (reference.setUp (44100.0, 256), kResultTrue);
    EXPECT_TRUE (expectSameOutputs (tested, reference, 16, 256, "after a good setup"));
}

INSTANTIATE_TEST_SUITE_P (
    EverySetup, MisbehavingVst3HostSetups,
    ::testing::Values (SetupCase{"NaNRate", std::numeric_limits<double>::quiet_NaN(), blockSize},
                       SetupCase{"InfiniteRate", std::numeric_limits<double>::infinity(), blockSize},
                       SetupCase{"ZeroRate", 0.0, blockSize}, SetupCase{"NegativeRate", -48000.0, blockSize},
                       SetupCase{"RateOf1e300", 1.0e300, blockSize},
                       SetupCase{"RateJustPast10MHz", 10'000'001.0, blockSize}, SetupCase{"ZeroBlock", sampleRate, 0},
                       SetupCase{"NegativeBlock", sampleRate, -512},
                       SetupCase{"BlockJustPast2To20", sampleRate, (1 << 20) + 1},
                       SetupCase{"LargestBlock", sampleRate, std::numeric_limits<int32>::max()}),
    [] (const auto& info) { return std::string (info.param.name); });

// What real hosts and the VST3 SDK's validator use (it tries odd rates such as 1234.5678 Hz and
// 1234567.8 Hz), and the limits themselves, still take and process.
class Vst3HostUsualSetups : public ::testing::TestWithParam<SetupCase>
{
protected:
    Vst3Rig tested;
};

TEST_P (Vst3HostUsualSetups, AreTakenAndProcess)
{
    const auto& row = GetParam();
    ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
    ASSERT_EQ (tested.setUp (row.rate, row.maxBlock), kResultTrue);
    const int length = std::min (row.maxBlock, 4 * blockSize);
    for (int block = 0; block < 8; ++block)
    {
        ASSERT_EQ (tested.process (length), kResultTrue);
        for (int channel = 0; channel < 2; ++channel)
            for (const float sample : tested.output (channel))
                ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < maxOutputForUnitInput) << sample;
    }
}

std::vector<SetupCase> usualSetups()
{
    return {
        {"8000Hz", 8000.0, blockSize},
        {"11025Hz", 11025.0, blockSize},
        {"22050Hz", 22050.0, blockSize},
        {"32000Hz", 32000.0, blockSize},
        {"44100Hz", 44100.0, blockSize},
        {"88200Hz", 88200.0, blockSize},
        {"96000Hz", 96000.0, blockSize},
        {"176400Hz", 176400.0, blockSize},
        {"192000Hz", 192000.0, blockSize},
        {"384000Hz", 384000.0, blockSize},
        {"1234_5678Hz", 1234.5678, blockSize},
        {"12345_678Hz", 12345.678, blockSize},
        {"1234567_8Hz", 1234567.8, blockSize},
        {"10MHz", 10'000'000.0, blockSize},
        {"Block1", sampleRate, 1},
        {"Block32", sampleRate, 32},
        {"Block64", sampleRate, 64},
        {"Block1024", sampleRate, 1024},
        {"Block4096", sampleRate, 4096},
        {"Block8192", sampleRate, 8192},
        {"Block65536", sampleRate, 65536},
        {"Block2To20", sampleRate, 1 << 20},
    };
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Vst3HostUsualSetups, ::testing::ValuesIn (usualSetups()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Blocks without their buffers.

struct BufferCase
{
    const char* name;
    BufferFault fault;
    int length;

    friend void PrintTo (const BufferCase& row, std::ostream* os) { *os << row.name; }
};

class MisbehavingVst3HostBuffers : public ::testing::TestWithParam<BufferCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tested.isReady()) << tested.plugin.getLoadError();
        ASSERT_TRUE (reference.isReady()) << reference.plugin.getLoadError();
    }

    Vst3Rig tested, reference;
};

TEST_P (MisbehavingVst3HostBuffers, RefuseTheBlockAndLeaveTheOutputSilent)
{
    const auto& row = GetParam();
    ASSERT_TRUE (expectSameOutputs (tested, reference, 8, blockSize, "before the block"));

    // Refused: kResultFalse, every output channel the host gave silent, and the processor as if
    // the block never came (the reference never gets it).
    ASSERT_EQ (tested.process (row.length, nullptr, row.fault), kResultFalse);
    const bool outputGiven =
        row.fault != BufferFault::outputWithoutChannelList && row.fault != BufferFault::noOutputBusList;
    for (int channel = 0; channel < 2 && outputGiven; ++channel)
    {
        if (row.fault == BufferFault::outputWithANullChannel && channel == 1)
            continue;
        const auto output = tested.output (channel);
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float sample) { return sample == 0.0f; }))
            << "output channel " << channel << " was not left silent";
    }

    reference.skipSignals (row.length);
    EXPECT_TRUE (expectSameOutputs (tested, reference, 16, blockSize, "after the block"));
}

INSTANTIATE_TEST_SUITE_P (
    EveryBus, MisbehavingVst3HostBuffers,
    ::testing::Values (BufferCase{"MainInputWithoutChannelList", BufferFault::mainInputWithoutChannelList, blockSize},
                       BufferCase{"MainInputWithANullChannel", BufferFault::mainInputWithANullChannel, blockSize},
                       BufferCase{"SidechainWithoutChannelList", BufferFault::sidechainWithoutChannelList, blockSize},
                       BufferCase{"SidechainWithANullChannel", BufferFault::sidechainWithANullChannel, blockSize},
                       BufferCase{"OutputWithoutChannelList", BufferFault::outputWithoutChannelList, blockSize},
                       BufferCase{"OutputWithANullChannel", BufferFault::outputWithANullChannel, blockSize},
                       BufferCase{"NoInputBusList", BufferFault::noInputBusList, blockSize},
                       BufferCase{"NoOutputBusList", BufferFault::noOutputBusList, blockSize},
                       BufferCase{"SidechainWithoutChannelListInALongBlock", BufferFault::sidechainWithoutChannelList,
                                  3 * blockSize}),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
