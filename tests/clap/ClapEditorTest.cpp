// The CLAP's editor through the gui extension, embedded in a window of the host's own on the
// system's window API (X11 on a bare Xvfb with no window manager; Win32), and taken down again.
#include "ClapHostWindow.h"
#include "ClapTestSupport.h"

namespace gouge::claptest
{
namespace
{
void runMainLoop (ClapInstance& plugin, const HostWindow& window, int times)
{
    for (int n = 0; n < times; ++n)
    {
        plugin.runMainLoopOnce();
        window.sync();
    }
}

class ClapEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = HostWindow::unavailableReason(); ! reason.empty())
            GTEST_SKIP() << reason;
    }
};

TEST_F (ClapEditor, OffersEmbeddedOnlyOnItsWindowApi)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin.get(), HostWindow::api(), false));
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), HostWindow::api(), true));
    EXPECT_FALSE (gui->is_api_supported (plugin.get(), "no-such-api", false));
}

TEST_F (ClapEditor, OpensInTheHostsWindowAtItsSizeAndCloses)
{
    if (const auto reason = HostWindow::closingUnsupportedReason(); ! reason.empty())
        GTEST_SKIP() << reason;

    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    // Twice on one instance: a host closes an editor and opens it again.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        ASSERT_TRUE (gui->create (plugin.get(), HostWindow::api(), false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (plugin.get(), &width, &height));
        EXPECT_GE (width, 400u);
        EXPECT_GE (height, 300u);

        const HostWindow window (width, height);
        ASSERT_TRUE (window.isOpen());
        const auto parent = window.asParent();
        ASSERT_TRUE (gui->set_parent (plugin.get(), &parent));
        EXPECT_TRUE (gui->show (plugin.get()));
        runMainLoop (plugin, window, 20);

        // The editor is a window inside ours, as large as it said.
        const auto children = window.children();
        ASSERT_EQ (children.size(), 1u);
        EXPECT_EQ (children.front().width, width);
        EXPECT_EQ (children.front().height, height);

        gui->hide (plugin.get()); // the wrapper has no hide of its own and answers false; destroy takes it down
        gui->destroy (plugin.get());
        runMainLoop (plugin, window, 5);
        EXPECT_TRUE (window.children().empty()) << "the editor's window outlived destroy";
    }
}
} // namespace
} // namespace gouge::claptest
