#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skyfold::ui
{
// What the status painters need to know about the page besides the status itself.
struct PageView
{
    bool expanded = false; // the detail view
    int pageWidth = 980;
    int pageHeight = 782;
    juce::Colour accent;

    static constexpr float left = 262.0f; // left edge of the content column

    // Width of the content column under the top bar: 692 compact, 912 detail.
    float contentWidth() const
    {
        return pageWidth >= 289 ? static_cast<float>(pageWidth - 288) : 0.0f;
    }
    float contentRight() const { return left + contentWidth(); }
};
} // namespace skyfold::ui
