#include "TypedValue.h"

#include <cmath>

namespace qmui
{
std::optional<float> normalisedForText(const juce::RangedAudioParameter& parameter,
                                       const juce::String& text)
{
    // The parameters' own parsers read a non-finite number as NaN, which every range passes on.
    const float normalised = parameter.getValueForText(text);
    if (!std::isfinite(normalised))
        return std::nullopt;
    return normalised;
}
} // namespace qmui
