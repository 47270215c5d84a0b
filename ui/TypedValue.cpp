#include "TypedValue.h"

#include <cmath>

namespace skyfold::ui
{
namespace
{
// An optional sign, then a digit, or a point and a digit.
bool startsWithNumber(const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit(*p);
}

// The values whose texts a value box may be given back: every step of a stepped parameter,
// the two ends of any other (where its words sit, such as "OFF").
std::optional<float> valueShownAs(const juce::RangedAudioParameter& parameter,
                                  const juce::String& text)
{
    const int steps = parameter.isDiscrete() || parameter.isBoolean()
                          ? juce::jlimit(2, 64, parameter.getNumSteps())
                          : 2;
    for (int i = 0; i < steps; ++i)
    {
        const float value = static_cast<float>(i) / static_cast<float>(steps - 1);
        if (parameter.getText(value, 64).trim().equalsIgnoreCase(text))
            return value;
    }
    return std::nullopt;
}
} // namespace

std::optional<float> normalisedForText(const juce::RangedAudioParameter& parameter,
                                       const juce::String& text)
{
    // The parameters' own parsers read a non-finite number as NaN, which every range passes on.
    const float normalised = parameter.getValueForText(text);
    if (!std::isfinite(normalised))
        return std::nullopt;
    return normalised;
}

std::optional<float> normalisedForTypedText(const juce::RangedAudioParameter& parameter,
                                            const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto shown = valueShownAs(parameter, trimmed))
        return shown;
    if (!startsWithNumber(trimmed))
        return std::nullopt;
    return normalisedForText(parameter, trimmed);
}
} // namespace skyfold::ui
