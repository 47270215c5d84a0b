#include "EditorLayout.h"

#include "ScrollHost.h"

#include <algorithm>

namespace skyfold::ui::layout
{

namespace pid = dsp::pid;

// clang-format off
const std::array<Place, 20> kCompact{{
    {pid::dropVox,     262, 296,  96,  26},
    {pid::compatibility, 368, 296, 196,  26},
    {pid::phaseLock,   574, 296, 116,  26},
    {pid::centerMode,  722, 296, 240,  26},
    {pid::stemMode,    722, 336, 240,  26},
    // Under the right end of the mode segments, clear of the centre row and the punch notes.
    {pid::kill,        886, 366,  76,  26},
    {pid::separation,  262, 336, 104, 104},
    {pid::ambienceLevel, 374, 336, 104, 104},
    {pid::surroundLevel, 486, 336, 104, 104},
    {pid::outputGain,  598, 336, 104, 104},
    {pid::microPunch,  722, 368, 104, 104},
    {pid::midProtect,  262, 472, 104, 104},
    {pid::lowAnchor,   374, 472, 104, 104},
    {pid::binauralGuard, 486, 472, 104, 104},
    {pid::decoPrecision, 598, 472, 104, 104},
    {pid::anchorTrim,  262, 586, 104, 104},
    {pid::anchorTarget, 374, 602, 180,  26},
    {pid::anchorStem,  564, 602, 150,  26},
    {pid::anchorMono,  730, 598, 108,  26},
    {pid::anchorLfe,   842, 598, 106,  26},
}};

const std::array<Place, numPageControls> kDetail{{
    // Centre / vertical
    {pid::directWidth,     262,  336, 104, 104},
    {pid::onPhase,         372,  336, 104, 104},
    {pid::offPhase,        482,  336, 104, 104},
    {pid::heightRear,      262,  444, 104, 104},
    {pid::heightHighCut,   372,  444, 104, 104},
    {pid::rearHighCut,     482,  444, 104, 104},
    // Ambience
    {pid::separation,      612,  336, 104, 104},
    {pid::ambienceLevel,   722,  336, 104, 104},
    {pid::surroundLevel,   832,  336, 104, 104},
    {pid::rearLevel,       612,  444, 104, 104},
    {pid::transientSens,   722,  444, 104, 104},
    {pid::decorrelation,   832,  444, 104, 104},
    // LFE: three narrow knobs share the row; the face keeps its full size at this width.
    {pid::lfeMode,         962,  336, 212,  26},
    {pid::lfeSlope,        962,  370, 140,  26},
    {pid::lfeLpf,          962,  406,  68, 100},
    {pid::lfeGain,        1034,  406,  68, 100},
    {pid::lfePhase,       1106,  406,  68, 100},
    {pid::verticalLfeExclude, 962,  522, 212,  26},
    // Stem split
    {pid::centerMode,      262,  572, 220,  26},
    {pid::stemMode,        492,  572, 230,  26},
    // Two short words need little of the row; the monitor's four long names take the rest,
    // so that they read at the full button size.
    {pid::compatibility,   732,  572, 104,  26},
    {pid::monitor,         846,  572, 328,  26},
    {pid::excludeDirect,   262,  606,  86,  26},
    {pid::excludeAmbience, 354,  606, 104,  26},
    {pid::excludeLfe,      464,  606,  70,  26},
    {pid::phaseLock,       548,  606, 130,  26},
    {pid::dropVox,         686,  606, 104,  26},
    {pid::kill,            798,  606,  76,  26},
    // Under the monitor segment, whose ITU downmix it changes.
    {pid::downmixIncludeLfe, 1062,  606, 112,  26},
    {pid::auxDirectTrim,   262,  642, 100, 100},
    {pid::auxAmbienceTrim, 368,  642, 100, 100},
    {pid::auxLfeTrim,      474,  642, 100, 100},
    {pid::outputGain,      592,  642, 100, 100},
    {pid::microPunch,      706,  642, 100, 100},
    // HF coherence / binaural
    {pid::hfCoherent,      262,  780, 210,  26},
    {pid::hfCut,           488,  780, 100, 100},
    {pid::binauralComp,    598,  780, 100, 100},
    // Precision protection
    {pid::midProtect,      262,  920, 104, 104},
    {pid::lowAnchor,       374,  920, 104, 104},
    {pid::anchorTrim,      486,  920, 104, 104},
    {pid::binauralGuard,   598,  920, 104, 104},
    {pid::decoPrecision,   710,  920, 104, 104},
    {pid::anchorTarget,    262, 1032, 180,  26},
    {pid::anchorStem,      506, 1032, 150,  26},
    {pid::anchorMono,      714, 1028, 112,  26},
    {pid::anchorLfe,       830, 1028, 112,  26},
}};

const std::array<Section, 1> kCompactSections{{
    // Its rule stops short of the Micro Punch knob, which reaches down past it.
    {"Precision protection", 262, 448, 450, 16},
}};

const std::array<Section, 6> kDetailSections{{
    {"Centre / vertical",       262, 312, 330, 16},
    {"Ambience",                612, 312, 330, 16},
    {"LFE",                     962, 312, 212, 16},
    {"Stem split",              262, 556, 300, 16},
    {"HF coherence / binaural", 262, 756, 500, 16},
    {"Precision protection",    262, 896, 500, 16},
}};
// clang-format on

bool isInCompactView(const juce::String& id)
{
    return std::any_of(kCompact.begin(), kCompact.end(),
                       [&id](const Place& place) { return id == place.id; });
}

juce::Point<int> windowSizeFor(int pageWidth, int pageHeight,
                               std::optional<juce::Rectangle<int>> userArea)
{
    if (!userArea)
        return {pageWidth, pageHeight + bottomStripHeight};
    const int roomWidth = juce::jmax(userArea->getWidth(), 768) - 48;
    const int viewHeight = juce::jmin(juce::jmax(userArea->getHeight(), 396) - 96, pageHeight);

    // A page taller than its view scrolls, and the vertical bar would cover the page's right
    // edge and bring a horizontal bar along, which hides the hint bar: where the page itself
    // fits across, the window takes the bar's width too.
    const bool scrollsVertically = viewHeight < pageHeight;
    const int width = scrollsVertically && pageWidth <= roomWidth
                          ? pageWidth + ScrollHost::scrollBarThickness
                          : juce::jmin(roomWidth, pageWidth);
    // The floor above gives way on a user area smaller than itself: the window stays on it.
    return {juce::jmin(width, userArea->getWidth()),
            juce::jmin(viewHeight + bottomStripHeight, userArea->getHeight())};
}

} // namespace skyfold::ui::layout
