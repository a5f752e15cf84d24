// Test entry point for everything that touches JUCE: the process's main thread is
// the message thread, and X errors from a bare Xvfb must not end the process.
#include "BareXServer.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    gouge::surviveBareXServerErrors();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
