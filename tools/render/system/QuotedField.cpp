#include "system/QuotedField.h"

namespace skyfold::render
{

juce::String quoteField(const juce::String& text)
{
    // Only the prefix is walked: a long text costs no more than a short one.
    auto p = text.getCharPointer();
    juce::String prefix;
    for (int length = 0; !p.isEmpty() && length < quotedPrefixLength; ++length)
        prefix += p.getAndAdvance();
    return "'" + prefix + (p.isEmpty() ? "'" : "...'");
}

} // namespace skyfold::render
