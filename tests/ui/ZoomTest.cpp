#include "GuideText.h"
#include "LookAndFeel.h"
#include "PluginEditor.h"
#include "SkyfoldHints.h"
#include "UiTestSupport.h"
#include "UserZoom.h"

#include <gtest/gtest.h>

namespace
{
// Puts the remembered zoom back to 100 % after each test.
struct ZoomTest : ::testing::Test
{
    ~ZoomTest() override { zoom->setPercent(100); }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    juce::SharedResourcePointer<skyfold::ui::UserZoom> zoom;
};
} // namespace

TEST(UserZoomTest, RemembersOnlyTheOfferedZoomsInItsFile)
{
    const juce::TemporaryFile file(".settings");
    skyfold::ui::UserZoom zoom;
    zoom.useFile(file.getFile());
    EXPECT_EQ(zoom.getPercent(), 100) << "nothing saved yet";
    zoom.setPercent(150);
    EXPECT_EQ(zoom.getPercent(), 150);

    skyfold::ui::UserZoom reread;
    reread.useFile(file.getFile());
    EXPECT_EQ(reread.getPercent(), 150) << "written at once, read by the next one";

    // A hand-edited or damaged file gives the page's own size.
    for (const char* stored : {"abc", "-150", "1e9", "99", "", "150.5"})
    {
        juce::PropertiesFile raw(file.getFile(), {});
        raw.setValue("editorZoomPercent", stored);
        raw.saveIfNeeded();
        skyfold::ui::UserZoom damaged;
        damaged.useFile(file.getFile());
        EXPECT_EQ(damaged.getPercent(), 100) << stored;
    }

    EXPECT_EQ(skyfold::ui::steppedZoom(100, 1), 125);
    EXPECT_EQ(skyfold::ui::steppedZoom(200, 1), 200);
    EXPECT_EQ(skyfold::ui::steppedZoom(75, -1), 75);
    EXPECT_EQ(skyfold::ui::steppedZoom(33, -1), 75) << "an unknown zoom steps from 100 %";
}

// The whole page grows, every text with it; the next window opens at that zoom; the session's
// state knows nothing of it.
TEST_F(ZoomTest, ZoomScalesThePageAndIsRememberedForTheUserNotTheSession)
{
    juce::MemoryBlock before;
    processor.getStateInformation(before);
    {
        skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
        editor.setExpanded(false);
        editor.setSize(2000, 2000);
        editor.setZoomPercent(150);
        auto& host = editor.getScrollHost();
        EXPECT_EQ(host.page.getTransform(), juce::AffineTransform::scale(1.5f));
        // The page keeps its own coordinates; what the viewport scrolls is 1.5 times its size.
        EXPECT_EQ(host.viewport.getViewedComponent()->getWidth(),
                  juce::jmax(1470, host.viewport.getMaximumVisibleWidth()));
        EXPECT_EQ(host.page.getLocalBounds().getWidth() >= 980, true);
        EXPECT_EQ(editor.getTopBar().getBounds(), juce::Rectangle<int>(262, 16, 692, 32));
        EXPECT_EQ(editor.getTopBar().getScreenBounds().getX(), 393) << "262 page px at 150 %";

        // Ctrl with -, + and 0 steps through the zooms.
        const auto command = juce::ModifierKeys::commandModifier;
        EXPECT_TRUE(editor.keyPressed(juce::KeyPress('-', command, 0)));
        EXPECT_EQ(editor.getZoomPercent(), 125);
        EXPECT_TRUE(editor.keyPressed(juce::KeyPress('=', command, 0)));
        EXPECT_TRUE(editor.keyPressed(juce::KeyPress('=', command, 0)));
        EXPECT_EQ(editor.getZoomPercent(), 200);
        EXPECT_TRUE(editor.keyPressed(juce::KeyPress('0', command, 0)));
        EXPECT_EQ(editor.getZoomPercent(), 100);
        EXPECT_FALSE(editor.keyPressed(juce::KeyPress('0', {}, '0')));
        editor.setZoomPercent(150);
    }
    skyfold::plugin::QuillmoorSkyfoldEditor reopened(processor);
    EXPECT_EQ(reopened.getZoomPercent(), 150);

    juce::MemoryBlock after;
    processor.getStateInformation(after);
    EXPECT_EQ(before, after) << "the zoom is no part of the session";
}

