#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// "skyfold-render 1.0.0": what --version prints, and what the QC reports and the records of a
// batch's outputs name as their maker.
juce::String toolVersion();

} // namespace skyfold::render
