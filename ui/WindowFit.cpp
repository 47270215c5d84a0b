#include "WindowFit.h"

#include "EditorLayout.h"

namespace skyfold::ui::layout
{

juce::Rectangle<int> keptInside(juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    const int x =
        juce::jmax(area.getX(), juce::jmin(window.getX(), area.getRight() - window.getWidth()));
    const int y =
        juce::jmax(area.getY(), juce::jmin(window.getY(), area.getBottom() - window.getHeight()));
    return window.withPosition(x, y);
}

WindowFit fitWindow(juce::Point<int> pageSize, juce::Rectangle<int> userArea,
                    juce::BorderSize<int> chrome, juce::Point<int> windowTopLeft)
{
    const auto room =
        juce::Rectangle<int>(userArea.getX(), userArea.getY(),
                             juce::jmax(0, userArea.getWidth() - chrome.getLeftAndRight()),
                             juce::jmax(0, userArea.getHeight() - chrome.getTopAndBottom()));
    const auto editorSize = windowSizeFor(pageSize.x, pageSize.y, room);
    const juce::Rectangle<int> window(windowTopLeft.x, windowTopLeft.y,
                                      editorSize.x + chrome.getLeftAndRight(),
                                      editorSize.y + chrome.getTopAndBottom());
    return {editorSize, keptInside(window, userArea)};
}

} // namespace skyfold::ui::layout
