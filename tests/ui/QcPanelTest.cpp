#include "QcPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "StatusState.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
const juce::Colour accent = skyfold::ui::Colours::upmix;

juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// Default settings with music playing: everything where it belongs.
skyfold::ui::StatusState playing()
{
    skyfold::ui::StatusState s;
    s.frame.signalPresent = true;
    s.frame.foldLevelDb = 0.01f;
    s.frame.foldCorrelation = 0.72f;
    s.frame.unitySumErrorDb = -240.0f;
    return s;
}

TEST(QcPanel, VerdictBox)
{
    struct Case
    {
        bool signal, inRange;
        juce::Colour fill, text;
        const char* verdict;
        float size;
    };
    const Case cases[] = {
        {true, true, skyfold::ui::Colours::ink, skyfold::ui::Colours::cream, "IN RANGE", 18.0f},
        {true, false, accent, skyfold::ui::Colours::cream, "CHECK", 18.0f},
        {false, true, skyfold::ui::Colours::hair, skyfold::ui::Colours::mute, "NO SIGNAL", 14.0f},
        {false, false, skyfold::ui::Colours::hair, skyfold::ui::Colours::mute, "NO SIGNAL", 14.0f},
    };
    for (const auto& c : cases)
    {
        auto s = playing();
        s.frame.signalPresent = c.signal;
        s.frame.foldInRange = c.inRange;
        const auto v = skyfold::ui::qcContent(s, accent).verdict;
        EXPECT_EQ(v.verdict, c.verdict);
        EXPECT_EQ(v.fill, c.fill) << c.verdict;
        EXPECT_EQ(v.textColour, c.text) << c.verdict;
        EXPECT_EQ(v.verdictSize, c.size) << c.verdict;
    }
}

// One tile per case: the value text and whether it is drawn in the warning colour.
TEST(QcPanel, TileValuesAndWarnings)
{
    struct Case
    {
        const char* what;
        std::function<void(skyfold::ui::StatusState&)> set;
        int tile;
        const char* value;
        bool warn;
    };
    const Case cases[] = {
        {"fold -3.2 dB", [](auto& s) { s.frame.foldLevelDb = -3.2f; }, 0, "-3.20 dB", true},
        {"fold +3 dB", [](auto& s) { s.frame.foldLevelDb = 3.0f; }, 0, "+3.00 dB", true},
        {"fold 0.004 dB", [](auto& s) { s.frame.foldLevelDb = 0.004f; }, 0, "+0.00 dB", false},
        {"fold -2.99 dB", [](auto& s) { s.frame.foldLevelDb = -2.99f; }, 0, "-2.99 dB", false},
        {"correlation 0.4", [](auto& s) { s.frame.foldCorrelation = 0.4f; }, 1, "0.40", true},
        {"correlation 0.41", [](auto& s) { s.frame.foldCorrelation = 0.41f; }, 1, "0.41", false},
        {"unity -60", [](auto& s) { s.frame.unitySumErrorDb = -60.0f; }, 2, "-60.0 dB", false},
        {"unity -59.9", [](auto& s) { s.frame.unitySumErrorDb = -59.9f; }, 2, "-59.9 dB", true},
        {"unity -60.5", [](auto& s) { s.frame.unitySumErrorDb = -60.5f; }, 2, "EXACT", false},
        {"itu match", [](auto& s) { s.frame.foldMatchPercent = 97.25f; }, 3, "97.2 %", false},
        {"bed only -1.5", [](auto& s) { s.frame.mainOnlyFoldDb = -1.5f; }, 4, "-1.50 dB", true},
        {"bed only +1.49", [](auto& s) { s.frame.mainOnlyFoldDb = 1.49f; }, 4, "+1.49 dB", false},
        {"bass +1.5", [](auto& s) { s.frame.bassSumDb = 1.5f; }, 5, "+1.50 dB", true},
        {"bass -0.3", [](auto& s) { s.frame.bassSumDb = -0.3f; }, 5, "-0.30 dB", false},
        // Values the analysis could not give read "-" but keep their unit.
        {"nan fold", [](auto& s) { s.frame.foldLevelDb = std::nanf(""); }, 0, "- dB", false},
        {"infinite fold", [](auto& s) { s.frame.foldLevelDb = INFINITY; }, 0, "- dB", true},
        {"floor bass", [](auto& s) { s.frame.bassSumDb = -151.0f; }, 5, "- dB", true},
    };
    for (const auto& c : cases)
    {
        auto s = playing();
        c.set(s);
        // The content is kept: a reference into the temporary would dangle past this line.
        const auto content = skyfold::ui::qcContent(s, accent);
        const auto& tile = content.tiles[static_cast<std::size_t>(c.tile)];
        EXPECT_EQ(tile.value, c.value) << c.what;
        EXPECT_EQ(tile.valueColour, c.warn ? accent : skyfold::ui::Colours::ink) << c.what;
    }
}

