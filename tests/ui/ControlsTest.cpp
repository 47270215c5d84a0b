#include "ChoiceSegment.h"
#include "Knob.h"
#include "Toggle.h"
#include "TypedValue.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ControlsTest : ::testing::Test
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameters;

    juce::RangedAudioParameter& parameter(const char* id) { return *tree.getParameter(id); }
};

juce::Label* valueBoxOf(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace

TEST_F(ControlsTest, KnobReturnsToDefaultOnDoubleClickAndAltClick)
{
    skyfold::ui::Knob knob(tree, "lfeGain", "LFE Gain", {});
    knob.setSize(100, 100);
    auto& slider = knob.getSlider();
    const auto centre = slider.getLocalBounds().getCentre().toFloat();

    parameter("lfeGain").setValueNotifyingHost(parameter("lfeGain").convertTo0to1(3.0f));
    slider.mouseDoubleClick(uitest::mouseAt(slider, centre, {}, centre, 2));
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "lfeGain"), -10.0f);

    parameter("lfeGain").setValueNotifyingHost(parameter("lfeGain").convertTo0to1(-20.0f));
    uitest::click(slider, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "lfeGain"), -10.0f);
}

TEST_F(ControlsTest, ShiftMakesADragSixTimesFinerWithoutAJumpMidDrag)
{
    skyfold::ui::Knob knob(tree, "separation", "Separation", {});
    knob.setSize(104, 104);
    auto& slider = knob.getSlider();
    const juce::Point<float> start(50.0f, 40.0f);
    const auto press = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto shift = press.withFlags(juce::ModifierKeys::shiftModifier);
    auto dragTo = [&](float dx, juce::ModifierKeys mods)
    { slider.mouseDrag(uitest::mouseAt(slider, start.translated(dx, 0.0f), mods, start)); };

    // The range is 0 ... 100 %, from the default of 40 %: 110 px is half the range, 132 px with
    // Shift a tenth of it.
    slider.mouseDown(uitest::mouseAt(slider, start, press, start));
    dragTo(110.0f, press);
    EXPECT_NEAR(uitest::plainValue(processor, "separation"), 90.0f, 0.11f);
    slider.mouseUp(uitest::mouseAt(slider, start, {}, start));

    parameter("separation").setValueNotifyingHost(0.4f);
    slider.mouseDown(uitest::mouseAt(slider, start, shift, start));
    dragTo(132.0f, shift);
    EXPECT_NEAR(uitest::plainValue(processor, "separation"), 50.0f, 0.11f);

    // Releasing Shift keeps the value reached and drags on at the normal speed from there.
    dragTo(132.0f, press);
    EXPECT_NEAR(uitest::plainValue(processor, "separation"), 50.0f, 0.11f);
    dragTo(154.0f, press);
    EXPECT_NEAR(uitest::plainValue(processor, "separation"), 60.0f, 0.11f);
    // Pressing it again slows the following movement only.
    dragTo(286.0f, shift);
    EXPECT_NEAR(uitest::plainValue(processor, "separation"), 70.0f, 0.11f);
    slider.mouseUp(uitest::mouseAt(slider, start, {}, start));
}

TEST_F(ControlsTest, TypedValuesAreParsedByTheParameterAsOneGesture)
{
    skyfold::ui::Knob knob(tree, "heightHighCut", "Height H-Cut", {});
    knob.setSize(104, 104);
    uitest::GestureCounter gestures(parameter("heightHighCut"));
    auto* valueBox = valueBoxOf(knob.getSlider());
    ASSERT_NE(valueBox, nullptr);
    EXPECT_EQ(valueBox->getText(), "16.0 kHz");
    EXPECT_TRUE(valueBox->isEditable());

    valueBox->setText("12 kHz", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "heightHighCut"), 12000.0f);
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(gestures.ends, 1);
    EXPECT_EQ(valueBox->getText(), "12.0 kHz");
}

