// gouge-render --version, run as a user would: the one version of the project (CMakeLists.txt's),
// which the plug-in's bundles and editor also show.
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace gouge::render
{
TEST (RenderVersion, PrintsTheProjectVersionAndNeedsNoFiles)
{
    const auto run = test::runRenderer ({"--version"}, test::Capture::standardOutput);

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.output, juce::String ("gouge-render ") + GOUGE_PROJECT_VERSION + "\n");
}
} // namespace gouge::render
