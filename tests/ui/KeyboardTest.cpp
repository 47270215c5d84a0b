#include "ChoiceSegment.h"
#include "Knob.h"
#include "PluginEditor.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
using Key = juce::KeyPress;

struct KeyboardTest : ::testing::Test
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;

    void setPlain(const char* id, float plain)
    {
        auto& p = *processor.parameters.getParameter(id);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }
};

// An editor in a window of its own on the (virtual) screen, as the keyboard reaches it.
struct EditorOnScreen
{
    explicit EditorOnScreen(skyfold::plugin::QuillmoorSkyfoldProcessor& processor)
        : editor(processor)
    {
        editor.setTopLeftPosition(0, 0);
        editor.addToDesktop(0);
        editor.setVisible(true);
        editor.toFront(true);
    }
    ~EditorOnScreen() { editor.removeFromDesktop(); }

    void press(const Key& key) { editor.getPeer()->handleKeyPress(key); }

    void clickAt(juce::Component& part, juce::Point<int> where)
    {
        const auto position = editor.getLocalPoint(&part, where).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        auto* peer = editor.getPeer();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent(source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f,
                               time);
        peer->handleMouseEvent(source, position,
                               juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, 0.0f, time + 1);
        peer->handleMouseEvent(source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f,
                               time + 2);
    }

    // The page control, top-bar or hint-bar part that holds the focus, by id or button text.
    juce::String focusedControl()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
            if (c->getComponentID().isNotEmpty())
                return c->getComponentID();
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        {
            if (auto* button = dynamic_cast<juce::Button*>(c))
                return button->getButtonText();
            if (c == &editor.getPresetBox())
                return "preset";
        }
        return {};
    }

    skyfold::plugin::QuillmoorSkyfoldEditor editor;
};
} // namespace

// The keys step a knob through its travel, one change gesture a press. A step smaller than the
// parameter's interval, or one inside the low anchor's off zone, still moves the knob.
TEST_F(KeyboardTest, KnobKeysStepThroughTheTravel)
{
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* id;
        float start;
        Key key;
        float expected;
    };
    const Case cases[] = {
        {"separation", 50, Key(Key::upKey), 51},
        {"separation", 50, Key(Key::rightKey), 51},
        {"separation", 50, Key(Key::downKey), 49},
        {"separation", 50, Key(Key::leftKey), 49},
        {"separation", 50, Key(Key::upKey, shift, 0), 50.1f},
        {"separation", 50, Key(Key::pageUpKey), 60},
        {"separation", 50, Key(Key::pageDownKey), 40},
        {"separation", 50, Key(Key::homeKey), 0},
        {"separation", 50, Key(Key::endKey), 100},
        {"separation", 100, Key(Key::upKey), 100},
        {"lfePhase", 0, Key(Key::upKey), 4},
        {"lfePhase", 0, Key(Key::upKey, shift, 0), 1},
        {"binauralComp", 0, Key(Key::upKey), 0.1f},
        {"lowAnchor", 0, Key(Key::upKey), 83},
        {"lowAnchor", 300, Key(Key::homeKey), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " from " + juce::String(c.start) + " " +
                     c.key.getTextDescription());
        setPlain(c.id, c.start);
        skyfold::ui::Knob knob(processor.parameters, c.id, "Knob", {});
        knob.setSize(104, 104);
        uitest::GestureCounter gestures(*processor.parameters.getParameter(c.id));
        EXPECT_TRUE(knob.getSlider().keyPressed(c.key));
        EXPECT_NEAR(uitest::plainValue(processor, c.id), c.expected, 1e-4f);
        const bool moved = c.expected != c.start;
        EXPECT_EQ(gestures.begins, moved ? 1 : 0);
        EXPECT_EQ(gestures.ends, gestures.begins);
    }

    // Command combinations are the editor's (zoom) and the host's.
    skyfold::ui::Knob knob(processor.parameters, "separation", "Knob", {});
    EXPECT_FALSE(
        knob.getSlider().keyPressed(Key(Key::upKey, juce::ModifierKeys::commandModifier, 0)));
}