// What a value box does with a text: a refused one keeps the value and shows it again; the
// box's own words read back as what they show.
TEST_F(ControlsTest, ATypedTextThatIsNoNumberKeepsTheValueAndItsText)
{
    struct Case
    {
        const char* id;
        const char* start; // typed first, and kept by every refused text
        const char* typed;
        const char* shown; // what the box shows afterwards
    };
    const Case cases[] = {
        {"outputGain", "-6.5", "nan", "-6.5"},
        {"outputGain", "-6.5", "Infinity", "-6.5"},
        {"outputGain", "-6.5", "1e999", "-6.5"},
        {"outputGain", "-6.5", "abc", "-6.5"},
        {"outputGain", "-6.5", "", "-6.5"},
        {"outputGain", "-6.5", " ", "-6.5"},
        {"outputGain", "-6.5", "dB 3", "-6.5"},
        {"outputGain", "-6.5", "-24", "-24.0"},
        // The bottom of a level range is -24 dB, not silence, and reads so: "-inf" is no value.
        {"outputGain", "-6.5", "-inf", "-6.5"},
        {"ambienceLevel", "90", "abc", "90 %"},
        {"ambienceLevel", "90", " ", "90 %"},
        {"ambienceLevel", "90", ".5", "0.5 %"},
        {"lowAnchor", "OFF", "abc", "OFF"},
        {"lowAnchor", "120 Hz", "off", "OFF"},
        {"lowAnchor", "120 Hz", "Hz", "120 Hz"},
        {"binauralComp", "1.5", "OFF", "OFF"},
        {"lfePhase", "90", "0 deg", "0 deg"},
        {"anchorTrim", "-1", "+1.5 dB", "+1.5 dB"},
        {"heightHighCut", "12 kHz", "k", "12.0 kHz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " <- '" + c.typed + "'");
        skyfold::ui::Knob knob(tree, c.id, "Knob", {});
        knob.setSize(104, 104);
        auto* valueBox = valueBoxOf(knob.getSlider());
        ASSERT_NE(valueBox, nullptr);
        valueBox->setText(c.start, juce::sendNotificationSync);
        valueBox->setText(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(valueBox->getText(), c.shown);
        auto& p = parameter(c.id);
        EXPECT_EQ(p.getText(p.getValue(), 64), c.shown) << "the parameter holds what the box shows";
    }
}

TEST_F(ControlsTest, KnobLaysOutFaceValueBoxAndTooltip)
{
    skyfold::ui::Knob knob(tree, "lfeGain", "LFE Gain", {});
    knob.setSize(104, 104);
    EXPECT_EQ(knob.getSlider().getBounds(), juce::Rectangle<int>(0, 0, 104, 85));
    EXPECT_EQ(knob.getSlider().getTextBoxHeight(), 21);
    EXPECT_EQ(knob.getSlider().getTooltip(),
              "LFE Gain  |  Shift+drag: fine   Click value: type   Double-click: default");

    // Without its parameter a knob drives nothing and has no default to return to.
    skyfold::ui::Knob orphan(tree, "noSuchParameter", "Orphan", {});
    EXPECT_TRUE(orphan.getSlider().getTooltip().isEmpty());
    EXPECT_FALSE(orphan.getSlider().isDoubleClickReturnEnabled());
}

TEST_F(ControlsTest, ToggleCarriesItsRoleTooltipAndParameter)
{
    skyfold::ui::Toggle toggle(tree, "dropVox", "DROP VOX", "ink");
    toggle.setVisible(true);
    EXPECT_EQ(toggle.getProperties()["qmRole"].toString(), "ink");
    EXPECT_EQ(toggle.getTooltip(), "DROP VOX  |  Drop VOX");
    EXPECT_FALSE(toggle.getToggleState());

    uitest::click(toggle);
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "dropVox"), 1.0f);
    parameter("dropVox").setValueNotifyingHost(0.0f);
    EXPECT_FALSE(toggle.getToggleState());

    skyfold::ui::Toggle orphan(tree, "noSuchParameter", "ORPHAN", "danger");
    EXPECT_EQ(orphan.getTooltip(), "ORPHAN  |  ");
}

