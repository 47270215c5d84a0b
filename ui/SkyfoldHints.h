#pragma once

#include <juce_core/juce_core.h>

#include "ParameterIds.h"

#include <array>

namespace skyfold::ui
{
// One guide entry: the control's hint id and its description in English and Japanese (UTF-8).
struct HintRow
{
    const char* id;
    const char* english;
    const char* japanese;
};

// The editor's action buttons described under "act:" ids, "act:bypass" among them.
inline constexpr std::size_t numActionHints = 7;

inline constexpr auto numHints = static_cast<std::size_t>(dsp::numParameters - 1) + numActionHints;

// Every described control of the editor: the parameters (except "bypass", whose toggle is
// described as "act:bypass") and the editor's action buttons.
extern const std::array<HintRow, numHints> kSkyfoldHints;

// Finds the row whose id matches exactly (case-sensitive) and copies its texts out. Leaves the
// outputs alone and returns false when there is none.
bool hintFor(const juce::String& id, juce::String& english, juce::String& japanese);

// The guide's language for the whole process: true for Japanese. Every new editor starts in
// the language last chosen in any editor; a new process starts in English.
bool& guideJapanese();
} // namespace skyfold::ui
