#include "TopBar.h"

#include <gtest/gtest.h>

TEST(TopBarLayoutTest, ChildrenGiveWayFromTheRightAsTheBarNarrows)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width;
        R preset, a, b, copy, bypass, detail, label;
    };
    const Case cases[] = {
        {692,
         {0, 0, 230, 32},
         {240, 0, 34, 32},
         {273, 0, 34, 32},
         {314, 0, 58, 32},
         {506, 0, 86, 32},
         {600, 0, 92, 32},
         {384, 0, 110, 32}},
        {912,
         {0, 0, 230, 32},
         {240, 0, 34, 32},
         {273, 0, 34, 32},
         {314, 0, 58, 32},
         {726, 0, 86, 32},
         {820, 0, 92, 32},
         {384, 0, 330, 32}},
        {200,
         {0, 0, 200, 32},
         {200, 0, 0, 32},
         {199, 0, 0, 32},
         {200, 0, 0, 32},
         {200, 0, 0, 32},
         {200, 0, 0, 32},
         {212, 0, 0, 32}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        skyfold::ui::TopBar bar;
        juce::Component preset, bypass;
        bar.setSlots(preset, bypass);
        bar.setSize(c.width, 32);
        EXPECT_EQ(preset.getBounds(), c.preset);
        EXPECT_EQ(bar.aButton.getBounds(), c.a);
        EXPECT_EQ(bar.bButton.getBounds(), c.b);
        EXPECT_EQ(bar.copyButton.getBounds(), c.copy);
        EXPECT_EQ(bypass.getBounds(), c.bypass);
        EXPECT_EQ(bar.detailButton.getBounds(), c.detail);
        EXPECT_EQ(bar.labelArea, c.label);
        EXPECT_EQ(preset.getParentComponent(), &bar);
    }
}
