#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace
{

// The framework opens the X extension libraries at run time and closes them when it shuts
// down. Once a library is unmapped, what its globals still point to looks leaked to
// LeakSanitizer (from an unknown module): in a sanitized build they stay mapped to the end.
void keepXLibrariesMapped()
{
#if defined(__SANITIZE_ADDRESS__)
    for (const char* name : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                             "libXrender.so.1", "libXrandr.so.2"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
#endif
}

} // namespace

// Test binaries that touch the framework need its message manager and GUI subsystem alive.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    keepXLibrariesMapped();
    const juce::ScopedJuceInitialiser_GUI juceSystem;
    return RUN_ALL_TESTS();
}
