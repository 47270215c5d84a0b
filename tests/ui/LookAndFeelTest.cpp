#include "LookAndFeel.h"
#include "Colours.h"
#include "Fonts.h"
#include "PaintProbe.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour kAccent = skyfold::ui::Colours::upmix;
// Distinct from cream, so the tests can tell text on the accent from text on ink.
const juce::Colour kAccentText{0xFFF5D76E};

struct ButtonCase
{
    const char* name;
    const char* role; // null: no "qmRole" property
    bool on, highlighted, down, enabled;
    juce::Colour fill, outline, text;
};

juce::Colour washed(juce::uint8 alpha)
{
    return skyfold::ui::Colours::cream.overlaidWith(kAccent.withAlpha(alpha));
}

class ButtonLook : public ::testing::Test
{
protected:
    void style(juce::Button& button, const ButtonCase& c)
    {
        button.setButtonText("BYPASS");
        button.setSize(80, 28);
        button.setLookAndFeel(&look);
        if (c.role != nullptr)
            button.getProperties().set("qmRole", c.role);
        button.setToggleState(c.on, juce::dontSendNotification);
        button.setEnabled(c.enabled);
    }

    juce::Image background(juce::TextButton& button, const ButtonCase& c)
    {
        return probe::paint(
            80, 28,
            [&](juce::Graphics& g)
            { look.drawButtonBackground(g, button, juce::Colours::red, c.highlighted, c.down); });
    }

    juce::Image caption(juce::TextButton& button)
    {
        return probe::paint(
            80, 28, [&](juce::Graphics& g) { look.drawButtonText(g, button, false, false); });
    }

    skyfold::ui::LookAndFeel look{kAccent, kAccentText};
};

TEST_F(ButtonLook, ColoursFollowRoleAndState)
{
    using namespace skyfold::ui::Colours;
    const ButtonCase cases[] = {
        {"off", nullptr, false, false, false, true, cream, ink, ink},
        {"on without a role is ink", nullptr, true, false, false, true, ink, ink, cream},
        {"on ink", "ink", true, false, false, true, ink, ink, cream},
        {"on, unknown role is ink", "loud", true, false, false, true, ink, ink, cream},
        {"on accent", "accent", true, false, false, true, kAccent, kAccent, kAccentText},
        {"on danger", "danger", true, false, false, true, kAccent, kAccent, kAccentText},
        {"off accent", "accent", false, false, false, true, cream, ink, ink},
        {"off danger", "danger", false, false, false, true, cream, ink, ink},
        {"hover", nullptr, false, true, false, true, washed(0x1f), ink, ink},
        {"pressed", "accent", false, true, true, true, washed(0x38), ink, ink},
        {"hover on gets no wash", "accent", true, true, false, true, kAccent, kAccent, kAccentText},
        {"disabled on", "danger", true, false, false, false, hair, hair, mute},
        {"disabled off", "ink", false, false, false, false, cream, hair, mute},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::TextButton button;
        style(button, c);
        const auto box = background(button, c);
        EXPECT_LT(probe::distance(box.getPixelAt(40, 3), c.fill), 2);
        // The outline covers the outer 1.4 px: the edge pixel fully, the next one in part.
        EXPECT_LT(probe::distance(box.getPixelAt(0, 14), c.outline), 2);
        EXPECT_LT(probe::distance(box.getPixelAt(40, 27), c.outline), 2);
        EXPECT_LT(probe::distance(probe::strongest(caption(button)), c.text), 3);
        button.setLookAndFeel(nullptr);
    }
}

TEST_F(ButtonLook, OnlyALitDangerCaptionIsBold)
{
    const auto ink = [&](const char* role, bool on)
    {
        juce::TextButton button;
        style(button, {"", role, on, false, false, true, {}, {}, {}});
        const double amount = probe::coverage(caption(button));
        button.setLookAndFeel(nullptr);
        return amount;
    };
    EXPECT_GT(ink("danger", true), 1.15 * ink("accent", true));
    EXPECT_NEAR(ink("danger", false), ink("accent", false), 0.01 * ink("accent", false));
    EXPECT_NEAR(ink("accent", true), ink(nullptr, true), 0.01 * ink(nullptr, true));
}

