#pragma once

#include "EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace skyfold::ui
{
struct PageView;

// A fixed text the page paints beside the controls. Width 0 spans the content column.
struct PageCaption
{
    const char* text; // UTF-8
    float x, y, width, height;
    bool ink; // else mute
    float size;
    bool rightAligned = false;
};

template <typename Item> struct TableView
{
    const Item* first;
    std::size_t size;

    const Item* begin() const { return first; }
    const Item* end() const { return first + size; }
};

// The section headers and captions of one view, punch captions included.
struct PageDecor
{
    TableView<layout::Section> headers;
    TableView<PageCaption> captions;
    bool stemSplitRule; // the hairline under the stem-split header
};

PageDecor pageDecor(bool expanded);

void paintDecor(juce::Graphics&, const PageView&);
} // namespace skyfold::ui