TEST(QcPanel, LabelsAndNotesWithSignal)
{
    auto s = playing();
    s.frame.foldShapePercent = 99.9f;
    const auto content = skyfold::ui::qcContent(s, accent);
    const std::pair<const char*, const char*> expected[] = {
        {"downmix error", "vs source master"}, {"correlation", "mono compatibility"},
        {"unity sum", "bed + aux - full"},     {"itu match", "exact 99 %"},
        {"bed only", "main output alone"},     {"bass sum", "L/R + LFE, 30-80 Hz"},
    };
    for (std::size_t i = 0; i < content.tiles.size(); ++i)
    {
        EXPECT_STREQ(content.tiles[i].label, expected[i].first);
        EXPECT_EQ(content.tiles[i].note, expected[i].second);
    }
    EXPECT_EQ(content.tiles[2].value, "EXACT");
}

TEST(QcPanel, WithoutSignalEveryTileIsADashAndNothingWarns)
{
    skyfold::ui::StatusState s;
    s.frame.foldLevelDb = -9.0f; // would warn with signal
    s.frame.bassSumDb = 4.0f;
    s.frame.unitySumErrorDb = -20.0f;
    const auto content = skyfold::ui::qcContent(s, accent);
    for (const auto& tile : content.tiles)
    {
        EXPECT_EQ(tile.value, utf8("—")) << tile.label;
        EXPECT_EQ(tile.valueColour, skyfold::ui::Colours::ink) << tile.label;
    }
    EXPECT_EQ(content.tiles[3].note, "no signal");
}

TEST(QcPanel, StatusLineTakesTheFirstConditionThatApplies)
{
    auto stems = playing();
    stems.stemsToAux = true;
    stems.stemList = "AMBIENCE";
    stems.frame.guardPulling = true;
    stems.frame.phaseLockEngaged = true;

    auto guard = playing();
    guard.frame.guardPulling = true;
    guard.frame.guardGain = 0.85f;
    guard.frame.guardCorrelation = 0.613f;
    guard.frame.guardCombDb = 2.46f;
    guard.frame.phaseLockEngaged = true;

    auto lock = playing();
    lock.frame.phaseLockEngaged = true;
    lock.frame.phaseLockReductionDb = -9.11863899230957f;

    const auto quiet = playing();
    const std::pair<const skyfold::ui::StatusState&, const char*> cases[] = {
        {stems, "COMPLEMENTARY · AUX NOT RETURNED: BED LACKS AMBIENCE"},
        {guard, "BINAURAL GUARD · diffusion depth 85 · corr 0.61 · comb 2.5 dB"},
        {lock, "PHASE LOCK · ambience held -9.1 dB"},
        {quiet, ""},
    };
    for (const auto& [state, line] : cases)
        EXPECT_EQ(skyfold::ui::qcContent(state, accent).statusLine, utf8(line));
}

TEST(QcPanel, TileGeometryFillsTheColumn)
{
    const skyfold::ui::PageView compact{false, 980, 782, accent}, detail{true, 1200, 1160, accent};
    EXPECT_NEAR(skyfold::ui::qcTileWidth(compact), 84.667f, 0.001f);
    EXPECT_NEAR(skyfold::ui::qcTileWidth(detail), 121.333f, 0.001f);
    for (const auto& view : {compact, detail})
    {
        EXPECT_EQ(skyfold::ui::qcTileX(view, 0), 416.0f);
        EXPECT_NEAR(skyfold::ui::qcTileX(view, 5) + skyfold::ui::qcTileWidth(view),
                    view.contentRight(), 0.001f);
    }
    EXPECT_EQ(skyfold::ui::qcTileValueSize(compact), 17.0f);
    EXPECT_EQ(skyfold::ui::qcTileValueSize(detail), 20.0f);
    const auto tiles = skyfold::ui::qcContent(playing(), accent).tiles;
    EXPECT_EQ(skyfold::ui::qcTileLabelSize(detail), 11.5f);
    for (const auto& view : {compact, detail})
    {
        const float size = skyfold::ui::qcTileLabelSize(view);
        EXPECT_EQ(std::fmod(size, 0.5f), 0.0f);
        const auto font = skyfold::ui::Fonts::get().sans(size, false, 0.14f);
        for (const auto& tile : tiles)
            EXPECT_LE(font.getStringWidthFloat(juce::String(tile.label).toUpperCase()),
                      skyfold::ui::qcTileWidth(view))
                << tile.label << " at " << size;
    }
    // A page too narrow for the column keeps tiles readable rather than collapsing them.
    EXPECT_EQ(skyfold::ui::qcTileWidth({false, 200, 782, accent}), 60.0f);
}
} // namespace
