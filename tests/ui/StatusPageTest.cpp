#include "StatusPage.h"
#include "Colours.h"
#include "Meters.h"
#include "PaintProbe.h"
#include "QcPanel.h"
#include "StatusState.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const juce::Colour accent = skyfold::ui::Colours::upmix;
const skyfold::ui::PageView compact{false, 980, 782, accent};
const skyfold::ui::PageView detail{true, 1200, 1160, accent};

std::vector<float> lefts(const skyfold::ui::MeterBank& bank, int first, int count)
{
    std::vector<float> xs;
    for (int i = first; i < first + count; ++i)
        xs.push_back(bank.meters[static_cast<std::size_t>(i)].frame.getX());
    return xs;
}

TEST(StatusPageMeters, CompactViewOnASilent714Bed)
{
    const auto bank = skyfold::ui::meterBank(skyfold::ui::StatusState{}, compact);
    ASSERT_EQ(bank.count, 2 + 12 + 3);
    EXPECT_EQ(lefts(bank, 0, 2), (std::vector<float>{262, 286}));
    EXPECT_EQ(lefts(bank, 2, 12),
              (std::vector<float>{352, 376, 400, 424, 448, 472, 496, 520, 544, 568, 592, 616}));
    EXPECT_EQ(lefts(bank, 14, 3), (std::vector<float>{892, 916, 940}));
    EXPECT_EQ(bank.meters[16].frame.getRight(), compact.contentRight());

    const char* labels[] = {"L",   "R",   "C",   "LFE", "Lss", "Rss",
                            "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(bank.meters[static_cast<std::size_t>(2 + i)].label, labels[i]);

    for (const auto& m : bank)
    {
        EXPECT_EQ(m.frame.getY(), 160.0f);
        EXPECT_EQ(m.frame.getHeight(), 108.0f);
        EXPECT_TRUE(skyfold::ui::meterBar(m.frame, m.levelDb).isEmpty());
    }
    for (int j = 14; j < 17; ++j)
    {
        EXPECT_EQ(bank.meters[static_cast<std::size_t>(j)].frame.getWidth(), 14.0f);
        EXPECT_EQ(bank.meters[static_cast<std::size_t>(j)].bar, skyfold::ui::Colours::hair);
    }
}

TEST(StatusPageMeters, DetailViewSizes)
{
    const auto bank = skyfold::ui::meterBank(skyfold::ui::StatusState{}, detail);
    EXPECT_EQ(lefts(bank, 0, 2), (std::vector<float>{262, 292}));
    EXPECT_EQ(bank.meters[3].frame.getX() - bank.meters[2].frame.getX(), 30.0f);
    EXPECT_EQ(lefts(bank, 14, 3), (std::vector<float>{1100, 1128, 1156}));
    EXPECT_EQ(bank.meters[16].frame.getRight(), detail.contentRight());
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bank.meters[static_cast<std::size_t>(i)].frame,
                  juce::Rectangle<float>(bank.meters[static_cast<std::size_t>(i)].frame.getX(), 160,
                                         22, 136));
    for (int j = 14; j < 17; ++j)
        EXPECT_EQ(bank.meters[static_cast<std::size_t>(j)].frame.getWidth(), 18.0f);
}

