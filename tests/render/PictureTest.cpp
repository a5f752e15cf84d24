#include "cli/RenderOptions.h"
#include "display/GougeSpectrumDisplay.h"
#include "engine/VornikGougeProcessor.h"
#include "report/CutMapPainter.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <cstring>

namespace gouge::render
{
namespace
{
/** Where the editor (at its opening size) shows the spectrum display: the part
   of its picture drawn from the cuts and the sidechain alone; the meters show
   the output, and the pulsing REC light follows the clock. */
juce::Rectangle<int> spectrumDisplayArea()
{
    VornikGougeProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    for (auto* child : editor->getChildren())
        if (dynamic_cast<GougeSpectrumDisplay*> (child) != nullptr)
            return child->getBoundsInParent();
    return {};
}

/** Where the editor shows the bypass switch's REC light, which pulses with the clock. */
juce::Rectangle<int> recLightArea()
{
    VornikGougeProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ToggleButton*> (child) != nullptr)
            return child->getBoundsInParent();
    return {};
}

int pixelsThatDiffer (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int different = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return different;
}
} // namespace

TEST (CutMap, TimeRunsAcrossAndBandsRunUp)
{
    // One second of frames; band 3 is cut by 10 dB from 0.25 s to 0.5 s, nothing
    // else.
    CutHistory history{0.01, std::vector<CutFrame> (100)};
    for (int frame = 25; frame < 50; ++frame)
        history.frames[(size_t)frame].cutDb[3] = 10.0f;

    const auto columns = CutColumns::of (history, CutMapPainter::mapArea().getWidth());
    const CutMapPainter painter (columns, 12.0f, "synthetic");
    const auto image = painter.paint();
    ASSERT_EQ (image.getWidth(), CutMapPainter::imageWidth);
    ASSERT_EQ (image.getHeight(), CutMapPainter::imageHeight);

    const auto map = CutMapPainter::mapArea();
    const int rowHeight = map.getHeight() / 32;
    const auto pixelAt = [&] (double seconds, int band)
    {
        const int x = map.getX() + (int)(seconds * map.getWidth());
        const int y = map.getBottom() - band * rowHeight - rowHeight / 2;
        return image.getPixelAt (x, y);
    };

    EXPECT_EQ (pixelAt (0.37, 3), painter.colourForCut (10.0f));
    EXPECT_EQ (pixelAt (0.37, 4), painter.colourForCut (0.0f));
    EXPECT_EQ (pixelAt (0.37, 2), painter.colourForCut (0.0f));
    EXPECT_EQ (pixelAt (0.1, 3), painter.colourForCut (0.0f));
    EXPECT_EQ (pixelAt (0.8, 3), painter.colourForCut (0.0f));
    EXPECT_GT (painter.colourForCut (10.0f).getPerceivedBrightness(),
               painter.colourForCut (0.0f).getPerceivedBrightness());

    // The scale shows the same colours: its top is the top cut, its bottom no
    // cut.
    const auto scale = CutMapPainter::scaleArea();
    EXPECT_EQ (image.getPixelAt (scale.getCentreX(), scale.getY()), painter.colourForCut (12.0f));
    EXPECT_EQ (image.getPixelAt (scale.getCentreX(), scale.getBottom() - 1), painter.colourForCut (0.0f));

    juce::PNGImageFormat png;
    juce::FileOutputStream stream (test::freshOutputFolder ("cut-map-synthetic").getChildFile ("cut-map.png"));
    EXPECT_TRUE (png.writeImageToStream (image, stream));
}

TEST (CutMap, SidechainLevelIsDrawnBeneath)
{
    CutHistory history{0.01, std::vector<CutFrame> (100)};
    for (int frame = 0; frame < 50; ++frame)
        history.frames[(size_t)frame].sidechainPeakDb = -6.0f;

    const auto image =
        CutMapPainter (CutColumns::of (history, CutMapPainter::mapArea().getWidth()), 12.0f, "levels").paint();
    const auto strip = CutMapPainter::sidechainArea();
    const int yLoud = strip.getY() + strip.getHeight() / 3; // -20 dB line is at a third; -6 dB is above it

    const auto loudColumn = image.getPixelAt (strip.getX() + strip.getWidth() / 4, yLoud + 4);
    const auto silentColumn = image.getPixelAt (strip.getX() + 3 * strip.getWidth() / 4, yLoud + 4);
    EXPECT_NE (loudColumn, silentColumn);
    EXPECT_GT (loudColumn.getPerceivedBrightness(), silentColumn.getPerceivedBrightness());
}

