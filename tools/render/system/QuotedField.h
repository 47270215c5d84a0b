#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// A message quotes what the user gave this many characters at most: a field as long as a
// file takes nobody anywhere when echoed in full.
constexpr int quotedPrefixLength = 40;

// 'TEXT', or 'ITS FIRST CHARACTERS...' when it is longer than the prefix.
juce::String quoteField(const juce::String& text);

} // namespace skyfold::render