TEST_F(ButtonLook, ToggleIsABoxedButtonWithoutTick)
{
    for (const bool on : {false, true})
    {
        const ButtonCase c{"", "danger", on, false, false, true, {}, {}, {}};
        juce::ToggleButton toggle;
        juce::TextButton text;
        style(toggle, c);
        style(text, c);
        const auto drawnToggle = probe::paint(
            80, 28, [&](juce::Graphics& g) { look.drawToggleButton(g, toggle, false, false); });
        const auto drawnText =
            probe::paint(80, 28,
                         [&](juce::Graphics& g)
                         {
                             look.drawButtonBackground(g, text, {}, false, false);
                             look.drawButtonText(g, text, false, false);
                         });
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(drawnToggle.getPixelAt(x, y), drawnText.getPixelAt(x, y))
                    << "on " << on << " at " << x << ", " << y;
        toggle.setLookAndFeel(nullptr);
        text.setLookAndFeel(nullptr);
    }
}

TEST(ButtonCaption, StepsDownToFitButNeverBelowNinePixels)
{
    const juce::String text("EXACT SOURCE");
    const auto widthAt = [&](float height)
    { return skyfold::ui::Fonts::get().grotesk(height, false, 0.08f).getStringWidthFloat(text); };
    struct Case
    {
        float areaWidth, expectedHeight;
    };
    const Case cases[] = {
        {std::ceil(widthAt(13.0f)), 13.0f},
        {std::ceil(widthAt(13.0f)) - 1.0f, 12.5f},
        {std::ceil(widthAt(9.5f)), 9.5f},
        {widthAt(9.0f) - 1.0f, 9.0f}, // too narrow even at the floor: stays at 9
        {0.0f, 9.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skyfold::ui::LookAndFeel::buttonTextFont(text, c.areaWidth, false).getHeight(),
                  c.expectedHeight)
            << c.areaWidth;
}

TEST(ComboBoxLook, OutlineIsAccentOnlyWhileFocused)
{
    skyfold::ui::LookAndFeel look{kAccent, kAccentText};
    juce::ComboBox box;
    box.addItem("Custom", 1);
    box.setBounds(10, 10, 200, 30);
    juce::TextButton elsewhere("elsewhere");
    elsewhere.setBounds(10, 50, 80, 20);
    const auto outline = [&]
    {
        const auto image = probe::paint(200, 30,
                                        [&](juce::Graphics& g)
                                        { look.drawComboBox(g, 200, 30, false, 0, 0, 0, 0, box); });
        EXPECT_EQ(image.getPixelAt(100, 15), skyfold::ui::Colours::cream);
        EXPECT_EQ(image.getPixelAt(182, 14), skyfold::ui::Colours::ink); // the arrow
        return image.getPixelAt(100, 0);
    };

    juce::Component holder;
    holder.setBounds(0, 0, 220, 80);
    holder.addAndMakeVisible(elsewhere);
    probe::Window window(holder, look);
    holder.addAndMakeVisible(box);
    EXPECT_EQ(outline(), skyfold::ui::Colours::ink);

    box.setWantsKeyboardFocus(true);
    box.grabKeyboardFocus();
    ASSERT_TRUE(box.hasKeyboardFocus(true)) << "the test window could not take focus";
    EXPECT_EQ(outline(), kAccent);

    // Typing into an editable box focuses its text editor: still the box's focus.
    box.setEditableText(true);
    box.showEditor();
    ASSERT_FALSE(box.hasKeyboardFocus(false));
    ASSERT_TRUE(box.hasKeyboardFocus(true));
    EXPECT_EQ(outline(), kAccent);

    elsewhere.setWantsKeyboardFocus(true);
    elsewhere.grabKeyboardFocus();
    ASSERT_FALSE(box.hasKeyboardFocus(true));
    EXPECT_EQ(outline(), skyfold::ui::Colours::ink);
}

TEST(RotaryLook, HoverGlowsOnlyWhileEnabled)
{
    skyfold::ui::LookAndFeel look{kAccent, kAccentText};
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setBounds(0, 0, 104, 64);
    probe::Window window(knob, look);
    const auto glow = [&]
    {
        const auto image =
            probe::paint(104, 64,
                         [&](juce::Graphics& g)
                         {
                             g.fillAll(skyfold::ui::Colours::paper);
                             look.drawRotarySlider(g, 0, 0, 104, 64, 0.3f, 1.25f, 2.75f, knob);
                         });
        // Inside the 100 × 60 halo ellipse, well outside the face.
        return image.getPixelAt(8, 32);
    };

    const auto halo =
        skyfold::ui::Colours::paper.overlaidWith(kAccent.withAlpha(juce::uint8(0x12)));
    EXPECT_EQ(glow(), skyfold::ui::Colours::paper);
    window.hover({52, 32});
    ASSERT_TRUE(knob.isMouseOverOrDragging()) << "the test window did not take the hover";
    EXPECT_LT(probe::distance(glow(), halo), 2);

    knob.setEnabled(false);
    EXPECT_EQ(glow(), skyfold::ui::Colours::paper);
}
} // namespace
