#include "QcPanel.h"

#include "Caption.h"
#include "Colours.h"
#include "Fonts.h"
#include "StatusState.h"

#include <cmath>

namespace skyfold::ui
{
namespace
{
constexpr float tilesLeft = 416.0f;
constexpr float tileGap = 6.0f;

// A value the analysis could not measure (or a level below any meaningful floor) shows as "-".
juce::String fixed(float v, int decimals)
{
    return std::isfinite(v) && v >= -150.0f ? juce::String(v, decimals) : juce::String("-");
}

// Deviations read with an explicit sign, so "+0.00" and "-0.00" are told apart at a glance.
juce::String signedFixed(float v, int decimals)
{
    const auto text = fixed(v, decimals);
    return std::isfinite(v) && v >= 0.0f ? "+" + text : text;
}

const juce::String& emDash()
{
    static const juce::String dash(juce::CharPointer_UTF8("—"));
    return dash;
}

juce::String utf8(const char* utf8)
{
    return juce::String(juce::CharPointer_UTF8(utf8));
}

juce::String statusLineFor(const StatusState& s)
{
    if (s.stemsToAux)
        return utf8("COMPLEMENTARY · AUX NOT RETURNED: BED LACKS ") + s.stemList;
    if (s.frame.guardPulling)
        return utf8("BINAURAL GUARD · diffusion depth ") +
               juce::String(static_cast<double>(s.frame.guardGain) * 100.0) + utf8(" · corr ") +
               fixed(s.frame.guardCorrelation, 2) + utf8(" · comb ") +
               fixed(s.frame.guardCombDb, 1) + " dB";
    if (s.frame.phaseLockEngaged)
        return utf8("PHASE LOCK · ambience held ") + fixed(s.frame.phaseLockReductionDb, 1) + " dB";
    return {};
}

QcVerdict verdictFor(const StatusState& s, juce::Colour accent)
{
    if (!s.frame.signalPresent)
        return {Colours::hair, Colours::mute, "NO SIGNAL", 14.0f, 90.0f};
    return {s.frame.foldInRange ? Colours::ink : accent, Colours::cream,
            s.frame.foldInRange ? "IN RANGE" : "CHECK", 18.0f, 92.0f};
}

void drawVerdict(juce::Graphics& g, const QcVerdict& v)
{
    constexpr float x = 262.0f, width = 140.0f;
    g.setColour(v.fill);
    g.fillRect(x, 74.0f, width, 44.0f);

    const auto& fonts = Fonts::get();
    g.setColour(v.textColour);
    g.setFont(fonts.grotesk(11.0f, true, 0.12f));
    g.drawText("DOWNMIX QC", juce::Rectangle<float>(x, 78.0f, width, 18.0f),
               juce::Justification::centred, false);
    g.setFont(fonts.grotesk(v.verdictSize, true, 0.08f));
    g.drawText(v.verdict, juce::Rectangle<float>(x, v.verdictTop, width, 118.0f - v.verdictTop),
               juce::Justification::centred, false);
}

struct TileFonts
{
    float labelSize;
    juce::Font value, note;
};

void drawTile(juce::Graphics& g, const PageView& view, int index, const QcTile& tile,
              const TileFonts& fonts)
{
    const float x = qcTileX(view, index), width = qcTileWidth(view);
    drawCaption(g, tile.label, {x, 73.0f, width, 15.0f}, juce::Justification::centredLeft,
                Colours::mute, fonts.labelSize);

    g.setColour(tile.valueColour);
    g.setFont(fonts.value);
    g.drawText(tile.value, juce::Rectangle<float>(x, 88.0f, width, 24.0f),
               juce::Justification::bottomLeft, false);

    g.setColour(Colours::mute);
    g.setFont(fonts.note);
    g.drawText(tile.note, juce::Rectangle<float>(x, 112.0f, width, 14.0f),
               juce::Justification::centredLeft, false);
}

// The tiles' captions, in tile order; they never change, so their width is measured once.
constexpr const char* kTileLabels[] = {"downmix error", "correlation", "unity sum",
                                       "itu match",     "bed only",    "bass sum"};
constexpr float kLargestLabel = 11.5f, kSmallestLabel = 8.5f;

float widestLabelAtLargestSize()
{
    const auto font = Fonts::get().sans(kLargestLabel, false, 0.14f);
    float widest = 0.0f;
    for (const auto* label : kTileLabels)
        widest = juce::jmax(widest, font.getStringWidthFloat(juce::String(label).toUpperCase()));
    return widest;
}
} // namespace

QcContent qcContent(const StatusState& s, juce::Colour accent)
{
    const bool gate = s.frame.signalPresent;
    const auto colourFor = [&](bool warn) { return gate && warn ? accent : Colours::ink; };
    const auto valueOr = [&](const juce::String& value) { return gate ? value : emDash(); };

    const auto unity = s.frame.unitySumErrorDb < -60.0f ? juce::String("EXACT")
                                                        : fixed(s.frame.unitySumErrorDb, 1) + " dB";
    const auto shapeNote =
        std::isfinite(s.frame.foldShapePercent)
            ? "exact " + juce::String(static_cast<int>(s.frame.foldShapePercent)) + " %"
            : juce::String("exact - %");

    return {
        verdictFor(s, accent),
        {{
            {kTileLabels[0], valueOr(signedFixed(s.frame.foldLevelDb, 2) + " dB"),
             "vs source master", colourFor(std::abs(s.frame.foldLevelDb) >= 3.0f)},
            {kTileLabels[1], valueOr(fixed(s.frame.foldCorrelation, 2)), "mono compatibility",
             colourFor(s.frame.foldCorrelation <= 0.4f)},
            {kTileLabels[2], valueOr(unity), "bed + aux - full",
             colourFor(s.frame.unitySumErrorDb > -60.0f)},
            {kTileLabels[3], valueOr(fixed(s.frame.foldMatchPercent, 1) + " %"),
             gate ? shapeNote : juce::String("no signal"), Colours::ink},
            {kTileLabels[4], valueOr(signedFixed(s.frame.mainOnlyFoldDb, 2) + " dB"),
             "main output alone", colourFor(std::abs(s.frame.mainOnlyFoldDb) >= 1.5f)},
            {kTileLabels[5], valueOr(signedFixed(s.frame.bassSumDb, 2) + " dB"),
             "L/R + LFE, 30-80 Hz", colourFor(std::abs(s.frame.bassSumDb) >= 1.5f)},
        }},
        statusLineFor(s),
    };
}

float qcTileWidth(const PageView& view)
{
    return juce::jmax((view.contentWidth() - 184.0f) / 6.0f, 60.0f);
}

float qcTileX(const PageView& view, int index)
{
    return tilesLeft + static_cast<float>(index) * (qcTileWidth(view) + tileGap);
}

float qcTileLabelSize(const PageView& view)
{
    static const float widest = widestLabelAtLargestSize();
    // Caption width scales with the height, kerning included, so one measurement fits all sizes.
    const float fitting = kLargestLabel * qcTileWidth(view) / juce::jmax(widest, 1.0f);
    return juce::jlimit(kSmallestLabel, kLargestLabel, std::floor(fitting * 2.0f) / 2.0f);
}

float qcTileValueSize(const PageView& view)
{
    return qcTileWidth(view) >= 92.0f ? 20.0f : 17.0f;
}

void paintQc(juce::Graphics& g, const StatusState& s, const PageView& view)
{
    const auto content = qcContent(s, view.accent);
    drawVerdict(g, content.verdict);

    const auto& fonts = Fonts::get();
    const TileFonts tileFonts{qcTileLabelSize(view),
                              fonts.grotesk(qcTileValueSize(view), true, 0.0f),
                              fonts.grotesk(10.5f, false, 0.0f)};
    for (int i = 0; i < static_cast<int>(content.tiles.size()); ++i)
        drawTile(g, view, i, content.tiles[static_cast<std::size_t>(i)], tileFonts);

    if (content.statusLine.isNotEmpty())
        drawCaption(g, content.statusLine, {PageView::left, 126.0f, view.contentWidth(), 15.0f},
                    juce::Justification::centredLeft, view.accent, 10.5f);
}
} // namespace skyfold::ui
