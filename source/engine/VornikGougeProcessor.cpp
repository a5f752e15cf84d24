#include "engine/VornikGougeProcessor.h"

#include "editor/VornikGougeEditor.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/StateTextGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using FloatRange = juce::NormalisableRange<float>;

/** The decimals JUCE's own parameter text shows for a step size: none for whole steps, otherwise
    as many as the step has (0.1: one). */
int decimalPlacesFor (float interval)
{
    if (interval <= 0.0f)
        return 0;

    int places = 0;
    for (auto scaled = (double)interval; places < 7 && std::abs (scaled - std::round (scaled)) > 1.0e-6; ++places)
        scaled *= 10.0;

    return places;
}

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::ParameterID& id, const char* name,
                                                               const char* label, FloatRange range, float defaultValue,
                                                               ParameterText text)
{
    // A text that reads as no finite number ("nan", "inf", "1e999") gives NaN, which the framework's
    // parameters ignore and the wrappers refuse, instead of the range's end or NaN itself.
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withValueFromStringFunction (
        [] (const juce::String& text)
        {
            const auto value = text.getFloatValue();
            return std::isfinite (value) ? value : std::numeric_limits<float>::quiet_NaN();
        });

    if (text == ParameterText::withUnit)
        attributes = attributes.withStringFromValueFunction (
            [places = decimalPlacesFor (range.interval), unit = juce::String (label)] (float value, int length)
            {
                const auto number = juce::String (value, places);
                const auto asText = unit.isEmpty() ? number : number + " " + unit;
                return length > 0 ? asText.substring (0, length) : asText;
            });

    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
}
} // namespace

VornikGougeProcessor::VornikGougeProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMETERS",
                  createParameterLayout (is_clap ? ParameterText::withUnit : ParameterText::numberOnly))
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

juce::AudioProcessorValueTreeState::ParameterLayout VornikGougeProcessor::createParameterLayout (ParameterText text)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (const auto& description : gouge::parameterTable)
    {
        const juce::ParameterID id{description.id, ParameterIds::versionHint};

        if (description.isSwitch)
            params.push_back (
                std::make_unique<juce::AudioParameterBool> (id, description.name, description.defaultValue > 0.5f));
        else
            params.push_back (
                makeFloatParameter (id, description.name, description.unit,
                                    {description.start, description.end, description.interval, description.skew},
                                    description.defaultValue, text));
    }

    return {params.begin(), params.end()};
}

const juce::String VornikGougeProcessor::getName() const { return "Vornik Gouge"; }

void VornikGougeProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    outputGain.reset (sampleRate, 0.02);
    outputGain.setCurrentAndTargetValue (trimGainFor (outputTrimValue->load()));
    // Long enough for an editor that looks every 33 ms, even a late one.
    outputPeakDb.setHoldLength ((int)(sampleRate * peakHoldSeconds));
}

void VornikGougeProcessor::releaseResources() {}

float VornikGougeProcessor::trimGainFor (float trimDb) noexcept
{
    return trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
}

void VornikGougeProcessor::publishPeak (const juce::AudioBuffer<float>& mainBus, int numSamples) noexcept
{
    const float peak = mainBus.getMagnitude (0, numSamples);
    const float floor = gouge::PeakHold::floorDb;
    outputPeakDb.raise (peak > 0.0f ? std::max (20.0f * std::log10 (peak), floor) : floor, numSamples);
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
        return bus != nullptr && getChannelIndexInProcessBlockBuffer (true, busIndex, 0) + bus->getNumberOfChannels() <=
                                     buffer.getNumChannels();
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
        bandLevelDb[(size_t)band].store (levels[band]);
        bandCutDb[(size_t)band].store (cuts[band]);
    }

    publishPeak (mainBus, numSamples);
}

double VornikGougeProcessor::getTailLengthSeconds() const { return 0.0; }
bool VornikGougeProcessor::acceptsMidi() const { return false; }
bool VornikGougeProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VornikGougeProcessor::createEditor() { return new VornikGougeEditor (*this); }
bool VornikGougeProcessor::hasEditor() const { return true; }

gouge::DisplayFrame VornikGougeProcessor::takeDisplayFrame (std::int64_t samplePosition) noexcept
{
    gouge::DisplayFrame frame;
    for (size_t band = 0; band < (size_t)gouge::numBands; ++band)
    {
        frame.bandLevelDb[band] = bandLevelDb[band].load();
        frame.bandCutDb[band] = bandCutDb[band].load();
    }
    frame.sidechainActive = sidechainActive.load();
    frame.outputPeakDb = outputPeakDb.take();
    frame.samplePosition = samplePosition;
    return frame;
}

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

void VornikGougeProcessor::setStateInformation (const void* data, int sizeInBytes) { restoreState (data, sizeInBytes); }

size_t VornikGougeProcessor::getLargestStateSize() const noexcept { return 2 * (size_t)StateTextGuard::maxStateBytes; }

bool VornikGougeProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (! StateTextGuard::isPlausibleStateBlock (data, sizeInBytes))
        return false;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return false;

    // The framework resets a parameter that the new tree lacks to its default; a state
    // without some parameters (an older or partial one) must leave them as they are.
    // A value that is not a finite number ("nan", "inf") would pass the framework's range
    // clamp untouched and reach the audio, so such a value also leaves its parameter as it is.
    // Every child counts: a state may hold a parameter twice, and the framework takes the last.
    auto newState = juce::ValueTree::fromXml (*xml);
    bool namesAParameter = false;
    for (auto saved : newState)
    {
        const auto* current = parameters.getRawParameterValue (saved.getProperty ("id").toString());
        namesAParameter = namesAParameter || current != nullptr;
        if (current != nullptr && ! std::isfinite (static_cast<double> (saved.getProperty ("value"))))
            saved.setProperty ("value", current->load(), nullptr);
    }

    if (! namesAParameter)
        return false;

    for (const auto* parameter : parameters.processor.getParameters())
    {
        const auto& id = dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
        if (! newState.getChildWithProperty ("id", id).isValid())
            newState.appendChild (
                juce::ValueTree ("PARAM", {{"id", id}, {"value", parameters.getRawParameterValue (id)->load()}}),
                nullptr);
    }

    parameters.replaceState (newState);
    return true;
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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VornikGougeProcessor(); }
