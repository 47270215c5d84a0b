#pragma once

#include "PageControls.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace skyfold::ui::layout
{
// Where one page control sits, in page pixels.
struct Place
{
    const char* id;
    int x, y, width, height;

    juce::Rectangle<int> bounds() const noexcept { return {x, y, width, height}; }
};

// A section header the page painter draws above a group of controls.
struct Section
{
    const char* title;
    int x, y, width, height;

    juce::Rectangle<float> area() const noexcept
    {
        return juce::Rectangle<int>(x, y, width, height).toFloat();
    }
};

inline constexpr int compactPageWidth = 980, compactPageHeight = 782;
inline constexpr int detailPageWidth = 1200, detailPageHeight = 1160;

// The compact view: the 20 controls shown in both views. A control is shown in the compact
// view exactly when it has a row here.
extern const std::array<Place, 20> kCompact;

// The detail view: every page control.
extern const std::array<Place, numPageControls> kDetail;

extern const std::array<Section, 1> kCompactSections;
extern const std::array<Section, 6> kDetailSections;

bool isInCompactView(const juce::String& id);

// The bottom strip the window keeps below its scrolling page.
inline constexpr int bottomStripHeight = 26;

// The window size for a page on a display with the given user area (the part not taken by
// menu bars and docks): as much of the page as fits with a margin, never below 720 × 326 unless
// the user area itself is smaller, plus the vertical scroll bar's width when the page fits
// across but not down. Without a display the window shows the whole page.
juce::Point<int> windowSizeFor(int pageWidth, int pageHeight,
                               std::optional<juce::Rectangle<int>> userArea);
} // namespace skyfold::ui::layout
