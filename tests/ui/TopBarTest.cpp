#include "TopBar.h"
#include "Colours.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "PaintProbe.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour kAccent = skyfold::ui::Colours::upmix;
const juce::Colour kAccentText{0xFFF5D76E};

// The detail editor's bar, 912 × 32; tests narrow its free label area as they need.
class TopBarPaint : public ::testing::Test
{
protected:
    TopBarPaint()
    {
        bar.setSize(912, 32);
        bar.labelArea = {384, 0, 110, 32};
        bar.setLookAndFeel(&look);
    }

    ~TopBarPaint() override { bar.setLookAndFeel(nullptr); }

    // Magnified, small text has pixels fully inside its strokes, which show its true colour.
    juce::Image paint(float scale = 1.0f)
    {
        return probe::paint(
            912, 32, [&](juce::Graphics& g) { bar.paint(g); }, scale);
    }

    // The plain status as it looks at one given size.
    juce::Image plainAt(const juce::String& text, float height)
    {
        return probe::paint(912, 32,
                            [&](juce::Graphics& g)
                            {
                                g.setColour(skyfold::ui::Colours::mute);
                                g.setFont(skyfold::ui::Fonts::get().sans(height, false, 0.1f));
                                g.drawText(text, bar.labelArea, juce::Justification::centredRight,
                                           false);
                            });
    }

    static bool same(const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }

    skyfold::ui::LookAndFeel look{kAccent, kAccentText};
    skyfold::ui::TopBar bar;
};

TEST_F(TopBarPaint, EmptyStatusDrawsNothing)
{
    for (const bool warning : {false, true})
    {
        bar.setStatus({}, warning);
        EXPECT_EQ(probe::coverage(paint()), 0.0) << "warning " << warning;
    }
}

TEST_F(TopBarPaint, WarningStandsOnAnAccentPillAtTheRightEnd)
{
    const juce::String text = "DOWNMIX QC: CHECK";
    const float fullWidth =
        skyfold::ui::Fonts::get().sans(11.5f, true, 0.1f).getStringWidthFloat(text);
    // A wide label area takes the pill at full size; the compact view's 110 px sets the text
    // smaller so that the pill stays inside the area instead of running under COPY.
    for (const int areaWidth : {200, 110})
    {
        SCOPED_TRACE(areaWidth);
        bar.labelArea = {384, 0, areaWidth, 32};
        bar.setStatus({}, false);
        bar.setStatus(text, true);
        const auto image = paint();

        const auto pill = probe::boundsWhere(image, [](juce::Colour c)
                                             { return probe::distance(c, kAccent) < 2; });
        EXPECT_EQ(pill.getRight(), bar.labelArea.getRight());
        EXPECT_EQ(pill.getY(), 0);
        EXPECT_EQ(pill.getBottom(), 32);
        EXPECT_GE(pill.getX(), bar.labelArea.getX());
        if (fullWidth + 20.0f <= static_cast<float>(areaWidth))
        {
            EXPECT_NEAR(pill.getX(),
                        static_cast<float>(bar.labelArea.getRight()) - (fullWidth + 20.0f), 1.0f);
        }

        // The caption is in the accent text colour, centred on the pill.
        const auto caption = probe::boundsWhere(image, [](juce::Colour c)
                                                { return probe::distance(c, kAccentText) < 40; });
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_TRUE(pill.contains(caption));
        EXPECT_NEAR(caption.getCentreX(), pill.getCentreX(), 2);
        EXPECT_NEAR(caption.getCentreY(), pill.getCentreY(), 2);
    }
}

TEST_F(TopBarPaint, WarningWithoutOurLookAndFeelIsTextOnly)
{
    bar.setLookAndFeel(nullptr);
    bar.setStatus("DOWNMIX QC: CHECK", true);
    const auto image = paint();
    EXPECT_TRUE(
        probe::boundsWhere(image, [](juce::Colour c) { return probe::distance(c, kAccent) < 2; })
            .isEmpty());
    const auto text = probe::opaqueBounds(image);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.getRight(), bar.labelArea.getRight());
}

TEST_F(TopBarPaint, PlainStatusShrinksInHalfPixelStepsDownToItsFloor)
{
    const juce::String text = "DOWNMIX QC: IN RANGE";
    const auto widthAt = [&](float height)
    { return skyfold::ui::Fonts::get().sans(height, false, 0.1f).getStringWidthFloat(text); };
    ASSERT_LT(std::ceil(widthAt(11.0f)), widthAt(11.5f));

    struct Case
    {
        int labelWidth;
        float expectedHeight;
    };
    const Case cases[] = {
        {330, 11.5f},                                         // fits as it is
        {static_cast<int>(std::ceil(widthAt(11.0f))), 11.0f}, // one step down fits
        {static_cast<int>(std::ceil(widthAt(9.0f))), 9.0f},
        {40, 8.5f}, // fits nowhere: stays at 8.5, cut at the area's edge
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.labelWidth);
        bar.labelArea = {384, 0, c.labelWidth, 32};
        bar.setStatus(text, false);
        const auto image = paint();
        EXPECT_TRUE(same(image, plainAt(text, c.expectedHeight)));
        EXPECT_FALSE(same(image, plainAt(text, c.expectedHeight - 0.5f)));
        EXPECT_LT(probe::distance(probe::strongest(paint(4.0f)), skyfold::ui::Colours::mute), 3);
        const auto ink = probe::opaqueBounds(image);
        EXPECT_LE(ink.getRight(), bar.labelArea.getRight());
        EXPECT_GE(ink.getRight(), bar.labelArea.getRight() - 3);
    }
}
} // namespace