TEST (CutMap, ColumnsKeepTheLargestCutOfTheirBlocksAtAnyLength)
{
    // One block cuts band 2 by 9 dB, every other block by 1 dB: however many
    // blocks share a column, the column holding that block shows 9 dB and every
    // other column 1 dB.
    const int width = CutMapPainter::mapArea().getWidth();
    for (const std::int64_t numFrames :
         {std::int64_t{1}, std::int64_t{100}, std::int64_t{1160}, std::int64_t{4999}, std::int64_t{1'000'003}})
    {
        const auto spike = numFrames * 2 / 3;
        auto columns = CutMapPainter::makeColumns (numFrames, 0.01);
        for (std::int64_t frame = 0; frame < numFrames; ++frame)
        {
            CutFrame cuts;
            cuts.cutDb[2] = frame == spike ? 9.0f : 1.0f;
            cuts.sidechainPeakDb = frame == spike ? -3.0f : -60.0f;
            columns.add (cuts);
        }

        ASSERT_EQ (columns.getNumColumns(), width);
        EXPECT_DOUBLE_EQ (columns.durationSeconds(), 0.01 * (double)numFrames);
        int firstSpike = -1, lastSpike = -1;
        for (int x = 0; x < width; ++x)
        {
            const auto& column = columns.getColumn (x);
            const bool showsSpike = column.cutDb[2] == 9.0f;
            EXPECT_TRUE (showsSpike || column.cutDb[2] == 1.0f) << numFrames << " frames, column " << x;
            EXPECT_EQ (column.sidechainPeakDb, showsSpike ? -3.0f : -60.0f) << numFrames << " frames, column " << x;
            EXPECT_EQ (column.cutDb[3], 0.0f);
            if (showsSpike)
            {
                firstSpike = firstSpike < 0 ? x : firstSpike;
                EXPECT_TRUE (lastSpike < 0 || lastSpike == x - 1) << "the spike's columns are not together";
                lastSpike = x;
            }
        }

        // Where the block lies in time; a short render repeats one block over
        // several columns.
        const double spikeAt = (double)spike / (double)numFrames * width;
        ASSERT_GE (firstSpike, 0) << numFrames << " frames: the spike is lost";
        EXPECT_LE (firstSpike, spikeAt + 1.0) << numFrames;
        EXPECT_GE (lastSpike + 1, spikeAt) << numFrames;
        EXPECT_LE (lastSpike - firstSpike + 1, (double)width / (double)numFrames + 2.0) << numFrames;
    }
}

