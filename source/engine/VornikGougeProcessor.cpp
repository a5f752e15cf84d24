#include "VornikGougeProcessor.h"

#include "ParameterIds.h"
#include "ParameterTable.h"
#include "editor/VornikGougeEditor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
using FloatRange = juce::NormalisableRange<float>;

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::ParameterID& id, const char* name,
                                                               const char* label, FloatRange range, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (label));
}

// Shapes far beyond any state we write (about 450 bytes, a dozen tags, 21 attributes) are
// refused before the framework's XML parser sees them: it recurses once per nesting level
// (a deep block overflows the stack), its time grows faster than the size with depth and
// attribute count, and a processing instruction ("<?...?>") inside an element followed by
// text sends it into an endless loop.
constexpr int maxStateTags = 128;
constexpr int maxStateAttributes = 512;

/** Strict UTF-8 (RFC 3629): the framework's own check accepts bytes that are not continuation bytes. */
bool isWellFormedUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const unsigned lead = text[i];
        const int extra = lead < 0x80 ? 0 : (lead >= 0xc2 && lead <= 0xdf) ? 1 : (lead >= 0xe0 && lead <= 0xef) ? 2
                                         : (lead >= 0xf0 && lead <= 0xf4) ? 3 : -1;
        if (extra < 0 || i + extra >= numBytes)
            return false;

        unsigned codePoint = extra == 0 ? lead : lead & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        const unsigned smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}

/** Whether "<?" appears anywhere but in the declaration leading the text (after white space only). */
bool hasInstructionBeyondTheDeclaration (std::string_view text)
{
    const auto first = text.find ("<?");
    if (first == std::string_view::npos)
        return false;

    const bool firstLeads = text.find_first_not_of (" \t\r\n") == first;
    return ! firstLeads || text.find ("<?", first + 2) != std::string_view::npos;
}

/** Whether every '&' in the text starts a reference the framework's XML parser reads safely: one of
    the five named ones, or a decimal or hexadecimal character reference closed by ';'. The parser
    steps over whatever ends a hexadecimal reference, so one left open at the end of the text made it
    read past the text's end. The framework writes only such references. */
bool hasOnlyClosedReferences (std::string_view text)
{
    const auto isDecimal = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [] (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0; };

    // The digits from `start` on, at most `maxDigits` of them, then ';'.
    const auto digitsThenSemicolon = [&text] (std::size_t start, std::size_t maxDigits, auto isDigit)
    {
        auto end = start;
        while (end < text.size() && end - start < maxDigits && isDigit (text[end]))
            ++end;
        return end > start && end < text.size() && text[end] == ';';
    };

    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at + 1);
        const auto startsWith = [&rest] (std::string_view prefix)
        {
            return rest.size() >= prefix.size()
                   && std::equal (prefix.begin(), prefix.end(), rest.begin(),
                                  [] (char a, char b) { return std::tolower ((unsigned char) a) == std::tolower ((unsigned char) b); });
        };
        const bool named = startsWith ("amp;") || startsWith ("quot;") || startsWith ("apos;") || startsWith ("lt;")
                           || startsWith ("gt;");
        const bool hex = startsWith ("#x") && digitsThenSemicolon (at + 3, 8, isHex);
        const bool decimal = startsWith ("#") && digitsThenSemicolon (at + 2, 12, isDecimal);

        if (! (named || hex || decimal))
            return false;
    }

    return true;
}

bool isPlausibleStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > VornikGougeProcessor::maxStateBytes)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto* end = bytes + sizeInBytes;
    if (std::count (bytes, end, '<') > maxStateTags || std::count (bytes, end, '=') > maxStateAttributes)
        return false;

    // The text the framework reads: after the 8-byte header, up to the stored length.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const int textLength = juce::jlimit (0, sizeInBytes - 8, storedLength);
    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes + 8), textLength)
           && ! hasInstructionBeyondTheDeclaration ({ bytes + 8, (std::size_t) textLength })
           && hasOnlyClosedReferences ({ bytes + 8, (std::size_t) textLength });
}
} // namespace

VornikGougeProcessor::VornikGougeProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (auto& level : bandLevelDb)
        level.store (-120.0f);

    for (auto& cut : bandCutDb)
        cut.store (0.0f);

    for (std::size_t index = 0; index < gouge::parameterTable.size(); ++index)
        rawValues[index] = parameters.getRawParameterValue (gouge::parameterTable[index].id);

    outputTrimValue = rawValues[gouge::parameterIndex (ParameterIds::outputTrim)];
    bypassValue = rawValues[gouge::parameterIndex (ParameterIds::bypass)];
}

juce::AudioProcessorValueTreeState::ParameterLayout VornikGougeProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (const auto& description : gouge::parameterTable)
    {
        const juce::ParameterID id { description.id, ParameterIds::versionHint };

        if (description.isSwitch)
            params.push_back (std::make_unique<juce::AudioParameterBool> (id, description.name, description.defaultValue > 0.5f));
        else
            params.push_back (makeFloatParameter (
                id, description.name, description.unit,
                { description.start, description.end, description.interval, description.skew }, description.defaultValue));
    }

    return { params.begin(), params.end() };
}

