#pragma once

// A window of the host's own that the plug-in's editor is embedded in, on this system's window API
// (ClapHostWindowX11.cpp, ClapHostWindowWindows.cpp).
#include <clap/ext/gui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gouge::claptest
{
struct WindowSize
{
    uint32_t width, height;
};

class HostWindow
{
public:
    /** The CLAP window API of this system's windows. */
    static const char* api();

    /** Why no window can be opened here (no X display), or empty. */
    static std::string unavailableReason();

    /** Why an editor embedded here cannot be taken down again for a fault of the system's, not
        ours, or empty. */
    static std::string closingUnsupportedReason();

    /** A top-level window of this inner size, shown. */
    HostWindow (uint32_t width, uint32_t height);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    /** False when the window system refused the window. */
    bool isOpen() const;

    /** This window as the parent clap_plugin_gui::set_parent takes. */
    clap_window asParent() const;

    /** The windows directly inside this one, with their sizes, as the window system has them now. */
    std::vector<WindowSize> children() const;

    /** Returns once the window system has carried out what was asked of it so far. */
    void sync() const;

    struct Native;

private:
    std::unique_ptr<Native> native;
};
} // namespace gouge::claptest
