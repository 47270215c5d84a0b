#include "ScrollHost.h"

#include "Colours.h"

#include <cmath>

namespace skyfold::ui
{
namespace
{
int unzoomed(int length, float zoom)
{
    return static_cast<int>(std::ceil(static_cast<float>(length) / zoom));
}
} // namespace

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

void PageViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

ScrollHost::ScrollHost()
{
    canvas.addAndMakeVisible(page);
    viewport.setViewedComponent(&canvas, false);
    viewport.setScrollBarsShown(true, true, true, false);
    viewport.setScrollBarThickness(scrollBarThickness);
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    // The page takes the focus instead; its keys reach the viewport, which scrolls with them.
    viewport.setWantsKeyboardFocus(false);
    addAndMakeVisible(viewport);
}

int ScrollHost::zoomedLength(int length, float zoom)
{
    return static_cast<int>(std::ceil(static_cast<float>(length) * zoom));
}

void ScrollHost::setContentMinimumSize(int width, int height)
{
    contentMinWidth = width;
    contentMinHeight = height;
}

void ScrollHost::setZoom(float scale)
{
    zoom = scale > 0.0f ? scale : 1.0f;
    page.setTransform(juce::AffineTransform::scale(zoom));
    resized();
}

juce::Rectangle<int> ScrollHost::visiblePageArea() const
{
    const auto area = viewport.getViewArea();
    return {static_cast<int>(std::floor(static_cast<float>(area.getX()) / zoom)),
            static_cast<int>(std::floor(static_cast<float>(area.getY()) / zoom)),
            static_cast<int>(static_cast<float>(area.getWidth()) / zoom),
            static_cast<int>(static_cast<float>(area.getHeight()) / zoom)};
}

void ScrollHost::resized()
{
    viewport.setBounds(getLocalBounds());
    const int viewWidth = viewport.getWidth();
    const int viewHeight = viewport.getHeight();
    const int contentWidth = zoomedLength(contentMinWidth, zoom);
    const int contentHeight = zoomedLength(contentMinHeight, zoom);

    // Leave room for a scroll bar that is about to appear.
    const int width = juce::jmax(
        contentHeight > viewHeight ? viewWidth - scrollBarThickness : viewWidth, contentWidth);
    const int height = juce::jmax(
        contentWidth > viewWidth ? viewHeight - scrollBarThickness : viewHeight, contentHeight);
    // The page covers the canvas whole; a fraction of a pixel beyond it is cut off.
    page.setSize(juce::jmax(unzoomed(width, zoom), contentMinWidth),
                 juce::jmax(unzoomed(height, zoom), contentMinHeight));
    canvas.setSize(width, height);
}

} // namespace skyfold::ui
