#include "PageDecor.h"

#include "Caption.h"
#include "Colours.h"
#include "EditorLayout.h"
#include "PageView.h"

#include <array>

namespace skyfold::ui
{
namespace
{
constexpr float spanColumn = 0.0f;
// In the gap between the sections above (they end at 548) and the stem-split header (from 556),
// so that it runs through neither that title nor the caption beside it.
constexpr float kStemSplitRuleY = 552.0f;

constexpr std::array<PageCaption, 16> kDetailCaptions{{
    {"diffusion stops at the cut; the top stays dry and coherent", 714, 782, 460, 16, false, 10},
    {"sides / rears: 6-10 kHz shelf, the front gives back the same amount", 714, 800, 460, 16,
     false, 10},
    {"2.0 fold stays on the source at every band (BED ONLY / 2.0 QC)", 714, 818, 460, 16, true, 10},
    {"MID PROTECT · Mid core stays in front · heights 3 kHz+ air only", 826, 926, 348, 16, true,
     9.5f},
    {"LOW ANCHOR · LR4 80-300 Hz · low → front · L/C/R · "
     "mono · LFE",
     826, 944, 348, 16, true, 9.5f},
    {"BINAURAL GUARD · pulls diffusion back when the render drifts", 826, 962, 348, 16, false,
     9.5f},
    {"DECO PRECISION · micro diffusion · band depth 0.30x mid", 826, 980, 348, 16, false, 9.5f},
    {"unity sum, 0 latency, 2.0 fold exact at every setting", 826, 998, 348, 16, true, 10},
    {"TARGET", 448, 1036, 52, 14, false, 9},
    {"STEM", 662, 1036, 44, 14, false, 9},
    {"DOLBY ATMOS BINAURAL RENDER MODE · L / R / C & Direct = Off · Ambience = Near", 262, 1066,
     spanColumn, 16, true, 10},
    {"HEIGHT AIR MAP 3 kHz-up air · BAND DEPTH 0.30x (300 Hz-2 kHz) · DUCK 2.0 dB "
     "(MICRO PUNCH)",
     262, 1081, spanColumn, 13, false, 9.5f},
    {"BED = FULL − Σ AUX", 582, 555, 320, 16, true, 11, true},
    {"FRONT PUNCH · L / C / R ONLY", 816, 690, 320, 16, true, 10.5f},
    {"attack + linked ambience duck (2.0 dB)", 816, 708, 320, 16, false, 10},
    {"0 % = off · up to +2.0 dB attack · LFE untouched", 816, 726, 320, 16, false, 10},
}};

constexpr std::array<PageCaption, 14> kCompactCaptions{{
    {"MID CORE · LOW ANCHOR · GUARD · DIFFUSION", 722, 486, 240, 14, false, 10},
    {"0 % = off · fold / unity / 0 latency exact", 722, 504, 240, 14, false, 10},
    {"heights 3 kHz-up air only", 722, 522, 240, 14, false, 9.5f},
    {"band depth 0.30x mid · punch duck 2 dB", 722, 536, 240, 14, false, 9.5f},
    {"ANCHOR TARGET", 374, 584, 100, 14, false, 9},
    {"ANCHOR STEM", 564, 584, 100, 14, false, 9},
    {"LOW ANCHOR · LR4 4th-order crossover 80-300 Hz · low band straight to the "
     "front, high band upmixed",
     374, 634, 580, 14, true, 9.5f},
    {"trim ±3 dB (VARNO +1.5) · L/C/R low mid · mono < 80 Hz · LFE off = no "
     "double with receiver bass management",
     374, 650, 580, 14, false, 9.5f},
    {"OFF = LR4 bypass · 0.00 dB exact · 0 latency · Unity Sum exact", 374, 666, 580, 14, false,
     9.5f},
    {"DOLBY ATMOS BINAURAL · L / R / C & Direct = Off · Ambience = Near", 262, 696, spanColumn, 14,
     true, 10},
    {"HEIGHT AIR MAP 3 kHz-up air · BAND DEPTH 0.30x (300 Hz-2 kHz) · DUCK 2.0 dB "
     "(MICRO PUNCH)",
     262, 712, spanColumn, 13, false, 9.5f},
    {"FRONT L / C / R", 830, 392, 124, 14, true, 10},
    {"ambience duck 2.0 dB", 830, 408, 124, 14, false, 9.5f},
    {"LFE untouched", 830, 422, 124, 14, false, 9.5f},
}};

template <typename Item, std::size_t N> TableView<Item> viewOf(const std::array<Item, N>& table)
{
    return {table.data(), N};
}

juce::Rectangle<float> areaOf(float x, float y, float width, float height, const PageView& view)
{
    return {x, y, width == spanColumn ? view.contentWidth() : width, height};
}
} // namespace

PageDecor pageDecor(bool expanded)
{
    if (expanded)
        return {viewOf(layout::kDetailSections), viewOf(kDetailCaptions), true};
    return {viewOf(layout::kCompactSections), viewOf(kCompactCaptions), false};
}

void paintDecor(juce::Graphics& g, const PageView& view)
{
    const auto decor = pageDecor(view.expanded);
    for (const auto& section : decor.headers)
        drawSectionHeader(g, section.title, section.area());

    if (decor.stemSplitRule)
    {
        g.setColour(Colours::hair);
        g.fillRect(
            juce::Rectangle<float>(PageView::left, kStemSplitRuleY, view.contentWidth(), 1.0f));
    }

    for (const auto& c : decor.captions)
        drawCaption(g, juce::CharPointer_UTF8(c.text), areaOf(c.x, c.y, c.width, c.height, view),
                    c.rightAligned ? juce::Justification::centredRight
                                   : juce::Justification::centredLeft,
                    c.ink ? Colours::ink : Colours::mute, c.size);
}
} // namespace skyfold::ui
