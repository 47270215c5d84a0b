#include "EditorLayout.h"
#include "PageControls.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using qmui::layout::Place;

// The page furniture no control may cover: brand panel, top bar and hint bar.
std::vector<juce::Rectangle<int>> furniture(int pageWidth, int pageHeight)
{
    const int barWidth = pageWidth - 288;
    return {{0, 0, 236, pageHeight}, {262, 16, barWidth, 32}, {262, pageHeight - 31, barWidth, 30}};
}

template <std::size_t N>
void expectDisjointInsidePage(const std::array<Place, N>& table, int pageWidth, int pageHeight,
                              int firstRow)
{
    const juce::Rectangle<int> content(262, firstRow, pageWidth - 262, pageHeight - firstRow);
    for (std::size_t i = 0; i < N; ++i)
    {
        SCOPED_TRACE(table[i].id);
        EXPECT_TRUE(content.contains(table[i].bounds()));
        for (const auto& area : furniture(pageWidth, pageHeight))
            EXPECT_FALSE(area.intersects(table[i].bounds()));
        for (std::size_t j = i + 1; j < N; ++j)
            EXPECT_FALSE(table[i].bounds().intersects(table[j].bounds())) << "and " << table[j].id;
    }
}

template <typename Table> std::set<std::string> idsOf(const Table& table)
{
    std::set<std::string> ids;
    for (const auto& row : table)
        ids.insert(row.id);
    return ids;
}
} // namespace

TEST(EditorLayoutTest, DetailPlacesEveryPageControlOnceAndCompactASubset)
{
    const auto controls = idsOf(qmui::kPageControls);
    ASSERT_EQ(controls.size(), 46u);
    EXPECT_EQ(idsOf(qmui::layout::kDetail), controls);

    const auto compact = idsOf(qmui::layout::kCompact);
    EXPECT_EQ(compact.size(), 20u);
    for (const auto& id : compact)
        EXPECT_EQ(controls.count(id), 1u) << id;
}

TEST(EditorLayoutTest, NoTwoControlsOverlapAndNoneCoversThePageFurniture)
{
    {
        SCOPED_TRACE("compact");
        expectDisjointInsidePage(qmui::layout::kCompact, qmui::layout::compactPageWidth,
                                 qmui::layout::compactPageHeight, 296);
    }
    {
        SCOPED_TRACE("detail");
        expectDisjointInsidePage(qmui::layout::kDetail, qmui::layout::detailPageWidth,
                                 qmui::layout::detailPageHeight, 312);
    }
}

TEST(EditorLayoutTest, TheLfeSectionHoldsAllItsControls)
{
    // The column under the "LFE" header, down to the "Stem split" header.
    const auto& lfe = qmui::layout::kDetailSections[2];
    const juce::Rectangle<int> column(lfe.x, lfe.y + lfe.height, lfe.width,
                                      qmui::layout::kDetailSections[3].y - lfe.y - lfe.height);
    ASSERT_EQ(std::string(lfe.title), "LFE");
    for (const auto& place : qmui::layout::kDetail)
    {
        const bool lfeControl = juce::String(place.id).startsWith("lfe") ||
                                juce::String(place.id) == "verticalLfeExclude";
        if (lfeControl)
        {
            EXPECT_TRUE(column.contains(place.bounds())) << place.id;
        }
    }
}

TEST(EditorLayoutTest, WindowSizeFollowsTheDisplaysUserArea)
{
    struct Case
    {
        const char* what;
        int pageWidth, pageHeight;
        std::optional<juce::Rectangle<int>> userArea;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        {"compact on 1440 x 875", 980, 782, juce::Rectangle<int>(0, 25, 1440, 875), {980, 805}},
        {"detail on 1440 x 875", 1200, 1160, juce::Rectangle<int>(0, 25, 1440, 875), {1200, 805}},
        {"compact on 1024 x 600", 980, 782, juce::Rectangle<int>(0, 0, 1024, 600), {976, 530}},
        {"compact on a tiny display", 980, 782, juce::Rectangle<int>(0, 0, 640, 300), {720, 326}},
        {"detail on a tiny display", 1200, 1160, juce::Rectangle<int>(0, 0, 767, 395), {720, 326}},
        {"compact without a display", 980, 782, std::nullopt, {980, 808}},
        {"detail without a display", 1200, 1160, std::nullopt, {1200, 1186}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qmui::layout::windowSizeFor(c.pageWidth, c.pageHeight, c.userArea), c.expected)
            << c.what;
}
