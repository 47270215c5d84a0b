#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

namespace skyfold::plugin
{

// The number a saved attribute holds: the whole text must be one finite number (spaces around
// it aside). Nothing for "nan", "inf", "1e999", an empty or any other text, so a damaged value
// is never read as 0 or as an infinity.
inline std::optional<double> savedNumber(const juce::var& value)
{
    double number = 0.0;
    if (value.isString())
    {
        const auto text = value.toString();
        const auto start = text.getCharPointer().findEndOfWhitespace();
        auto end = start;
        number = juce::CharacterFunctions::readDoubleValue(end);
        if (end == start || !text.containsAnyOf("0123456789") ||
            !end.findEndOfWhitespace().isEmpty())
            return std::nullopt;
    }
    else if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
    {
        number = static_cast<double>(value);
    }
    else
    {
        return std::nullopt;
    }
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace skyfold::plugin
