#include "system/ToolVersion.h"

namespace skyfold::render
{

juce::String toolVersion()
{
    return juce::String("skyfold-render ") + SKYFOLD_VERSION;
}

} // namespace skyfold::render