TEST_F(KeyboardTest, TheClosedPresetBoxNeverLoadsAPresetFromAKey)
{
    EditorOnScreen screen(processor);
    auto& page = screen.editor.getScrollHost().page;
    auto& box = screen.editor.getPresetBox();
    const auto presetNow = [&] { return uitest::plainValue(processor, "preset"); };
    const float before = presetNow();

    // A click on empty page space (the status band) takes the focus, and the arrows go nowhere.
    screen.clickAt(page, {700, 200});
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &page);
    EXPECT_FALSE(box.hasKeyboardFocus(true));
    screen.press(Key(Key::downKey));
    EXPECT_EQ(presetNow(), before);

    // Tabbed to, the box takes the focus; closed, its arrows change nothing.
    screen.press(Key(Key::tabKey));
    EXPECT_TRUE(box.hasKeyboardFocus(true));
    for (const int code : {Key::downKey, Key::upKey, Key::rightKey, Key::leftKey})
        screen.press(Key(code));
    EXPECT_EQ(presetNow(), before);
    EXPECT_FALSE(box.isPopupActive());

    for (const auto& open : {Key(Key::returnKey), Key(Key::spaceKey)})
    {
        screen.press(open);
        EXPECT_TRUE(box.isPopupActive()) << open.getTextDescription();
        box.hidePopup();
        skyfold::test::pumpMessagesUntil([&] { return !box.isPopupActive(); }, 1000);
    }
    EXPECT_EQ(presetNow(), before);
}

// Tab walks the top bar, then the controls line by line, then the hint bar, each once (a knob
// twice: its face, then its value box).
TEST_F(KeyboardTest, TabFollowsThePage)
{
    EditorOnScreen screen(processor);
    screen.editor.setExpanded(false);
    screen.clickAt(screen.editor.getScrollHost().page, {700, 200});

    juce::StringArray visited;
    for (int i = 0; i < 60; ++i)
    {
        screen.press(Key(Key::tabKey));
        const auto id = screen.focusedControl();
        if (visited.isEmpty() || visited[visited.size() - 1] != id)
            visited.add(id);
        if (id == "GUIDE ON")
            break;
    }
    const juce::StringArray expected{"preset",
                                     "A",
                                     "B",
                                     "COPY",
                                     "BYPASS",
                                     "DETAIL",
                                     "dropVox",
                                     "compatibility",
                                     "phaseLock",
                                     "centerMode",
                                     "separation",
                                     "ambienceLevel",
                                     "surroundLevel",
                                     "outputGain",
                                     "stemMode",
                                     "microPunch",
                                     "kill",
                                     "midProtect",
                                     "lowAnchor",
                                     "binauralGuard",
                                     "decoPrecision",
                                     "anchorTrim",
                                     "anchorTarget",
                                     "anchorStem",
                                     "anchorMono",
                                     "anchorLfe",
                                     "EN",
                                     "GUIDE ON"};
    EXPECT_EQ(visited.joinIntoString(" "), expected.joinIntoString(" "));
}

// Return in a value box commits the text and leaves the focus on the knob, so the next Tab
// carries on from there.
TEST_F(KeyboardTest, ReturnCommitsAValueBoxAndKeepsTheFocus)
{
    EditorOnScreen screen(processor);
    auto& knob = dynamic_cast<skyfold::ui::Knob&>(*screen.editor.findControl("ambienceLevel"));
    auto& slider = knob.getSlider();
    slider.grabKeyboardFocus();
    screen.press(Key(Key::tabKey));
    auto* editor = slider.valueBox()->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << "Tab opens the value box";
    editor->setText("40");
    screen.press(Key(Key::returnKey));
    EXPECT_TRUE(skyfold::test::pumpMessagesUntil(
        [&] { return !slider.valueBox()->isBeingEdited(); }, 1000));
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "ambienceLevel"), 40.0f);
    EXPECT_TRUE(slider.hasKeyboardFocus(false));
    screen.press(Key(Key::tabKey));
    EXPECT_TRUE(slider.valueBox()->isBeingEdited()) << "Tab goes on to the box again";
}

