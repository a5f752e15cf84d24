// gouge-lv2-presets: writes the factory presets into the built LV2 bundle, run after JUCE's LV2
// helper has written the bundle's manifest.ttl. Each preset is a pset:Preset in a .ttl file of its
// own, listed in the manifest, carrying the state JUCE's LV2 wrapper restores through the LV2
// state interface: the processor's state after the preset's values were set, base64 as the
// wrapper stores it, under the wrapper's state property (<plug-in URI>:StateString).
//
//     gouge-lv2-presets PRESETS.json BUNDLE-FOLDER PLUGIN-URI
#include "CommandLineArguments.h"
#include "FactoryPresets.h"

#include "engine/VornikGougeProcessor.h"

#include <iostream>

namespace
{
// The manifest's part from here on is ours and written again on every run.
constexpr const char* manifestMarker = "# Factory presets, written by gouge-lv2-presets from resources/presets";

/** A Turtle string literal's content: quotes, backslashes and line ends escaped. */
juce::String escapedForTurtle (const juce::String& text)
{
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r");
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterId)
{
    for (auto* candidate : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate);
            ranged != nullptr && ranged->getParameterID() == parameterId)
            return ranged;

    return nullptr;
}

/** The processor's state with the preset's values set, as JUCE's LV2 wrapper stores it. */
juce::String stateWithValues (const gouge::presets::FactoryPreset& preset, juce::String& problem)
{
    VornikGougeProcessor processor;

    for (const auto& wanted : preset.values)
    {
        auto* parameter = findParameter (processor, wanted.parameterId);
        if (parameter == nullptr)
        {
            problem = "the processor has no parameter '" + wanted.parameterId + "'";
            return {};
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (wanted.value));

        // The processor keeps values on its steps: a value that does not come back is not in the preset.
        const auto heldValue = parameter->convertFrom0to1 (parameter->getValue());
        if (std::abs (heldValue - wanted.value) > 1.0e-3f * std::max (1.0f, std::abs (wanted.value)))
        {
            problem = wanted.parameterId + " holds " + juce::String (heldValue) + " instead of " +
                      juce::String (wanted.value);
            return {};
        }
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

juce::String presetTtl (const gouge::presets::FactoryPreset& preset, const juce::String& pluginUri,
                        const juce::String& presetUri, const juce::String& state)
{
    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
         << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
         << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
         << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
         << "<" << presetUri << ">\n"
         << "\ta pset:Preset ;\n"
         << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
         << "\trdfs:label \"" << escapedForTurtle (preset.name) << "\" ;\n"
         << "\trdfs:comment \"" << escapedForTurtle (preset.about) << "\" ;\n"
         << "\tstate:state [\n"
         << "\t\t<" << pluginUri << ":StateString> \"" << state << "\"\n"
         << "\t] .\n";
    return text;
}

juce::String manifestEntry (const gouge::presets::FactoryPreset& preset, const juce::String& pluginUri,
                            const juce::String& presetUri, const juce::String& fileName)
{
    juce::String text;
    text << "<" << presetUri << ">\n"
         << "\ta pset:Preset ;\n"
         << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
         << "\trdfs:label \"" << escapedForTurtle (preset.name) << "\" ;\n"
         << "\trdfs:seeAlso <" << fileName << "> .\n\n";
    return text;
}

int fail (const juce::String& message)
{
    std::cerr << "gouge-lv2-presets: " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = gouge::presets::commandLineArguments (argc, argv);
    if (arguments.size() != 3)
        return fail ("usage: gouge-lv2-presets PRESETS.json BUNDLE-FOLDER PLUGIN-URI");

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto list = gouge::presets::readFactoryPresets (juce::File (arguments[0]));
    if (list.error.isNotEmpty())
        return fail (list.error);

    const juce::File bundle (arguments[1]);
    const auto pluginUri = arguments[2];
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    if (! manifestFile.existsAsFile())
        return fail (manifestFile.getFullPathName() + " is missing: JUCE's LV2 helper runs first");

    // The bundle holds this list's presets only: a renamed or dropped preset must not linger.
    for (const auto& old : bundle.findChildFiles (juce::File::findFiles, false, "preset-*.ttl"))
        old.deleteFile();

    auto manifest = manifestFile.loadFileAsString().upToFirstOccurrenceOf (manifestMarker, false, false).trimEnd();
    manifest << "\n\n" << manifestMarker << "\n\n";

    for (const auto& preset : list.presets)
    {
        juce::String problem;
        const auto state = stateWithValues (preset, problem);
        if (problem.isNotEmpty())
            return fail (preset.name + ": " + problem);

        const auto presetUri = pluginUri + "/presets/" + preset.slug();
        const auto fileName = "preset-" + preset.slug() + ".ttl";
        if (! bundle.getChildFile (fileName).replaceWithText (presetTtl (preset, pluginUri, presetUri, state), false,
                                                              false, "\n"))
            return fail ("cannot write " + bundle.getChildFile (fileName).getFullPathName());

        manifest << manifestEntry (preset, pluginUri, presetUri, fileName);
    }

    if (! manifestFile.replaceWithText (manifest, false, false, "\n"))
        return fail ("cannot write " + manifestFile.getFullPathName());

    return 0;
}
