#include "GuideText.h"
#include "PluginProcessor.h"
#include "SkyfoldHints.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const char* const actionIds[] = {"act:bypass", "act:detail", "act:a",    "act:b",
                                 "act:copy",   "act:lang",   "act:guide"};

bool hasNonAscii(const juce::String& text)
{
    return text.getCharPointer().sizeInBytes() > static_cast<size_t>(text.length()) + 1;
}
} // namespace

TEST(GuideTextTest, EveryRowHasBothLanguagesAndAUniqueId)
{
    std::set<std::string> ids;
    for (const auto& row : skyfold::ui::kSkyfoldHints)
    {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id";
        const auto english = juce::String::fromUTF8(row.english);
        const auto japanese = juce::String::fromUTF8(row.japanese);
        EXPECT_TRUE(english.isNotEmpty());
        EXPECT_TRUE(japanese.isNotEmpty());
        EXPECT_FALSE(hasNonAscii(english.removeCharacters(juce::String::fromUTF8(u8"±−·"))))
            << "English text with stray characters";
        EXPECT_TRUE(hasNonAscii(japanese)) << "Japanese text not translated";
    }
}

TEST(GuideTextTest, RowsCoverEveryParameterButBypassAndTheActions)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    std::set<std::string> expected(std::begin(actionIds), std::end(actionIds));
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->paramID;
        if (id != "bypass")
            expected.insert(id.toStdString());
    }

    std::set<std::string> actual;
    for (const auto& row : skyfold::ui::kSkyfoldHints)
        actual.insert(row.id);
    EXPECT_EQ(actual, expected);
}

TEST(GuideTextTest, LookupIsExactAndLeavesOutputsAloneOnAMiss)
{
    juce::String english = "untouched", japanese = "untouched";
    for (const char* missing : {"bypass", "Preset", "", "act:"})
    {
        EXPECT_FALSE(skyfold::ui::hintFor(missing, english, japanese)) << missing;
        EXPECT_EQ(english, "untouched");
        EXPECT_EQ(japanese, "untouched");
    }

    ASSERT_TRUE(skyfold::ui::hintFor("kill", english, japanese));
    // The processing fades every output, bed and stems, to silence: nothing passes through.
    EXPECT_EQ(english, "KILL: mutes every output, the bed and the stems alike, with a 10 ms fade.");
    EXPECT_TRUE(japanese.startsWith("KILL"));
    EXPECT_TRUE(japanese.contains("10 ms"));
}

TEST(GuideTextTest, TooltipsEndWithTheMouseHelpInTheirLanguage)
{
    const auto englishHelp = juce::String::fromUTF8(skyfold::ui::guidePhrases(false).mouseHelp);
    const auto japaneseHelp = juce::String::fromUTF8(skyfold::ui::guidePhrases(true).mouseHelp);

    EXPECT_EQ(skyfold::ui::guideTooltip("kill", false),
              "KILL: mutes every output, the bed and the stems alike, with a 10 ms fade.  |  "
              "Shift+drag: fine   Click value: type   Double-click: default");
    EXPECT_TRUE(skyfold::ui::guideTooltip("kill", true).endsWith("  |  " + japaneseHelp));
    EXPECT_TRUE(
        skyfold::ui::guideTooltip("act:a", true).startsWith(juce::String::fromUTF8(u8"A の")));
    // An id without a description gets the help line alone, without a separator.
    EXPECT_EQ(skyfold::ui::guideTooltip("bypass", false), englishHelp);
}