// The issue's own steps: Tab into a box, Space, Tab; and an edit given up with Escape.
TEST_F(KeyboardTest, ABlankOrCancelledEditKeepsTheValue)
{
    setPlain("ambienceLevel", 90.0f);
    EditorOnScreen screen(processor);
    auto& slider =
        dynamic_cast<skyfold::ui::Knob&>(*screen.editor.findControl("ambienceLevel")).getSlider();
    uitest::GestureCounter gestures(*processor.parameters.getParameter("ambienceLevel"));

    slider.grabKeyboardFocus();
    screen.press(Key(Key::tabKey));
    ASSERT_TRUE(slider.valueBox()->isBeingEdited());
    screen.press(Key(Key::spaceKey, 0, ' '));
    screen.press(Key(Key::tabKey));
    EXPECT_FALSE(slider.valueBox()->isBeingEdited());
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "ambienceLevel"), 90.0f);
    EXPECT_EQ(slider.valueBox()->getText(), "90 %");

    slider.grabKeyboardFocus();
    screen.press(Key(Key::tabKey));
    for (const juce::juce_wchar c : {'1', '2'})
        screen.press(Key(static_cast<int>(c), 0, c));
    screen.press(Key(Key::escapeKey));
    EXPECT_TRUE(skyfold::test::pumpMessagesUntil(
        [&] { return !slider.valueBox()->isBeingEdited(); }, 1000));
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "ambienceLevel"), 90.0f);
    EXPECT_TRUE(slider.hasKeyboardFocus(false)) << "Escape leaves the focus on the knob";
    EXPECT_EQ(gestures.values, 0);
}

// The ring shows on focus only, on knobs and buttons alike.
TEST_F(KeyboardTest, FocusDrawsARingAndNothingElseChanges)
{
    EditorOnScreen screen(processor);
    auto& knob = dynamic_cast<skyfold::ui::Knob&>(*screen.editor.findControl("separation"));
    auto& toggle = *screen.editor.findControl("dropVox");
    auto& segment =
        dynamic_cast<skyfold::ui::ChoiceSegment&>(*screen.editor.findControl("centerMode"));
    for (auto* part : std::initializer_list<juce::Component*>{
             &knob.getSlider(), &toggle, &segment.getSegment(0), &screen.editor.getTopBar().aButton,
             &screen.editor.getBypassToggle(), &screen.editor.getHintBar().guideButton})
    {
        SCOPED_TRACE(part->getName() + " " + part->getComponentID());
        screen.clickAt(screen.editor.getScrollHost().page, {700, 200});
        const auto plain = part->createComponentSnapshot(part->getLocalBounds());
        part->grabKeyboardFocus();
        ASSERT_TRUE(part->hasKeyboardFocus(false));
        const auto focused = part->createComponentSnapshot(part->getLocalBounds());
        screen.clickAt(screen.editor.getScrollHost().page, {700, 200});
        const auto after = part->createComponentSnapshot(part->getLocalBounds());

        int changed = 0, restored = 0;
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
            {
                changed += plain.getPixelAt(x, y) != focused.getPixelAt(x, y);
                restored += plain.getPixelAt(x, y) == after.getPixelAt(x, y);
            }
        EXPECT_GT(changed, 40);
        EXPECT_EQ(restored, plain.getWidth() * plain.getHeight());
    }
}

// Screen readers get every focusable control's name, and a knob's value as its box shows it.
TEST_F(KeyboardTest, EveryFocusableControlHasANameAndKnobsTheirValue)
{
    EditorOnScreen screen(processor);
    screen.editor.setExpanded(true);
    int named = 0;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        if (c.isShowing() && c.getWantsKeyboardFocus() &&
            &c != &screen.editor.getScrollHost().page && dynamic_cast<juce::Label*>(&c) == nullptr)
        {
            auto* handler = c.getAccessibilityHandler();
            ASSERT_NE(handler, nullptr) << c.getName();
            EXPECT_TRUE(handler->getTitle().isNotEmpty())
                << typeid(c).name() << " in " << c.getParentComponent()->getComponentID();
            ++named;
            if (auto* slider = dynamic_cast<skyfold::ui::Slider*>(&c))
            {
                ASSERT_NE(handler->getValueInterface(), nullptr);
                EXPECT_EQ(handler->getValueInterface()->getCurrentValueAsString(),
                          slider->valueBox()->getText());
            }
        }
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(screen.editor);
    EXPECT_GT(named, 46 + 6);
}
