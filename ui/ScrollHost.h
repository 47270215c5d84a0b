#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qmui
{
// The editor's page: a cream surface that hands the rest of its painting to a callback.
class ScrollPage : public juce::Component
{
public:
    ScrollPage();

    std::function<void(juce::Graphics&)> paintCallback;

    void paint(juce::Graphics&) override;
};

// A viewport around the page that never lets the page shrink below its content size and
// grows it with the window beyond that.
class ScrollHost : public juce::Component
{
public:
    static constexpr int scrollBarThickness = 10;

    ScrollHost();

    ScrollPage page;
    juce::Viewport viewport;

    void setContentMinimumSize(int width, int height);

    void resized() override;

private:
    int contentMinWidth = 0;
    int contentMinHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScrollHost)
};
} // namespace qmui
