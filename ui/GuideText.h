#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::ui
{
// The guide's fixed phrases in one language (UTF-8).
struct GuidePhrases
{
    const char* idle;      // hint bar text before any control was entered
    const char* guideOff;  // hint bar text while the guide is switched off
    const char* mouseHelp; // last line of every guide tooltip
};

const GuidePhrases& guidePhrases(bool japanese);

// Stands between a control's description and the mouse help in a tooltip.
inline constexpr const char* kTooltipSeparator = "  |  ";

// A hinted control's tooltip: its description (when the id has one) and the mouse help.
juce::String guideTooltip(const juce::String& hintId, bool japanese);
} // namespace skyfold::ui
