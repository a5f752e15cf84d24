// The VST3 factory presets as a host loads them: each .vstpreset file the build wrote, read by
// JUCE's VST3 hosting (the SDK's preset reader) into a new instance of the built bundle, sets
// every parameter to what the preset list says: the values it gives, the defaults of the others.
#include "FactoryPresets.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace gouge::presets
{
inline void PrintTo (const FactoryPreset& preset, std::ostream* stream) { *stream << preset.name; }

namespace
{
const std::vector<FactoryPreset>& getFactoryPresets()
{
    static const auto list = readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    return list.presets;
}

const juce::File presetFolder (GOUGE_VST3_PRESET_DIR);

juce::File presetFileOf (const FactoryPreset& preset)
{
    return presetFolder.getChildFile (juce::File::createLegalFileName (preset.name) + ".vstpreset");
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle()
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, GOUGE_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;

    juce::String error;
    return formats.createPluginInstance (*found[0], 48000.0, 256, error);
}

/** Hands the file to the hosted plug-in as a host's preset browser does. */
bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::File& file)
{
    struct PresetLoader final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        juce::MemoryBlock data;
        bool loaded = false;
    } loader;

    if (! file.loadFileAsData (loader.data))
        return false;

    instance.getExtensions (loader);
    return loader.loaded;
}

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const char* name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}
} // namespace

TEST (Vst3Presets, TheBuildWroteOneFilePerPresetOfTheListAndNoOther)
{
    ASSERT_FALSE (getFactoryPresets().empty()) << "the preset list did not read: " << GOUGE_PRESET_DATA;

    juce::StringArray expected;
    for (const auto& preset : getFactoryPresets())
        expected.add (presetFileOf (preset).getFileName());

    juce::StringArray written;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        written.add (file.getFileName());

    expected.sort (false);
    written.sort (false);
    EXPECT_EQ (written, expected);
}

class Vst3Preset : public ::testing::TestWithParam<FactoryPreset>
{
};

TEST_P (Vst3Preset, LoadedInANewInstanceSetsEveryParameterAsTheListSays)
{
    const auto& preset = GetParam();
    const auto instance = loadBundle();
    ASSERT_NE (instance, nullptr) << GOUGE_VST3_BUNDLE;
    ASSERT_TRUE (loadPresetFile (*instance, presetFileOf (preset))) << presetFileOf (preset).getFullPathName();

    for (const auto& wanted : preset.values)
    {
        const auto& description = describeParameter (wanted.parameterId.toStdString());
        auto* parameter = findByName (*instance, description.name);
        ASSERT_NE (parameter, nullptr) << description.name;

        const juce::NormalisableRange<float> range (description.start, description.end, description.interval,
                                                    description.skew);
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getValue()), wanted.value,
                     1.0e-3f * std::max (1.0f, std::abs (wanted.value)))
            << description.name << (wanted.given ? " (given)" : " (left at its default)");
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, Vst3Preset, ::testing::ValuesIn (getFactoryPresets()),
                          [] (const auto& info)
                          { return info.param.slug().replaceCharacter ('-', '_').toStdString(); });
} // namespace gouge::presets