TEST_F(ControlsTest, SegmentsLayOutByTextLength)
{
    struct Case
    {
        const char* id;
        juce::StringArray labels;
        int width;
        std::vector<juce::Rectangle<int>> expected;
    };
    const Case cases[] = {
        {"anchorTarget", {"L / R", "L / C / R"}, 180, {{0, 0, 72, 26}, {71, 0, 109, 26}}},
        {"monitor", {}, 222, {{0, 0, 52, 26}, {51, 0, 61, 26}, {111, 0, 65, 26}, {175, 0, 47, 26}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        skyfold::ui::ChoiceSegment segment(tree, c.id, c.labels);
        segment.setSize(c.width, 26);
        ASSERT_EQ(segment.getNumSegments(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < segment.getNumSegments(); ++i)
            EXPECT_EQ(segment.getSegment(i).getBounds(), c.expected[static_cast<size_t>(i)]);
    }
}

TEST_F(ControlsTest, SegmentsShowChoiceNamesUpperCasedWithTheirOwnTooltips)
{
    skyfold::ui::ChoiceSegment slope(tree, "lfeSlope", {});
    ASSERT_EQ(slope.getNumSegments(), 2);
    EXPECT_EQ(slope.getSegment(0).getButtonText(), "12 DB/OCT");
    EXPECT_EQ(slope.getSegment(1).getButtonText(), "24 DB/OCT");
    EXPECT_EQ(slope.getSegment(0).getTooltip(), "LFE Slope  |  12 dB/oct");
    EXPECT_EQ(slope.getSegment(1).getTooltip(), "LFE Slope  |  24 dB/oct");
    EXPECT_EQ(slope.getSegment(0).getProperties()["qmRole"].toString(), "accent");
    // The default choice is lit.
    EXPECT_FALSE(slope.getSegment(0).getToggleState());
    EXPECT_TRUE(slope.getSegment(1).getToggleState());

    skyfold::ui::ChoiceSegment orphan(tree, "noSuchParameter", {"A", "B"});
    EXPECT_EQ(orphan.getNumSegments(), 0);
}

TEST_F(ControlsTest, SegmentClickSendsItsIndexAsOneGestureEvenWhenLit)
{
    skyfold::ui::ChoiceSegment segment(tree, "centerMode", {});
    segment.setSize(240, 26);
    uitest::GestureCounter gestures(parameter("centerMode"));

    uitest::click(segment.getSegment(2));
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "centerMode"), 2.0f);
    EXPECT_TRUE(segment.getSegment(2).getToggleState());
    EXPECT_FALSE(segment.getSegment(0).getToggleState());

    uitest::click(segment.getSegment(2));
    EXPECT_EQ(gestures.begins, 2);
    EXPECT_EQ(gestures.ends, 2);
    EXPECT_EQ(gestures.values, 2);
    EXPECT_TRUE(segment.getSegment(2).getToggleState()) << "a click never toggles by itself";
}

TEST_F(ControlsTest, HostChangeMovesTheLitSegment)
{
    skyfold::ui::ChoiceSegment segment(tree, "stemMode", {"FULL BED", "COMPLEMENTARY"});
    EXPECT_TRUE(segment.getSegment(0).getToggleState());

    parameter("stemMode").setValueNotifyingHost(1.0f);
    EXPECT_FALSE(segment.getSegment(0).getToggleState());
    EXPECT_TRUE(segment.getSegment(1).getToggleState());

    // From another thread the change arrives through the message loop.
    std::thread host([this] { parameter("stemMode").setValueNotifyingHost(0.0f); });
    host.join();
    skyfold::test::pumpMessagesUntil([&] { return segment.getSegment(0).getToggleState(); }, 1000);
    EXPECT_TRUE(segment.getSegment(0).getToggleState());
}

TEST(FocusGateTest, RefusesPressesUntilTheFocusHasSettled)
{
    struct Press
    {
        bool focused;
        double at;
        bool accepted;
    };
    const Press presses[] = {
        {false, 1000.0, false}, // window in the background
        {true, 1500.0, false},  // this press sees the focus arrive
        {true, 1650.0, false},  // still within 200 ms of it
        {true, 1701.0, true},   {true, 5000.0, true}, {false, 5100.0, false}, // focus lost again
        {true, 9000.0, false}, // back: the change is seen only now
        {true, 9200.0, false}, // exactly 200 ms is not enough
        {true, 9200.5, true},
    };
    skyfold::ui::FocusGate gate;
    for (const auto& press : presses)
        EXPECT_EQ(gate.accept(press.focused, press.at), press.accepted) << "at " << press.at;

    // The very first press counts the focus as long in place.
    skyfold::ui::FocusGate fresh;
    EXPECT_TRUE(fresh.accept(true, 0.0));
}

TEST_F(ControlsTest, PressInAnUnfocusedWindowDoesNothing)
{
    juce::Component window;
    skyfold::ui::ChoiceSegment segment(tree, "compatibility", {"BROAD", "EXACT"});
    window.setSize(200, 26);
    segment.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(segment);
    window.addToDesktop(0);
    ASSERT_NE(window.getPeer(), nullptr);
    ASSERT_FALSE(window.getPeer()->isFocused() && juce::Process::isForegroundProcess());

    uitest::GestureCounter gestures(parameter("compatibility"));
    uitest::click(segment.getSegment(1));
    EXPECT_EQ(gestures.begins, 0);
    EXPECT_FLOAT_EQ(uitest::plainValue(processor, "compatibility"), 0.0f);
    EXPECT_FALSE(segment.getSegment(1).isDown());
    window.removeFromDesktop();
}

// Every text any parameter shows, read back by a value box, is the value it shows: the ends'
// words ("-inf", "OFF"), each choice, and numbers with their units across the travel.
TEST_F(ControlsTest, EveryDisplayTextOfEveryParameterReadsBackAsItsValue)
{
    int checked = 0;
    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*p);
        const int points = ranged.isDiscrete() || ranged.isBoolean() ? ranged.getNumSteps() : 61;
        for (int i = 0; i < points; ++i)
        {
            const float value = static_cast<float>(i) / static_cast<float>(points - 1);
            const auto text = ranged.getText(value, 64);
            const auto typed = skyfold::ui::normalisedForTypedText(ranged, text);
            ASSERT_TRUE(typed.has_value()) << ranged.getParameterID() << " '" << text << "'";
            EXPECT_EQ(ranged.getText(*typed, 64), text) << ranged.getParameterID();
            ++checked;
        }
    }
    EXPECT_GT(checked, 48 * 2);
}