TEST (Pictures, ExecutableWritesCutMapAndEditorAtTheChosenMoments)
{
    constexpr double rate = 48000.0;
    const auto folder = test::freshOutputFolder ("pictures");
    const int length = (int)(rate * 2.0);
    test::writeWav (folder.getChildFile ("bass.wav"), test::makeBass (2, length, rate), rate);
    test::writeWav (folder.getChildFile ("kick.wav"), test::makeKicks (2, length, rate), rate);

    const auto renderWithSnapshot =
        [&] (const juce::String& name, const juce::String& at, const juce::String& inputs = "")
    {
        juce::StringArray arguments{"--main",      folder.getChildFile (inputs + "bass.wav").getFullPathName(),
                                    "--sidechain", folder.getChildFile (inputs + "kick.wav").getFullPathName(),
                                    "--out",       folder.getChildFile (name + ".wav").getFullPathName(),
                                    "--cut-map",   folder.getChildFile (name + "-cut-map.png").getFullPathName(),
                                    "--snapshot",  folder.getChildFile (name + "-editor.png").getFullPathName(),
                                    "--quiet"};
        if (at.isNotEmpty())
            arguments.addArray ({"--at", at});

        const auto run = test::runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output;
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + "-editor.png"));
    };

    const auto atKick = renderWithSnapshot ("at-kick", "1.05");
    const auto atLargestCut = renderWithSnapshot ("at-largest-cut", {});
    ASSERT_TRUE (atKick.isValid() && atLargestCut.isValid());
    EXPECT_EQ (atKick.getWidth(), 1000);
    EXPECT_EQ (atKick.getHeight(), 560);

    const auto cutMap = juce::ImageFileFormat::loadFrom (folder.getChildFile ("at-kick-cut-map.png"));
    EXPECT_EQ (cutMap.getWidth(), CutMapPainter::imageWidth);

    // With the kicks switched off by --bypass the editor shows no cut: its
    // picture must differ.
    juce::StringArray bypassed{"--main",      folder.getChildFile ("bass.wav").getFullPathName(),
                               "--sidechain", folder.getChildFile ("kick.wav").getFullPathName(),
                               "--out",       folder.getChildFile ("bypassed.wav").getFullPathName(),
                               "--snapshot",  folder.getChildFile ("bypassed-editor.png").getFullPathName(),
                               "--at",        "1.05",
                               "--bypass",    "--quiet"};
    ASSERT_EQ (test::runRenderer (bypassed).exitCode, 0);
    const auto quiet = juce::ImageFileFormat::loadFrom (folder.getChildFile ("bypassed-editor.png"));

    int differentPixels = 0;
    for (int y = 0; y < atKick.getHeight(); ++y)
        for (int x = 0; x < atKick.getWidth(); ++x)
            differentPixels += atKick.getPixelAt (x, y) != quiet.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differentPixels, 500) << "the editor shows the same picture with and without cuts";

    // Late between two kicks (the sample before 45056 = 11 x 4096, a block end
    // for any block size) the cuts have almost gone: the display there differs
    // from the one at the largest cut, and it equals the display of a render
    // whose inputs stop right there.
    const juce::String quietMoment = "0.938645833333";
    constexpr int quietEnd = 45056;
    const auto display = spectrumDisplayArea();
    ASSERT_FALSE (display.isEmpty());
    const auto atQuiet = renderWithSnapshot ("at-quiet", quietMoment);
    test::writeWav (folder.getChildFile ("until-bass.wav"), test::makeBass (2, quietEnd, rate), rate);
    test::writeWav (folder.getChildFile ("until-kick.wav"), test::makeKicks (2, quietEnd, rate), rate);
    const auto stoppedThere = renderWithSnapshot ("stopped-there", quietMoment, "until-");
    ASSERT_TRUE (atQuiet.isValid() && stoppedThere.isValid());

    EXPECT_GT (pixelsThatDiffer (atQuiet, atLargestCut, display), 500)
        << "--at " << quietMoment << " draws the same display as the largest cut";
    EXPECT_EQ (pixelsThatDiffer (atQuiet, stoppedThere, display), 0)
        << "--at " << quietMoment << " does not draw the state of the processor stopped there";
}

