#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skyfold::ui
{
// The editor's page: a cream surface that hands the rest of its painting to a callback.
class ScrollPage : public juce::Component
{
public:
    ScrollPage();

    std::function<void(juce::Graphics&)> paintCallback;

    void paint(juce::Graphics&) override;
};

// A viewport that reports every scroll and resize of the part it shows.
class PageViewport : public juce::Viewport
{
public:
    std::function<void()> onVisibleAreaChanged;

    void visibleAreaChanged(const juce::Rectangle<int>&) override;
};

// A viewport around the page that never lets the page shrink below its content size and
// grows it with the window beyond that. The page is drawn at a zoom: it keeps its own
// coordinates and sits scaled on a canvas, which is what the viewport scrolls.
class ScrollHost : public juce::Component
{
public:
    static constexpr int scrollBarThickness = 10;

    ScrollHost();

    ScrollPage page;
    PageViewport viewport;

    void setContentMinimumSize(int width, int height);
    // 1 draws the page at its own size.
    void setZoom(float scale);
    // How many pixels `length` page pixels cover at `zoom`, a part pixel counting whole.
    static int zoomedLength(int length, float zoom);
    float getZoom() const noexcept { return zoom; }

    // The part of the page the viewport shows, in page coordinates.
    juce::Rectangle<int> visiblePageArea() const;

    void resized() override;

private:
    juce::Component canvas;
    int contentMinWidth = 0;
    int contentMinHeight = 0;
    float zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScrollHost)
};
} // namespace skyfold::ui
