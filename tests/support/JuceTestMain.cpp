#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Test binaries that touch the framework need its message manager and GUI subsystem alive.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceSystem;
    return RUN_ALL_TESTS();
}
