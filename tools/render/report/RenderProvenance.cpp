/*
 * Joins what the options, the opened readers and the processor tell about a render into one
 * string. Lengths, rates and channel counts come from the readers; no audio is read here.
 */
#include "report/RenderProvenance.h"

#include "base/FilePaths.h"
#include "base/NumberText.h"
#include "cli/ParameterSettings.h"

namespace gouge::render
{
namespace
{
/** A path on one comment line: describePath shows a control character (a newline in a name, which
    would end the comment) as \xNN. */
juce::String oneLinePath (const std::filesystem::path& path) { return "'" + describePath (path) + "'"; }

// Seconds are counted at the file's own rate, so files of different rates compare: 96000 samples
// at 48000 Hz and 88200 at 44100 Hz are both 2 s.
juce::String describeFile (const char* role, const std::filesystem::path& path, const juce::AudioFormatReader& reader)
{
    const auto samples = (juce::int64)reader.lengthInSamples;
    return juce::String ("# ") + role + ": " + oneLinePath (path) + ", " + juce::String (samples) + " samples at " +
           formatNumber (reader.sampleRate) + " Hz (" + formatNumber ((double)samples / reader.sampleRate) + " s), " +
           juce::String (reader.numChannels) + (reader.numChannels == 1 ? " channel" : " channels") + "\n";
}
} // namespace

juce::String describeProvenance (const RenderOptions& options, const FileRenderInput& input,
                                 const VornikGougeProcessor& processor)
{
    // The settings come from the processor as it stands at this call, the paths, preset name and
    // pre-roll from the options.
    return "# " + buildDescription() + "\n" + describeFile ("main", options.mainFile, input.getMainReader()) +
           describeFile ("sidechain", options.sidechainFile, input.getSidechainReader()) +
           "# preset: " + (options.presetName.isEmpty() ? juce::String ("none") : options.presetName) + "\n" +
           "# settings: " + settingsAsOptions (processor) + " --pre-roll " +
           juce::String ((juce::int64)options.preRollSamples) + "\n";
}
} // namespace gouge::render