const juce::String VornikGougeProcessor::getName() const { return "Vornik Gouge"; }

void VornikGougeProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    outputGain.reset (sampleRate, 0.02);
    outputGain.setCurrentAndTargetValue (trimGainFor (outputTrimValue->load()));
}

void VornikGougeProcessor::releaseResources() {}

float VornikGougeProcessor::trimGainFor (float trimDb) noexcept
{
    return trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
}

void VornikGougeProcessor::publishPeak (const juce::AudioBuffer<float>& mainBus, int numSamples) noexcept
{
    const float peak = mainBus.getMagnitude (0, numSamples);
    outputPeakDb.store (peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f);
}

void VornikGougeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    // A host that hands fewer channels than its layout promises must not make us read past the buffer.
    const auto inputBusFits = [this, &buffer] (int busIndex)
    {
        const auto* bus = getBus (true, busIndex);
        return bus != nullptr
               && getChannelIndexInProcessBlockBuffer (true, busIndex, 0) + bus->getNumberOfChannels()
                      <= buffer.getNumChannels();
    };

    if (! inputBusFits (0))
        return;

    auto mainBus = getBusBuffer (buffer, true, 0);
    if (mainBus.getNumChannels() < 2)
        return;

    if (bypassValue->load() > 0.5f)
    {
        for (auto& cut : bandCutDb)
            cut.store (0.0f);

        publishPeak (mainBus, numSamples);
        return;
    }

    const float* sidechainLeft = nullptr;
    const float* sidechainRight = nullptr;

    if (getBusCount (true) > 1)
    {
        const auto* sidechainBus = getBus (true, 1);
        if (sidechainBus->isEnabled() && inputBusFits (1))
        {
            const auto sidechain = getBusBuffer (buffer, true, 1);
            if (sidechain.getNumChannels() >= 1)
            {
                sidechainLeft = sidechain.getReadPointer (0);
                sidechainRight = sidechain.getReadPointer (sidechain.getNumChannels() >= 2 ? 1 : 0);
            }
        }
    }

    sidechainActive.store (sidechainLeft != nullptr);

    gouge::EngineSettings settings;
    for (std::size_t index = 0; index < gouge::parameterTable.size(); ++index)
        if (const auto field = gouge::parameterTable[index].engineField)
            settings.*field = rawValues[index]->load() * gouge::parameterTable[index].engineScale;

    auto* left = mainBus.getWritePointer (0);
    auto* right = mainBus.getWritePointer (1);
    engine.process (left, right, sidechainLeft, sidechainRight, numSamples, settings);

    outputGain.setTargetValue (trimGainFor (outputTrimValue->load()));
    for (int sample = 0; sample < numSamples; ++sample)
    {
        const float gain = outputGain.getNextValue();
        left[sample] *= gain;
        right[sample] *= gain;
    }

    const float* levels = engine.getLevelDb();
    const float* cuts = engine.getCutDb();
    for (int band = 0; band < gouge::numBands; ++band)
    {
        bandLevelDb[(size_t) band].store (levels[band]);
        bandCutDb[(size_t) band].store (cuts[band]);
    }

    publishPeak (mainBus, numSamples);
}

double VornikGougeProcessor::getTailLengthSeconds() const { return 0.0; }
bool VornikGougeProcessor::acceptsMidi() const { return false; }
bool VornikGougeProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VornikGougeProcessor::createEditor() { return new VornikGougeEditor (*this); }
bool VornikGougeProcessor::hasEditor() const { return true; }

int VornikGougeProcessor::getNumPrograms() { return 1; }
int VornikGougeProcessor::getCurrentProgram() { return 0; }
void VornikGougeProcessor::setCurrentProgram (int) {}

// VST3 validators reject a program without a name, and hosts would list a blank preset.
const juce::String VornikGougeProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }

void VornikGougeProcessor::changeProgramName (int, const juce::String&) {}

void VornikGougeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VornikGougeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isPlausibleStateBlock (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // The framework resets a parameter that the new tree lacks to its default; a state
    // without some parameters (an older or partial one) must leave them as they are.
    // A value that is not a finite number ("nan", "inf") would pass the framework's range
    // clamp untouched and reach the audio, so such a value also leaves its parameter as it is.
    // Every child counts: a state may hold a parameter twice, and the framework takes the last.
    auto newState = juce::ValueTree::fromXml (*xml);
    for (auto saved : newState)
    {
        const auto* current = parameters.getRawParameterValue (saved.getProperty ("id").toString());
        if (current != nullptr && ! std::isfinite (static_cast<double> (saved.getProperty ("value"))))
            saved.setProperty ("value", current->load(), nullptr);
    }

    for (const auto* parameter : parameters.processor.getParameters())
    {
        const auto& id = dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
        if (! newState.getChildWithProperty ("id", id).isValid())
            newState.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", parameters.getRawParameterValue (id)->load() } }),
                                  nullptr);
    }

    parameters.replaceState (newState);
}

bool VornikGougeProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (layouts.getMainOutputChannelSet() != stereo || layouts.getMainInputChannelSet() != stereo)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        return sidechain.isDisabled() || sidechain == stereo;
    }

    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VornikGougeProcessor();
}
