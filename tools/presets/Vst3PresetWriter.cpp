// gouge-vst3-presets: hosts the built VST3 bundle as a DAW does (JUCE's VST3 hosting), sets each
// factory preset's values on its parameters and writes what the plug-in then saves as a VST3
// preset file (.vstpreset, the SDK's own preset writer), one file per preset, named as hosts list it.
//
//     gouge-vst3-presets PRESETS.json BUNDLE OUTPUT-FOLDER
#include "CommandLineArguments.h"
#include "FactoryPresets.h"

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "gouge-vst3-presets: " << message << "\n";
    return 1;
}

/** The .vstpreset bytes of the hosted plug-in, empty when it is no VST3. */
juce::MemoryBlock savePresetFile (juce::AudioPluginInstance& instance)
{
    struct PresetReader final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    } reader;

    instance.getExtensions (reader);
    return reader.preset;
}

/** Sets the preset's values through the hosted parameters, matched by the names the table gives them. */
juce::String setValues (juce::AudioPluginInstance& instance, const gouge::presets::FactoryPreset& preset)
{
    for (const auto& wanted : preset.values)
    {
        const auto& description = gouge::describeParameter (wanted.parameterId.toStdString());
        juce::AudioProcessorParameter* parameter = nullptr;
        for (auto* candidate : instance.getParameters())
            if (candidate->getName (100) == description.name)
                parameter = candidate;

        if (parameter == nullptr)
            return "the hosted plug-in has no parameter named '" + juce::String (description.name) + "'";

        const juce::NormalisableRange<float> range (description.start, description.end, description.interval,
                                                    description.skew);
        parameter->setValueNotifyingHost (range.convertTo0to1 (wanted.value));
    }

    // A host's changes reach the plug-in's processing side with the next block.
    juce::AudioBuffer<float> buffer (instance.getTotalNumInputChannels(), 64);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.prepareToPlay (48000.0, buffer.getNumSamples());
    instance.processBlock (buffer, midi);
    instance.releaseResources();
    return {};
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = gouge::presets::commandLineArguments (argc, argv);
    if (arguments.size() != 3)
        return fail ("usage: gouge-vst3-presets PRESETS.json BUNDLE OUTPUT-FOLDER");

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto list = gouge::presets::readFactoryPresets (juce::File (arguments[0]));
    if (list.error.isNotEmpty())
        return fail (list.error);

    const auto bundle = arguments[1];
    const juce::File outputFolder (arguments[2]);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle);
    if (found.size() != 1)
        return fail (bundle + " holds " + juce::String (found.size()) + " plug-ins, not one");

    if (! outputFolder.createDirectory())
        return fail ("cannot make " + outputFolder.getFullPathName());

    // The folder holds this list's files only: a renamed or dropped preset must not linger.
    for (const auto& old : outputFolder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        old.deleteFile();

    for (const auto& preset : list.presets)
    {
        juce::String error;
        const auto instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
        if (instance == nullptr)
            return fail ("cannot load " + bundle + ": " + error);

        if (const auto problem = setValues (*instance, preset); problem.isNotEmpty())
            return fail (preset.name + ": " + problem);

        const auto presetFile = savePresetFile (*instance);
        if (presetFile.isEmpty())
            return fail (preset.name + ": the hosted plug-in gave no preset");

        const auto target = outputFolder.getChildFile (juce::File::createLegalFileName (preset.name) + ".vstpreset");
        if (! target.replaceWithData (presetFile.getData(), presetFile.getSize()))
            return fail ("cannot write " + target.getFullPathName());
    }

    return 0;
}
