#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace skyfold::render
{

// The system's own text for an errno value ("No space left on device").
juce::String systemReason(int error);

// What a file of this stat mode is, for a message: "a directory", "a fifo", "a device"...
juce::String fileKind(mode_t mode);

} // namespace skyfold::render
