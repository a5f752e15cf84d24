#include "ClapHostWindow.h"

#include <X11/Xlib.h>

namespace gouge::claptest
{
struct HostWindow::Native
{
    Display* display = nullptr;
    Window window = 0;
};

const char* HostWindow::api() { return CLAP_WINDOW_API_X11; }

std::string HostWindow::unavailableReason()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "no X display (the test command runs these under Xvfb)";
    XCloseDisplay (display);
    return {};
}

std::string HostWindow::closingUnsupportedReason() { return {}; }

HostWindow::HostWindow (uint32_t width, uint32_t height)
    : native (std::make_unique<Native>())
{
    native->display = XOpenDisplay (nullptr);
    if (native->display == nullptr)
        return;

    const auto screen = DefaultScreen (native->display);
    native->window = XCreateSimpleWindow (native->display, RootWindow (native->display, screen), 0, 0, width, height, 0,
                                          0, BlackPixel (native->display, screen));
    XMapWindow (native->display, native->window);
    XSync (native->display, False);
}

HostWindow::~HostWindow()
{
    if (native->display == nullptr)
        return;
    XDestroyWindow (native->display, native->window);
    XSync (native->display, False);
    XCloseDisplay (native->display);
}

bool HostWindow::isOpen() const { return native->display != nullptr && native->window != 0; }

clap_window HostWindow::asParent() const
{
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = native->window;
    return window;
}

std::vector<WindowSize> HostWindow::children() const
{
    std::vector<WindowSize> found;
    if (native->display == nullptr)
        return found;

    sync();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (native->display, native->window, &root, &parent, &children, &count) == 0 || children == nullptr)
        return found;

    for (unsigned int index = 0; index < count; ++index)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (native->display, children[index], &attributes) != 0)
            found.push_back ({(uint32_t)attributes.width, (uint32_t)attributes.height});
        else
            found.push_back ({0, 0});
    }
    XFree (children);
    return found;
}

void HostWindow::sync() const
{
    if (native->display != nullptr)
        XSync (native->display, False);
}
} // namespace gouge::claptest
