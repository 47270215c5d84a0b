#pragma once

#include "PageView.h"

namespace skyfold::ui
{
struct StatusState;

// Everything on the scrolling page that is not a component: the status band (rule, downmix QC
// panel, meters, clip warning), the section headers and captions of the view, and the footer.
// Draws only from the status copy, so a repaint shows the last refresh tick.
void paintPage(juce::Graphics&, const StatusState&, const PageView&);

// The same page in two layers. The backdrop (rules, headers, captions, the maker's name) only
// changes with the view, so the editor keeps it in an image; the status layer goes over it.
void paintPageBackdrop(juce::Graphics&, const PageView&);
void paintPageStatus(juce::Graphics&, const StatusState&, const PageView&);
} // namespace skyfold::ui