// The zoom is one right click away on the page's empty space, and the zoom keys work from
// inside any control, a knob included.
TEST_F(ZoomTest, ARightClickOffersTheZoomsAndTheKeysWorkFromAControl)
{
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.addToDesktop(0);
    editor.setVisible(true);
    auto* peer = editor.getPeer();
    const auto spot = editor.getLocalPoint(&editor.getScrollHost().page, juce::Point(700, 200));
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(source, spot.toFloat(),
                           juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                           juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent(source, spot.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                           0.0f, time + 1);
    skyfold::test::pumpMessages(50);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";

    editor.findControl("separation")->getChildComponent(0)->grabKeyboardFocus();
    peer->handleKeyPress(juce::KeyPress('=', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(editor.getZoomPercent(), 125);
    editor.removeFromDesktop();
}

// Where the page scrolls, the hint bar stays at the foot of the window; where it does not,
// it closes the page as before.
TEST_F(ZoomTest, TheHintBarStaysInViewWhereThePageScrolls)
{
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.setExpanded(true);
    auto& host = editor.getScrollHost();
    auto& bar = editor.getHintBar();

    editor.setSize(1210, 600);
    for (const int y : {0, 300, 10000})
    {
        host.viewport.setViewPosition(0, y);
        const auto seen = host.visiblePageArea();
        SCOPED_TRACE(seen.toString());
        EXPECT_TRUE(seen.contains(bar.getBounds()));
        EXPECT_EQ(bar.getBottom(), juce::jmin(1160, seen.getBottom()) - 1);
        EXPECT_EQ(bar.isFloating(), seen.getBottom() < 1160);
    }
    EXPECT_EQ(host.page.getIndexOfChildComponent(&bar), host.page.getNumChildComponents() - 1)
        << "held over the controls, it is drawn above them";

    editor.setSize(1200, 1186);
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(262, 1129, 912, 30));
    EXPECT_FALSE(bar.isFloating());
}

// The longest tips show whole: the box is sized to the laid-out text and stays inside the area.
TEST(TooltipTest, TheBoxHoldsTheWholeTextInsideItsArea)
{
    skyfold::ui::LookAndFeel look(juce::Colours::teal, juce::Colours::white);
    for (const bool japanese : {false, true})
        for (const char* id : {"lowAnchor", "microPunch", "binauralGuard", "act:detail"})
        {
            const auto tip = skyfold::ui::guideTooltip(id, japanese);
            SCOPED_TRACE(tip);
            for (const auto& area :
                 {juce::Rectangle<int>(0, 0, 1200, 800), juce::Rectangle<int>(0, 0, 300, 800)})
            {
                const auto box = look.getTooltipBounds(tip, {area.getRight() - 5, 5}, area);
                EXPECT_TRUE(area.contains(box)) << box.toString();
                const auto font = look.tooltipFont();
                const auto lines =
                    look.tooltipLines(tip, static_cast<float>(box.getWidth() - 16) + 1.0f);
                EXPECT_LE(font.getHeight() * static_cast<float>(lines.size()),
                          static_cast<float>(box.getHeight() - 10));
                EXPECT_LE(box.getWidth(), 440 + 16);
                for (const auto& line : lines)
                    EXPECT_LE(font.getStringWidthFloat(line),
                              static_cast<float>(box.getWidth() - 16) + 1.0f);
                // Every character is on a line: nothing was cut for want of room.
                EXPECT_EQ(lines.joinIntoString("").removeCharacters(" "),
                          tip.removeCharacters(" \n"));
            }
        }
}
