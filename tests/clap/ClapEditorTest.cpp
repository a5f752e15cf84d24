// The CLAP's editor through the gui extension, embedded in a window of the host's own on the X
// server the tests run on (a bare Xvfb, no window manager), and taken down again.
#include "ClapTestSupport.h"

#include <clap/ext/gui.h>

#include <X11/Xlib.h>

#include <memory>

namespace gouge::claptest
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

/** The windows under parent, as the X server has them now. */
std::vector<Window> childrenOf (Display* display, Window parent)
{
    XSync (display, False);
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) != 0 && children != nullptr)
    {
        found.assign (children, children + count);
        XFree (children);
    }
    return found;
}

void runMainLoop (ClapInstance& plugin, Display* display, int times)
{
    for (int n = 0; n < times; ++n)
    {
        plugin.runMainLoopOnce();
        XSync (display, False);
    }
}

class ClapEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.reset (XOpenDisplay (nullptr));
        if (display == nullptr)
            GTEST_SKIP() << "no X display (the test command runs these under Xvfb)";
    }

    std::unique_ptr<Display, DisplayCloser> display;
};

TEST_F (ClapEditor, OffersEmbeddedX11Only)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), "no-such-api", false));
}

TEST_F (ClapEditor, OpensInTheHostsWindowAtItsSizeAndCloses)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    // Twice on one instance: a host closes an editor and opens it again.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        ASSERT_TRUE (gui->create (plugin.get(), CLAP_WINDOW_API_X11, false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
        EXPECT_GE (width, 400u);
        EXPECT_GE (height, 300u);

        const auto screen = DefaultScreen (display.get());
        const Window parent = XCreateSimpleWindow (display.get(), RootWindow (display.get(), screen), 0, 0, width,
                                                   height, 0, 0, BlackPixel (display.get(), screen));
        XMapWindow (display.get(), parent);
        XSync (display.get(), False);

        clap_window window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (plugin.get(), &window));
        EXPECT_TRUE (gui->show (plugin.get()));
        runMainLoop (plugin, display.get(), 20);

        // The editor is a window inside ours, as large as it said.
        const auto children = childrenOf (display.get(), parent);
        ASSERT_EQ (children.size(), 1u);
        XWindowAttributes attributes{};
        ASSERT_NE (XGetWindowAttributes (display.get(), children.front(), &attributes), 0);
        EXPECT_EQ ((uint32_t)attributes.width, width);
        EXPECT_EQ ((uint32_t)attributes.height, height);

        gui->hide (plugin.get()); // the wrapper has no hide of its own and answers false; destroy takes it down
        gui->destroy (plugin.get());
        runMainLoop (plugin, display.get(), 5);
        EXPECT_TRUE (childrenOf (display.get(), parent).empty()) << "the editor's window outlived destroy";

        XDestroyWindow (display.get(), parent);
        XSync (display.get(), False);
    }
}
} // namespace
} // namespace gouge::claptest