#if JUCE_LINUX
TEST (RenderPictures, OutOfMemoryIsAMessageNeverACrash)
{
    // Under a limit on its address space (ulimit -v), a run that cannot draw a picture or render the
    // audio says so and leaves nothing; JUCE's drawing does not check its allocations, so the renderer
    // must check before it draws. At the lowest limit every picture is refused, at the highest every
    // run succeeds; between them either may happen, never a crash.
    constexpr double rate = 48000.0;
    const auto folder = test::asPath (test::freshOutputFolder ("out-of-memory"));
    test::writeWav (test::asFile (folder / "bass.wav"), test::makeBass (2, 96000, rate), rate);
    test::writeWav (test::asFile (folder / "kick.wav"), test::makeKicks (1, 96000, rate), rate);
    const auto inputs = test::entriesIn (folder);

    const struct
    {
        const char* what;
        std::vector<std::string> options;
        bool picture; // refused at the lowest limit
    } outputs[] = {
        {"audio", {}, false},
        {"cut map", {"--cut-map", (folder / "map.png").native()}, true},
        {"snapshot", {"--snapshot", (folder / "editor.png").native()}, true},
        {"both pictures",
         {"--cut-map", (folder / "map.png").native(), "--snapshot", (folder / "editor.png").native()},
         true},
    };
    constexpr long long megabyte = 1000 * 1000;
    const long long limits[] = {40 * megabyte, 55 * megabyte, 70 * megabyte, 100 * megabyte, 400 * megabyte};

    for (const auto& [what, options, picture] : outputs)
        for (const auto limit : limits)
        {
            SCOPED_TRACE (std::string (what) + " under " + std::to_string (limit / megabyte) + " MB");
            std::vector<std::string> words{
                "--main", (folder / "bass.wav").native(), "--sidechain", (folder / "kick.wav").native(),
                "--out",  (folder / "out.wav").native(),  "--quiet"};
            words.insert (words.end(), options.begin(), options.end());
            test::WordsRun limited;
            limited.addressSpaceLimitBytes = limit;
            const auto run = test::runRendererWords (words, limited);

            ASSERT_NE (run.exitCode, -1) << "not an orderly end: " << run.output;
            if (picture && limit == limits[0])
                EXPECT_EQ (run.exitCode, exitFailure) << run.output;
            if (limit == limits[std::size (limits) - 1])
                EXPECT_EQ (run.exitCode, 0) << run.output;

            if (run.exitCode == 0)
            {
                EXPECT_EQ (test::readSoundFile (folder / "out.wav").getNumSamples(), 96000);
                for (const auto& image : {"map.png", "editor.png"})
                    if (std::find (options.begin(), options.end(), (folder / image).native()) != options.end())
                        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (test::asFile (folder / image)).isValid())
                            << image;
            }
            else
            {
                EXPECT_EQ (run.exitCode, exitFailure) << run.output;
                EXPECT_TRUE (run.output.contains ("not enough memory")) << run.output;
                EXPECT_EQ (test::entriesIn (folder), inputs) << run.output;
            }
            for (const auto& name : test::entriesIn (folder))
                if (std::find (inputs.begin(), inputs.end(), name) == inputs.end())
                    std::filesystem::remove (folder / name);
        }
}

/** The files a process holds open: what /proc names each, and its size. None once it has ended. */
std::vector<std::pair<std::string, std::uintmax_t>> openFilesOf (int pid)
{
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
    {
        std::error_code readError, sizeError;
        const auto target = std::filesystem::read_symlink (entry.path(), readError).native();
        const auto size = std::filesystem::file_size (entry.path(), sizeError);
        files.emplace_back (target, sizeError ? 0 : size);
    }
    return files;
}

