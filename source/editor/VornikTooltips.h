#pragma once

#include "editor/TipEntry.h"
#include "editor/VornikLangSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The editor's bilingual hover tips: the tooltip window, the current language
    (0 = English, 1 = Spanish, remembered per user in a settings file), the EN / ES
    switch and every registered tip. Message thread only. */
class VornikTooltips
{
public:
    /** Adds the tooltip window to the parent, reads the saved language and registers the switch's own tip. */
    explicit VornikTooltips (juce::Component& parentComponent);

    /** Registers a component's tip and shows it in the current language at once.
        The component must outlive this object. */
    template <typename ComponentType>
    void add (ComponentType& component, const juce::String& english, const juce::String& spanish)
    {
        TipEntry entry{[&component] (const juce::String& text) { component.setTooltip (text); }, english,
                       spanish.isEmpty() ? english : spanish};
        entries.push_back (std::move (entry));
        applyCurrentLanguage (entries.back());
    }

    /** The language of the tips: 0 = English, 1 = Spanish. */
    int getLanguage() const noexcept { return language; }

    /** Moves the settings file under another application data folder (tests use a
        temporary one); an empty File restores the user's own folder. */
    static void setApplicationDataFolder (const juce::File& folder);

    /** The settings file as it is resolved now. */
    static juce::File getSettingsFileLocation();

private:
    void toggleLanguage();
    void applyCurrentLanguage (const TipEntry& entry) const;

    juce::TooltipWindow tipWindow;
    int language = 0;

public:
    VornikLangSwitch langSwitch;

private:
    std::vector<TipEntry> entries;

    JUCE_DECLARE_NON_COPYABLE (VornikTooltips)
};
