#include "EditorLayout.h"
#include "PageControls.h"
#include "ScrollHost.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using skyfold::ui::layout::Place;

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
    const auto controls = idsOf(skyfold::ui::kPageControls);
    ASSERT_EQ(controls.size(), 46u);
    EXPECT_EQ(idsOf(skyfold::ui::layout::kDetail), controls);

    const auto compact = idsOf(skyfold::ui::layout::kCompact);
    EXPECT_EQ(compact.size(), 20u);
    for (const auto& id : compact)
        EXPECT_EQ(controls.count(id), 1u) << id;
}

TEST(EditorLayoutTest, NoTwoControlsOverlapAndNoneCoversThePageFurniture)
{
    {
        SCOPED_TRACE("compact");
        expectDisjointInsidePage(skyfold::ui::layout::kCompact,
                                 skyfold::ui::layout::compactPageWidth,
                                 skyfold::ui::layout::compactPageHeight, 296);
    }
    {
        SCOPED_TRACE("detail");
        expectDisjointInsidePage(skyfold::ui::layout::kDetail, skyfold::ui::layout::detailPageWidth,
                                 skyfold::ui::layout::detailPageHeight, 312);
    }
}

TEST(EditorLayoutTest, TheLfeSectionHoldsAllItsControls)
{
    // The column under the "LFE" header, down to the "Stem split" header.
    const auto& lfe = skyfold::ui::layout::kDetailSections[2];
    const juce::Rectangle<int> column(lfe.x, lfe.y + lfe.height, lfe.width,
                                      skyfold::ui::layout::kDetailSections[3].y - lfe.y -
                                          lfe.height);
    ASSERT_EQ(std::string(lfe.title), "LFE");
    for (const auto& place : skyfold::ui::layout::kDetail)
    {
        const bool lfeControl = juce::String(place.id).startsWith("lfe") ||
                                juce::String(place.id) == "verticalLfeExclude";
        if (lfeControl)
        {
            EXPECT_TRUE(column.contains(place.bounds())) << place.id;
        }
    }
}

TEST(EditorLayoutTest, WindowShowsThePageWholeAcrossWhereverTheScreenHasRoomForIt)
{
    using skyfold::ui::layout::windowSizeFor;
    struct Case
    {
        const char* what;
        bool detail;
        std::optional<juce::Rectangle<int>> userArea;
        juce::Point<int> window;
        bool verticalBar, horizontalBar;
    };
    const juce::Rectangle<int> laptop(0, 25, 1440, 875), hd(0, 0, 1366, 768),
        small(0, 0, 1280, 720), taskBar(0, 0, 1920, 1040), uhd(0, 0, 3840, 2160),
        netbook(0, 0, 1024, 600), justRoom(0, 0, 1250, 700);
    const Case cases[] = {
        // Too short for the page: the window takes the vertical bar's width as well.
        {"compact on 1440 x 875", false, laptop, {990, 805}, true, false},
        {"detail on 1440 x 875", true, laptop, {1210, 805}, true, false},
        {"compact on 1366 x 768", false, hd, {990, 698}, true, false},
        {"detail on 1366 x 768", true, hd, {1210, 698}, true, false},
        {"compact on 1280 x 720", false, small, {990, 650}, true, false},
        {"detail on 1280 x 720", true, small, {1210, 650}, true, false},
        {"detail with 2 px to spare across", true, justRoom, {1210, 630}, true, false},
        // Tall enough: the page's own size, no bar at all.
        {"compact on 1920 x 1080 with a task bar", false, taskBar, {980, 808}, false, false},
        {"detail on 1920 x 1080 with a task bar", true, taskBar, {1210, 970}, true, false},
        {"compact on 3840 x 2160", false, uhd, {980, 808}, false, false},
        {"detail on 3840 x 2160", true, uhd, {1200, 1186}, false, false},
        {"compact without a display", false, std::nullopt, {980, 808}, false, false},
        {"detail without a display", true, std::nullopt, {1200, 1186}, false, false},
        // Narrower than the page: it scrolls both ways at the margin-limited width.
        {"compact on 1024 x 600", false, netbook, {976, 530}, true, true},
        {"detail on 1024 x 600", true, netbook, {976, 530}, true, true},
        // Below the floor of 720 x 326 the window shrinks to the user area itself.
        {"compact on a tiny display",
         false,
         juce::Rectangle<int>(0, 0, 640, 300),
         {640, 300},
         true,
         true},
        {"detail on a tiny display",
         true,
         juce::Rectangle<int>(0, 0, 767, 395),
         {720, 326},
         true,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int pageWidth =
            c.detail ? skyfold::ui::layout::detailPageWidth : skyfold::ui::layout::compactPageWidth;
        const int pageHeight = c.detail ? skyfold::ui::layout::detailPageHeight
                                        : skyfold::ui::layout::compactPageHeight;
        const auto window = windowSizeFor(pageWidth, pageHeight, c.userArea);
        EXPECT_EQ(window, c.window);

        // The scroll host gets the window less the bottom strip, as in the editor.
        skyfold::ui::ScrollHost host;
        host.setContentMinimumSize(pageWidth, pageHeight);
        host.setSize(window.x, window.y - skyfold::ui::layout::bottomStripHeight);
        EXPECT_EQ(host.viewport.getVerticalScrollBar().isVisible(), c.verticalBar);
        EXPECT_EQ(host.viewport.getHorizontalScrollBar().isVisible(), c.horizontalBar);
        if (!c.horizontalBar)
        {
            EXPECT_GE(host.viewport.getViewWidth(), pageWidth) << "the page shows whole across";
        }
    }
}