TEST(StatusPageMeters, BedMeterCountAndLabelsFollowTheBed)
{
    struct Case
    {
        int channels;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {6, {"L", "R", "C", "LFE", "Ls", "Rs"}},
        {2, {"L", "R"}},
        {0, {"L"}}, // no output bus: one meter, still named
        {16, {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"}},
    };
    for (const auto& c : cases)
    {
        skyfold::ui::StatusState s;
        s.bedChannels = c.channels;
        const auto bank = skyfold::ui::meterBank(s, compact);
        ASSERT_EQ(bank.count, 2 + static_cast<int>(c.labels.size()) + 3) << c.channels;
        for (std::size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(bank.meters[2 + i].label, c.labels[i]) << c.channels;
    }
}

TEST(StatusPageMeters, AuxMetersShowTheirBusLevelInTheBusColour)
{
    skyfold::ui::StatusState s;
    s.frame.directAuxPeakDb = {-20.0f, -12.0f};
    s.frame.ambienceAuxPeakDb = -18.0f;
    s.frame.lfeAuxPeakDb = -24.0f;
    s.directBusActive = true;
    s.lfeBusActive = true;
    const auto bank = skyfold::ui::meterBank(s, compact);
    const std::pair<float, juce::Colour> expected[] = {
        {-12.0f, accent}, {-18.0f, skyfold::ui::Colours::hair}, {-24.0f, accent}};
    for (std::size_t j = 0; j < 3; ++j)
    {
        EXPECT_EQ(bank.meters[14 + j].levelDb, expected[j].first);
        EXPECT_EQ(bank.meters[14 + j].bar, expected[j].second);
        EXPECT_EQ(bank.meters[14 + j].label, nullptr);
    }
}

TEST(StatusPageMeters, BarIsLinearInDecibels)
{
    const juce::Rectangle<float> frame(352, 160, 22, 136);
    const float inner = 136.0f - 2.8f;
    struct Case
    {
        float db, fraction;
    };
    for (const auto& c : {Case{-30.0f, 0.5f}, Case{3.0f, 1.0f}, Case{0.0f, 1.0f},
                          Case{-60.0f, 0.0f}, Case{-200.0f, 0.0f}, Case{-45.0f, 0.25f}})
    {
        const auto bar = skyfold::ui::meterBar(frame, c.db);
        EXPECT_FLOAT_EQ(bar.getHeight(), c.fraction * inner) << c.db;
        EXPECT_FLOAT_EQ(bar.getBottom(), 160.0f + 136.0f - 1.4f) << c.db;
        EXPECT_FLOAT_EQ(bar.getX(), 353.4f);
        EXPECT_FLOAT_EQ(bar.getWidth(), 22.0f - 2.8f);
    }
}

// The painted page, read back: the painter draws what the content functions describe.
class PaintedPage : public ::testing::Test
{
protected:
    static juce::Image paint(const skyfold::ui::StatusState& s, const skyfold::ui::PageView& view)
    {
        juce::Image image(juce::Image::RGB, view.pageWidth, view.pageHeight, true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        g.fillAll(skyfold::ui::Colours::cream);
        skyfold::ui::paintPage(g, s, view);
        return image;
    }
};

// Ink of the painted page within an area: the bounds of every pixel that stands out from the
// cream page, or, given a second picture, from that picture.
juce::Rectangle<int> inkWithin(const juce::Image& image, juce::Rectangle<int> area,
                               const juce::Image* against = nullptr)
{
    juce::Rectangle<int> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto base =
                against != nullptr ? against->getPixelAt(x, y) : skyfold::ui::Colours::cream;
            if (probe::distance(image.getPixelAt(x, y), base) > 24)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                    : ink.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        }
    return ink;
}

// The narrowest gap the page leaves between two neighbouring captions: the channel names
// under the bed meters, each looked for within its own meter's pitch.
int tightestBedLabelGap(const juce::Image& image, const skyfold::ui::PageView& view)
{
    const auto geo = skyfold::ui::meterGeometry(view.expanded);
    const int pitch = static_cast<int>(geo.outputPitch);
    const int margin = (pitch - static_cast<int>(geo.width)) / 2;
    int tightest = std::numeric_limits<int>::max();
    juce::Rectangle<int> previous;
    for (int i = 0; i < 12; ++i)
    {
        const juce::Rectangle<int> column(352 + i * pitch - margin,
                                          static_cast<int>(geo.bottom) + 1, pitch, 13);
        const auto label = inkWithin(image, column);
        if (i > 0)
            tightest = juce::jmin(tightest, label.getX() - previous.getRight());
        previous = label;
    }
    return tightest;
}

TEST_F(PaintedPage, ClipWarningStandsClearOfTheCaptionsBesideIt)
{
    for (const auto& view : {compact, detail})
        for (const bool input : {true, false})
        {
            SCOPED_TRACE(juce::String(view.expanded ? "detail, " : "compact, ") +
                         (input ? "CLIP IN" : "CLIP OUT"));
            const skyfold::ui::StatusState quiet;
            auto clipped = quiet;
            (input ? clipped.frame.inputClipped : clipped.frame.outputClipped) = true;
            const auto plain = paint(quiet, view);
            const auto warned = paint(clipped, view);

            const juce::Rectangle<int> row(262, 143, static_cast<int>(view.contentWidth()), 14);
            const auto warning = inkWithin(warned, row, &plain);
            ASSERT_FALSE(warning.isEmpty());
            const auto aux = inkWithin(plain, row.withLeft(warning.getRight()));
            const auto bed = inkWithin(plain, row.withRight(warning.getX()));
            ASSERT_FALSE(aux.isEmpty());
            EXPECT_NEAR(aux.getX(), skyfold::ui::auxMetersLeft(view), 2.0f)
                << "that is the AUX caption";

            const int tightest = tightestBedLabelGap(plain, view);
            ASSERT_GT(tightest, 0);
            EXPECT_GE(aux.getX() - warning.getRight(), tightest);
            EXPECT_GE(warning.getX() - bed.getRight(), tightest) << "nor the bed caption";
        }
}

TEST_F(PaintedPage, MetersFillFromTheBottom)
{
    skyfold::ui::StatusState s;
    s.frame.inputPeakDb = {-30.0f, -200.0f};
    for (const auto& view : {compact, detail})
    {
        const auto image = paint(s, view);
        const auto geo = skyfold::ui::meterGeometry(view.expanded);
        const int x = 262 + static_cast<int>(geo.width / 2);
        const int middle = static_cast<int>(160.0f + geo.height() / 2.0f);
        EXPECT_EQ(image.getPixelAt(x, middle + 3), accent) << view.expanded;
        EXPECT_EQ(image.getPixelAt(x, middle - 3), skyfold::ui::Colours::cream) << view.expanded;
        EXPECT_EQ(image.getPixelAt(x, 160), skyfold::ui::Colours::ink) << "frame";
        const int right = x + static_cast<int>(geo.width + geo.inputGap);
        EXPECT_EQ(image.getPixelAt(right, middle + 3), skyfold::ui::Colours::cream)
            << "silent side";
    }
}

TEST_F(PaintedPage, VerdictBoxAndWarningTileColours)
{
    skyfold::ui::StatusState s;
    s.frame.signalPresent = true;
    s.frame.foldInRange = false;
    s.frame.foldLevelDb = -3.2f;
    const auto image = paint(s, compact);
    EXPECT_EQ(image.getPixelAt(266, 115), accent);

    // Tile 0's value is drawn in the accent; tile 1's (correlation 1.00) in ink.
    const auto countOf = [&](juce::Colour colour, int tile)
    {
        const int x0 = static_cast<int>(skyfold::ui::qcTileX(compact, tile));
        int n = 0;
        for (int y = 88; y < 112; ++y)
            for (int x = x0; x < x0 + 80; ++x)
                n += image.getPixelAt(x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(countOf(accent, 0), 20);
    EXPECT_EQ(countOf(accent, 1), 0);
    EXPECT_GT(countOf(skyfold::ui::Colours::ink, 1), 20);
}
} // namespace
