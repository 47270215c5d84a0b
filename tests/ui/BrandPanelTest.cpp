#include "BrandPanel.h"
#include "Colours.h"
#include "PaintProbe.h"
#include "UpmixProduct.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kWidth = 236; // the editor's panel

juce::Image paint(skyfold::ui::BrandPanel& panel, int height)
{
    panel.setSize(kWidth, height);
    return probe::paint(kWidth, height, [&](juce::Graphics& g) { panel.paint(g); });
}

bool isInk(juce::Colour c)
{
    return probe::distance(c, skyfold::ui::Colours::upmix) > 40;
}

// Rows of the left column that carry ink, grouped into runs separated by blank rows: one run
// per line of text, rule or glyph, top to bottom.
std::vector<juce::Range<int>> inkRuns(const juce::Image& image)
{
    std::vector<juce::Range<int>> runs;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < kWidth - 32 && !ink; ++x)
            ink = isInk(image.getPixelAt(x, y));
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().getEnd() == y)
            runs.back().setEnd(y + 1);
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

using Spans = std::vector<juce::Range<float>>;

juce::Range<float> span(float top, float height)
{
    return {top, top + height};
}

// Wordmark, family line, rule and first name line: fixed rows for each view.
const Spans kCompactHead = {span(20, 34), span(52, 12), span(74, 1.5f), span(92, 32.4f)};
const Spans kDetailHead = {span(26, 34), span(62, 12), span(86, 1.5f), span(112, 40.8f)};

struct Layout
{
    const char* name;
    bool compact;
    int height;
    bool twoNameLines;
    // Where the ink of the items below the first name line must lie, top to bottom: the
    // rectangles they are set in.
    Spans rest;
};

TEST(BrandPanel, ItemsSitInTheirRowsForEachLayout)
{
    const Layout layouts[] = {
        {"compact", true, 782, false, {span(132.24f, 14), span(632, 80), span(747, 15)}},
        {"detail", false, 1160, false, {span(160.08f, 14), span(1010, 80), span(1125, 15)}},
        {"short panel, no glyph", false, 360, false, {span(160.08f, 14), span(325, 15)}},
        {"just tall enough for the glyph",
         true,
         361,
         false,
         {span(132.24f, 14), span(211, 80), span(326, 15)}},
        {"second name line pushes the tagline down",
         true,
         782,
         true,
         {span(122.24f, 32.4f), span(162.48f, 14), span(632, 80), span(747, 15)}},
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        auto product = skyfold::ui::upmixProduct();
        if (layout.twoNameLines)
            product.nameLine2 = "Studio";
        skyfold::ui::BrandPanel panel(product);
        panel.setCompact(layout.compact);

        auto items = layout.compact ? kCompactHead : kDetailHead;
        items.insert(items.end(), layout.rest.begin(), layout.rest.end());
        const auto runs = inkRuns(paint(panel, layout.height));
        ASSERT_EQ(runs.size(), items.size());
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_GE(static_cast<float>(runs[i].getStart()), items[i].getStart() - 1)
                << "item " << i;
            EXPECT_LE(static_cast<float>(runs[i].getEnd()), items[i].getEnd() + 1) << "item " << i;
        }
    }
}

TEST(BrandPanel, CompactMovesTheWordmarkUpAndShrinksTheName)
{
    skyfold::ui::BrandPanel panel(skyfold::ui::upmixProduct());
    const auto detail = inkRuns(paint(panel, 782));
    panel.setCompact(true);
    const auto compact = inkRuns(paint(panel, 782));
    ASSERT_EQ(detail.size(), compact.size());
    // Wordmark: 25 px in place of 29, its box 6 px higher.
    EXPECT_LT(compact[0].getStart(), detail[0].getStart() - 3);
    EXPECT_LT(compact[0].getLength(), detail[0].getLength());
    // Name: 27 px in place of 34, 20 px higher.
    EXPECT_LT(compact[3].getStart(), detail[3].getStart() - 15);
    EXPECT_NEAR(compact[3].getLength(), detail[3].getLength() * 27.0 / 34.0, 2.0);
}

TEST(BrandPanel, MarginCarriesTheRuleAndTheMakerLabel)
{
    skyfold::ui::BrandPanel panel(skyfold::ui::upmixProduct());
    const auto image = paint(panel, 782);
    const auto rule = skyfold::ui::Colours::upmix.overlaidWith(
        skyfold::ui::Colours::cream.withAlpha(juce::uint8(0xd9)));
    EXPECT_LT(probe::distance(image.getPixelAt(kWidth - 30, 400), rule), 3);
    EXPECT_EQ(image.getPixelAt(kWidth - 30, 10), skyfold::ui::Colours::upmix);

    // The label reads downwards in the strip right of the rule, starting at the top.
    const auto label = probe::boundsWhere(image, isInk, {kWidth - 28, 0, 28, 782});
    ASSERT_FALSE(label.isEmpty());
    EXPECT_GE(label.getX(), kWidth - 22 - 1);
    EXPECT_LE(label.getRight(), kWidth - 9 + 1);
    EXPECT_GE(label.getY(), 22);
    EXPECT_GT(label.getHeight(), 3 * label.getWidth());
}

TEST(BrandPanel, TaglineChangesShowAtOnce)
{
    skyfold::ui::BrandPanel panel(skyfold::ui::upmixProduct());
    const auto before = paint(panel, 782);
    const auto tagline = juce::String::fromUTF8("Stereo · 5.1 bed + objects");
    panel.setTagline(tagline);
    EXPECT_EQ(panel.getProduct().tagline, tagline);
    const auto after = paint(panel, 782);

    // Only the tagline's row changes: "7.1.4" became "5.1".
    const auto inkIn = [](const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isInk(image.getPixelAt(x, y)) ? 1 : 0;
        return count;
    };
    const juce::Rectangle<int> taglineRow(0, 160, kWidth - 32, 15), nameRow(0, 112, kWidth, 41);
    EXPECT_GT(inkIn(before, taglineRow), inkIn(after, taglineRow));
    EXPECT_EQ(inkIn(before, nameRow), inkIn(after, nameRow));
}
} // namespace
