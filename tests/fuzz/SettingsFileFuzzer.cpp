// libFuzzer target: any bytes as the tips' settings file. Reading it must never crash, leak or
// hang; the tips are Spanish exactly when the bytes hold "tooltips=es", and a click on the
// language switch then leaves the file as the single 13-byte line of the other language.
//
// GOUGE_FUZZ_WRITE_SEEDS=<folder> writes typical settings files there and exits (the seed corpus).
#include "FuzzTarget.h"
#include "editor/VornikTooltips.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
struct FuzzState
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile folder;
    juce::Component parent;
    long runs = 0;

    FuzzState()
    {
        folder.getFile().createDirectory();
        VornikTooltips::setApplicationDataFolder (folder.getFile());
    }

    ~FuzzState() { folder.getFile().deleteRecursively(); }

    void printSummary() const { std::fprintf (stderr, "settings file: %ld runs\n", runs); }

    static void writeSeeds (const juce::File& directory)
    {
        const char* seeds[][2] = {
            {"spanish", "tooltips=es\r\n"},
            {"english", "tooltips=en\r\n"},
            {"unix-line", "tooltips=es\n"},
            {"among-other-settings", "theme=dark\r\ntooltips=es\r\nscale=1.25\r\n"},
            {"empty", ""},
        };
        for (const auto& seed : seeds)
            directory.getChildFile (seed[0]).replaceWithData (seed[1], std::string_view (seed[1]).size());
    }
};

FuzzState* fuzzState = nullptr;

void fail (const char* what, std::size_t size)
{
    std::fprintf (stderr, "settings file of %zu bytes: %s\n", size, what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return gouge::fuzz::startFuzzTarget (fuzzState); }

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& state = *fuzzState;
    ++state.runs;

    const auto settingsFile = VornikTooltips::getSettingsFileLocation();
    settingsFile.getParentDirectory().createDirectory();
    if (! settingsFile.replaceWithData (data, size))
        fail ("could not be written for the test", size);

    static constexpr std::string_view spanishMarker{"tooltips=es"};
    const auto* bytes = reinterpret_cast<const char*> (data);
    const bool holdsMarker =
        std::search (bytes, bytes + size, spanishMarker.begin(), spanishMarker.end()) != bytes + size;

    VornikTooltips tips (state.parent);
    if (tips.getLanguage() != (holdsMarker ? 1 : 0))
        fail ("read as the wrong language", size);

    tips.langSwitch.onClick();
    juce::MemoryBlock written;
    settingsFile.loadFileAsData (written);
    const std::string_view expected = holdsMarker ? "tooltips=en\r\n" : "tooltips=es\r\n";
    if (tips.getLanguage() != (holdsMarker ? 0 : 1) ||
        std::string_view (static_cast<const char*> (written.getData()), written.getSize()) != expected)
        fail ("not replaced by the single line of the other language after a click", size);
    return 0;
}
