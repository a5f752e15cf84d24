#include "editor/VornikTooltips.h"

#include "editor/TipTexts.h"

#include <algorithm>
#include <string_view>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
constexpr int tipDelayMs = 450;

juce::File& applicationDataFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::File getSettingsFile()
{
    const auto& overrideFolder = applicationDataFolderOverride();
    const auto base = overrideFolder.getFullPathName().isNotEmpty()
                          ? overrideFolder
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("vornik").getChildFile ("suite-settings.txt");
}

// Only a regular file (after links) is read: a FIFO in its place would hold the window until someone
// writes to it, and a link to a device such as /dev/zero would never end.
bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

// Spanish exactly when the file holds "tooltips=es" anywhere. The bytes are searched
// as they are, so binary content, NUL bytes or invalid UTF-8 cannot hide or fake it.
int loadLanguage()
{
    const auto file = getSettingsFile();
    juce::MemoryBlock content;

    if (! isRegularFile (file) || ! file.loadFileAsData (content))
        return 0;

    static constexpr std::string_view spanishMarker{"tooltips=es"};
    const auto* begin = static_cast<const char*> (content.getData());
    const auto* end = begin + content.getSize();
    return std::search (begin, end, spanishMarker.begin(), spanishMarker.end()) != end ? 1 : 0;
}

void saveLanguage (int language)
{
    const auto file = getSettingsFile();

    // A folder in the file's place cannot be replaced by a file; trying would only hold the window
    // while JUCE retries the replacement (five times, 100 ms apart).
    if (file.isDirectory())
        return;

    file.getParentDirectory().createDirectory();
    // Written raw (no line-ending translation): 11 characters, CR and LF, 13 bytes.
    file.replaceWithText (language == 1 ? "tooltips=es\r\n" : "tooltips=en\r\n", false, false, nullptr);
}
} // namespace

VornikTooltips::VornikTooltips (juce::Component& parentComponent)
    : tipWindow (&parentComponent, tipDelayMs)
    , language (loadLanguage())
{
    langSwitch.setLanguage (language);
    langSwitch.onClick = [this] { toggleLanguage(); };
    add (langSwitch, juce::String::fromUTF8 (TipTexts::languageSwitch.english),
         juce::String::fromUTF8 (TipTexts::languageSwitch.spanish));
}

void VornikTooltips::setApplicationDataFolder (const juce::File& folder) { applicationDataFolderOverride() = folder; }

juce::File VornikTooltips::getSettingsFileLocation() { return getSettingsFile(); }

void VornikTooltips::toggleLanguage()
{
    language = language == 0 ? 1 : 0;
    saveLanguage (language);
    langSwitch.setLanguage (language);

    for (const auto& entry : entries)
        applyCurrentLanguage (entry);
}

void VornikTooltips::applyCurrentLanguage (const TipEntry& entry) const
{
    entry.apply (language == 1 ? entry.spanish : entry.english);
}
