#include "HintBar.h"
#include "SkyfoldHints.h"

#include <gtest/gtest.h>

TEST(HintBarTest, ButtonsSitAtTheRightAndNeverGetNegativeSizes)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        R language, guide;
    };
    const Case cases[] = {
        {692, 30, {542, 4, 44, 22}, {592, 4, 92, 22}},
        {100, 30, {8, 4, 0, 22}, {8, 4, 84, 22}},
        {10, 4, {8, 4, 0, 0}, {8, 4, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        skyfold::ui::HintBar bar;
        bar.setSize(c.width, c.height);
        EXPECT_EQ(bar.languageButton.getBounds(), c.language);
        EXPECT_EQ(bar.guideButton.getBounds(), c.guide);
    }
}

TEST(HintBarTest, LanguageButtonSwitchesTheProcessWideLanguage)
{
    skyfold::ui::guideJapanese() = false;
    skyfold::ui::HintBar bar;
    int changes = 0;
    bar.onChange = [&changes] { ++changes; };
    bar.setIdleTexts("idle", juce::String::fromUTF8(u8"待機"));
    EXPECT_EQ(bar.shownText(), "idle");
    EXPECT_EQ(bar.languageButton.getButtonText(), "EN");
    EXPECT_EQ(bar.guideButton.getButtonText(), "GUIDE ON");

    bar.languageButton.onClick();
    EXPECT_TRUE(skyfold::ui::guideJapanese());
    EXPECT_EQ(bar.shownText(), juce::String::fromUTF8(u8"待機"));
    EXPECT_EQ(changes, 1);

    bar.guideButton.onClick();
    EXPECT_EQ(bar.shownText(),
              juce::String::fromUTF8(u8"説明はオフです。[GUIDE ON] で表示します。"));
    EXPECT_EQ(changes, 2);
    skyfold::ui::guideJapanese() = false;
}
