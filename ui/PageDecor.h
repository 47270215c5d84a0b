#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qmui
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

struct SectionTitle
{
    const char* text;
    float x, y, width, height; // width 0 spans the content column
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
    TableView<SectionTitle> headers;
    TableView<PageCaption> captions;
    bool stemSplitRule; // the hairline under the stem-split header
};

PageDecor pageDecor(bool expanded);

void paintDecor(juce::Graphics&, const PageView&);
} // namespace qmui