TEST (RenderPictures, TheEditorsPictureComesFromTheAudioRendered)
{
    // An input is reached through a link, and the link is replaced by rename during a render to name
    // a file of other audio, then put back: every look at the name before and after the render sees
    // the first file. A picture of the editor made from anything but the render itself (the input
    // opened again by its name) would show the other file beside the first file's audio. The main
    // file shows in the meters, the sidechain in the display.
    namespace fs = std::filesystem;
    constexpr double rate = 48000.0;
    const int length = (int)(rate * 40.0);
    const auto folder = test::asPath (test::freshOutputFolder ("picture-from-the-render"));
    const auto tone = test::makeSignal (
        2, length,
        [] (int, int i)
        { return 0.05f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * i / rate); });
    for (const auto& [name, samples] :
         {std::pair{"bass.wav", test::makeBass (2, length, rate)},
          std::pair{"kick.wav", test::makeKicks (2, length, rate)}, std::pair{"tone.wav", tone}})
        ASSERT_TRUE (test::writeSoundFile (folder / name, samples, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    const auto picture = [&] (const std::string& name)
    { return juce::ImageFileFormat::loadFrom (test::asFile (folder / (name + ".png"))); };
    // The whole picture but the REC light, which pulses with the clock.
    const auto pixelsApart = [&] (const std::string& a, const std::string& b)
    {
        const auto first = picture (a), second = picture (b);
        return pixelsThatDiffer (first, second, first.getBounds()) - pixelsThatDiffer (first, second, recLightArea());
    };

    const struct
    {
        const char* input;
        const char* first;
    } cases[] = {{"--main", "bass.wav"}, {"--sidechain", "kick.wav"}};

    for (const auto& [input, first] : cases)
    {
        SCOPED_TRACE (input);
        const auto words = [&, input = std::string (input)] (const fs::path& file, const std::string& name)
        {
            std::vector<std::string> result{"--main",      (folder / "bass.wav").native(),
                                            "--sidechain", (folder / "kick.wav").native(),
                                            "--out",       (folder / (name + ".wav")).native(),
                                            "--snapshot",  (folder / (name + ".png")).native(),
                                            "--at",        "20",
                                            "--quiet"};
            result[input == "--main" ? 1 : 3] = file.native();
            return result;
        };

        for (const auto& [file, name] :
             {std::pair{folder / first, "first-alone"}, std::pair{folder / "tone.wav", "other-alone"}})
            ASSERT_EQ (test::runRendererWords (words (file, name)).exitCode, 0) << name;
        ASSERT_GT (pixelsApart ("first-alone", "other-alone"), 100) << "the two files give the same picture";

        fs::remove (folder / "link.wav");
        fs::create_symlink (folder / first, folder / "link.wav");
        const auto renderer = test::startRendererCapturing (words (folder / "link.wav", "renamed"));
        ASSERT_GT (renderer.pid, 0);
        ASSERT_TRUE (test::waitUntilWritingInto (renderer.pid, folder)) << "gouge-render ended before it rendered";

        // Once all the audio is written (its unfinished output as long as the first render's), the
        // link names the other file; it is put back once the renderer opens that file, if it ever
        // does: then the name shows nothing of the change by the time the outputs are put in place.
        const auto canonical = fs::weakly_canonical (folder);
        const auto audioBytes = fs::file_size (folder / "first-alone.wav");
        const auto holds = [&] (const auto& files, auto&& matches)
        { return std::any_of (files.begin(), files.end(), [&] (const auto& file) { return matches (file); }); };
        bool swapped = false, openedTheOther = false;
        for (auto files = openFilesOf (renderer.pid); ! files.empty() && ! openedTheOther;
             files = openFilesOf (renderer.pid))
        {
            if (! swapped &&
                holds (files, [&] (const auto& file)
                       { return file.first.starts_with (canonical.native() + "/") && file.second >= audioBytes; }))
            {
                fs::create_symlink (folder / "tone.wav", folder / "link.new");
                fs::rename (folder / "link.new", folder / "link.wav");
                swapped = true;
            }
            openedTheOther =
                holds (files, [&] (const auto& file) { return file.first == (canonical / "tone.wav").native(); });
            if (! openedTheOther)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        if (openedTheOther)
        {
            fs::create_symlink (folder / first, folder / "link.new");
            fs::rename (folder / "link.new", folder / "link.wav");
        }
        const auto result = test::finishRenderer (renderer);
        ASSERT_NE (result.exitCode, -1) << result.output;
        EXPECT_FALSE (openedTheOther) << "the renderer opened the input a second time";

        // Either a refusal (the link named the other file when the render ended), or the outputs of
        // the first file alone: its audio and its picture.
        if (result.exitCode == 0)
        {
            const auto rendered = test::readSoundFile (folder / "renamed.wav");
            const auto alone = test::readSoundFile (folder / "first-alone.wav");
            ASSERT_EQ (rendered.getNumSamples(), alone.getNumSamples());
            for (int channel = 0; channel < alone.getNumChannels(); ++channel)
                EXPECT_EQ (std::memcmp (rendered.getReadPointer (channel), alone.getReadPointer (channel),
                                        sizeof (float) * (size_t)alone.getNumSamples()),
                           0)
                    << "the audio is not the first file's, channel " << channel;
            EXPECT_EQ (pixelsApart ("renamed", "first-alone"), 0) << "the picture is not of the audio rendered";
        }
        else
        {
            EXPECT_EQ (result.exitCode, exitFailure) << result.output;
            EXPECT_TRUE (result.output.contains ("changed during the render; nothing was written")) << result.output;
            EXPECT_FALSE (fs::exists (folder / "renamed.wav"));
            EXPECT_FALSE (fs::exists (folder / "renamed.png"));
        }
        for (const auto* output : {"first-alone", "other-alone", "renamed"})
            for (const auto* extension : {".wav", ".png"})
                fs::remove (folder / (std::string (output) + extension));
    }
    fs::remove_all (folder); // minutes of audio are not worth keeping
}
#endif
} // namespace gouge::render
