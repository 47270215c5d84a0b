#include "WindowFit.h"
#include "EditorLayout.h"
#include "PluginEditor.h"
#include "UiTestSupport.h"
#include "UserZoom.h"

#include <gtest/gtest.h>

namespace
{
struct Screen
{
    int width, height; // physical pixels
    float scale;       // 2 on a high-density screen: the user area is half as many pixels across
    int panel;         // a desktop panel along the top, in the screen's own (logical) pixels

    juce::Rectangle<int> total() const
    {
        return {juce::roundToInt(static_cast<float>(width) / scale),
                juce::roundToInt(static_cast<float>(height) / scale)};
    }
    juce::Rectangle<int> userArea() const { return total().withTrimmedTop(panel); }
    juce::String name() const
    {
        return juce::String(width) + "x" + juce::String(height) + " @" + juce::String(scale) +
               "x panel " + juce::String(panel);
    }
};

std::vector<Screen> screens()
{
    const std::pair<int, int> sizes[] = {{1280, 720},  {1366, 768},  {1440, 900},
                                         {1920, 1080}, {2560, 1440}, {3840, 2160}};
    std::vector<Screen> all;
    for (const auto& [w, h] : sizes)
        for (const float scale : {1.0f, 2.0f})
            for (const int panel : {0, 32})
                all.push_back({w, h, scale, panel});
    return all;
}

juce::Point<int> zoomedPage(bool detail, int percent)
{
    const float zoom = static_cast<float>(percent) / 100.0f;
    return {skyfold::ui::ScrollHost::zoomedLength(detail ? skyfold::ui::layout::detailPageWidth
                                                         : skyfold::ui::layout::compactPageWidth,
                                                  zoom),
            skyfold::ui::ScrollHost::zoomedLength(detail ? skyfold::ui::layout::detailPageHeight
                                                         : skyfold::ui::layout::compactPageHeight,
                                                  zoom)};
}

// Stands in for the desktop's display list for one test, then reads the real one back.
struct FakeDisplay
{
    explicit FakeDisplay(const Screen& screen)
    {
        juce::Displays::Display display;
        display.isMain = true;
        display.totalArea = screen.total();
        display.userArea = screen.userArea();
        display.scale = 1.0; // the logical area is what the editor sees; see the note below
        display.dpi = 96.0;
        displays().displays = {display};
    }
    ~FakeDisplay() { displays().refresh(); }

    static juce::Displays& displays()
    {
        return const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    }
};
} // namespace

// Every screen, panel, density, view, zoom and window position: the window lies inside the user
// area, and the editor is the window less what the window adds around it.
TEST(WindowFitTest, TheWindowLiesInsideTheUserAreaEverywhere)
{
    const juce::BorderSize<int> chromes[] = {
        {},            // a host's own window: the editor is all there is
        {26, 0, 0, 0}, // a title bar
        {56, 4, 4, 4}, // a title bar, a notification strip and a frame
    };
    int cases = 0;
    for (const auto& screen : screens())
        for (const bool detail : {false, true})
            for (const int percent : skyfold::ui::kZoomPercents)
                for (const auto& chrome : chromes)
                {
                    const auto area = screen.userArea();
                    for (const auto& from : {area.getTopLeft(), area.getCentre(),
                                             area.getBottomRight(), juce::Point<int>(-500, -500),
                                             area.getBottomRight() + juce::Point(300, 300)})
                    {
                        SCOPED_TRACE(screen.name() + (detail ? " detail " : " compact ") +
                                     juce::String(percent) + " % from " + from.toString());
                        const auto fit = skyfold::ui::layout::fitWindow(zoomedPage(detail, percent),
                                                                        area, chrome, from);
                        EXPECT_TRUE(area.contains(fit.window)) << fit.window.toString();
                        EXPECT_EQ(fit.window.getWidth(),
                                  fit.editorSize.x + chrome.getLeftAndRight());
                        EXPECT_EQ(fit.window.getHeight(),
                                  fit.editorSize.y + chrome.getTopAndBottom());
                        EXPECT_GT(fit.editorSize.y, skyfold::ui::layout::bottomStripHeight);
                        ++cases;
                    }
                }
    EXPECT_EQ(cases, 24 * 2 * 5 * 3 * 5);
}

TEST(WindowFitTest, AWindowThatFitsStaysWhereItIs)
{
    const juce::Rectangle<int> area(0, 32, 1920, 1048);
    const auto fit = skyfold::ui::layout::fitWindow({980, 782}, area, {26, 0, 0, 0}, {100, 120});
    EXPECT_EQ(fit.window.getTopLeft(), juce::Point(100, 120));
    // Too far down for the detail page: moved up just enough.
    const auto moved =
        skyfold::ui::layout::fitWindow({1200, 1160}, area, {26, 0, 0, 0}, {100, 300});
    EXPECT_EQ(moved.window.getX(), 100);
    EXPECT_EQ(moved.window.getBottom(), area.getBottom());
}

// The editor in a window of its own, as the Standalone shows it, over each screen: after
// opening and after every switch of view and zoom the window (title bar included) is on the
// user area. The desktop here has one display at the screen's logical size; a real 2x display
// gives the editor the same logical area, which is what the table above covers.
TEST(WindowFitTest, TheEditorsOwnWindowComesBackOntoTheUserArea)
{
    for (const auto& screen : screens())
    {
        SCOPED_TRACE(screen.name());
        const FakeDisplay fake(screen);
        const auto area = screen.userArea();

        skyfold::plugin::QuillmoorSkyfoldProcessor processor;
        juce::DocumentWindow window("Quillmoor Skyfold", juce::Colours::black,
                                    juce::DocumentWindow::closeButton);
        auto editor = std::make_unique<skyfold::plugin::QuillmoorSkyfoldEditor>(processor);
        window.setContentNonOwned(editor.get(), true);
        // Opened in the lower right corner, where growing would push it off the screen.
        window.setTopLeftPosition(area.getRight() - window.getWidth(),
                                  area.getBottom() - window.getHeight());
        window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        window.setVisible(true);
        skyfold::test::pumpMessages(20);

        auto expectInside = [&](const char* when)
        {
            EXPECT_TRUE(area.contains(window.getScreenBounds()))
                << when << ": " << window.getScreenBounds().toString() << " in " << area.toString();
            EXPECT_EQ(editor->getScreenBounds().getBottom(),
                      window.getScreenBounds().getBottom() -
                          window.getBorderThickness().getBottom());
        };
        expectInside("opened");
        for (const bool detail : {true, false, true})
            for (const int percent : {150, 200, 75, 125, 100})
            {
                editor->setExpanded(detail);
                editor->setZoomPercent(percent);
                expectInside(detail ? "detail" : "compact");
            }
        window.clearContentComponent();
        window.removeFromDesktop();

        // In a host's window the editor only asks for a size; the host places the window.
        editor->addToDesktop(0);
        editor->setTopLeftPosition(area.getPosition());
        for (const bool detail : {true, false})
            for (const int percent : {200, 100})
            {
                editor->setExpanded(detail);
                editor->setZoomPercent(percent);
                EXPECT_TRUE(area.contains(editor->getScreenBounds()))
                    << "hosted: " << editor->getScreenBounds().toString();
            }
        editor->removeFromDesktop();
    }
}
