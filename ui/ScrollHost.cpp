#include "ScrollHost.h"

#include "Colours.h"

namespace qmui
{

ScrollPage::ScrollPage()
{
    setOpaque(true);
}

void ScrollPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::cream);
    if (paintCallback)
        paintCallback(g);
}

ScrollHost::ScrollHost()
{
    viewport.setViewedComponent(&page, false);
    viewport.setScrollBarsShown(true, true, true, false);
    viewport.setScrollBarThickness(scrollBarThickness);
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible(viewport);
}

void ScrollHost::setContentMinimumSize(int width, int height)
{
    contentMinWidth = width;
    contentMinHeight = height;
}

void ScrollHost::resized()
{
    viewport.setBounds(getLocalBounds());
    const int viewWidth = viewport.getWidth();
    const int viewHeight = viewport.getHeight();

    // Leave room for a scroll bar that is about to appear.
    const int width =
        juce::jmax(contentMinHeight > viewHeight ? viewWidth - scrollBarThickness : viewWidth,
                   contentMinWidth);
    const int height =
        juce::jmax(contentMinWidth > viewWidth ? viewHeight - scrollBarThickness : viewHeight,
                   contentMinHeight);
    page.setSize(width, height);
}

} // namespace qmui
