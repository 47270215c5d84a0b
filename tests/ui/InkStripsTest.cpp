#include "InkStrips.h"
#include "Caption.h"
#include "Colours.h"
#include "PaintProbe.h"

#include <gtest/gtest.h>

namespace
{
// Text, a rule and a disc scattered over the area, so that strips have gaps, several items per
// band and ink right at the edges.
void scatter(juce::Graphics& g, const juce::String& word)
{
    skyfold::ui::drawCaption(g, word, {4.0f, 3.0f, 150.0f, 14.0f}, juce::Justification::centredLeft,
                             skyfold::ui::Colours::ink, 11.0f);
    skyfold::ui::drawCaption(g, "right", {150.0f, 40.0f, 50.0f, 14.0f},
                             juce::Justification::centredRight, skyfold::ui::Colours::mute, 9.5f);
    g.setColour(skyfold::ui::Colours::ink);
    g.fillRect(juce::Rectangle<float>(0.0f, 70.5f, 200.0f, 1.5f));
    g.fillEllipse(180.0f, 88.0f, 20.0f, 12.0f);
}

juce::Image onCream(float scale, const std::function<void(juce::Graphics&)>& draw)
{
    return probe::paintOver(skyfold::ui::Colours::cream, 200, 100, draw, scale);
}

bool same(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(InkStrips, CopiesLookLikeTheDrawingAndFollowInvalidate)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        skyfold::ui::InkStrips strips;
        juce::String word = "first";
        const auto viaStrips = [&]
        {
            return onCream(scale,
                           [&](juce::Graphics& g)
                           {
                               strips.paint(g, {200, 100}, skyfold::ui::Colours::cream,
                                            [&](juce::Graphics& picture)
                                            { scatter(picture, word); });
                           });
        };
        const auto direct = [&]
        { return onCream(scale, [&](juce::Graphics& g) { scatter(g, word); }); };

        EXPECT_TRUE(same(viaStrips(), direct()));

        // Kept until told otherwise: a changed drawing shows only after invalidate().
        const auto before = direct();
        word = "second";
        EXPECT_TRUE(same(viaStrips(), before));
        strips.invalidate();
        EXPECT_TRUE(same(viaStrips(), direct()));
        EXPECT_FALSE(same(direct(), before));
    }
}
} // namespace
