#include "BrandPanel.h"

#include "Fonts.h"

namespace skyfold::ui
{
namespace
{
// The maker's lines, the same on every product's panel.
const char* const kMakerLabel = "QUILLMOOR PLUGINS";
const char* const kWordmark = "QUILLMOOR";
const char* const kFamilyLine = "IMMERSIVE SERIES";
const char* const kClosingLine = "MIXED FOR THE WHOLE ROOM";

// Below this height the glyph would crowd the tagline, so it is left out.
constexpr int kMinHeightForGlyph = 361;

void drawLine(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area)
{
    g.setFont(font);
    g.drawText(text, area, juce::Justification::centredLeft, false);
}
} // namespace

BrandPanel::BrandPanel(Product productToShow) : product(std::move(productToShow))
{
    // It fills itself, so the page paints nothing under it.
    setOpaque(true);
}

void BrandPanel::setCompact(bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    ink.invalidate();
    repaint();
}

void BrandPanel::setTagline(const juce::String& tagline)
{
    if (product.tagline == tagline)
        return;
    product.tagline = tagline;
    ink.invalidate();
    repaint();
}

void BrandPanel::paint(juce::Graphics& g)
{
    g.fillAll(product.accent);
    ink.paint(g, {getWidth(), getHeight()}, product.accent,
              [this](juce::Graphics& panel) { paintInk(panel); });
}

void BrandPanel::paintInk(juce::Graphics& g) const
{
    const auto& fonts = Fonts::get();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto textColour = product.textColour;

    g.setColour(textColour.withAlpha(juce::uint8(0xd9)));
    g.fillRect(w - 30.0f, 20.0f, 1.4f, h - 40.0f);

    g.setColour(textColour);
    {
        // Reads downwards along the right margin.
        const juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
                           .translated(w - 9.0f, 22.0f));
        drawLine(g, kMakerLabel, fonts.sans(10.5f, false, 0.28f), {0.0f, 0.0f, 200.0f, 13.0f});
    }

    drawLine(g, kWordmark, fonts.grotesk(compact ? 25.0f : 29.0f, true, 0.06f),
             {22.0f, compact ? 20.0f : 26.0f, w - 52.0f, 34.0f});
    drawLine(g, kFamilyLine, fonts.sans(10.5f, false, 0.26f),
             {22.0f, compact ? 52.0f : 62.0f, w - 62.0f, 12.0f});
    g.fillRect(22.0f, compact ? 74.0f : 86.0f, w - 62.0f, 1.5f);

    const float nameSize = compact ? 27.0f : 34.0f;
    const float nameTop = compact ? 92.0f : 112.0f;
    const float lineStep = 1.12f * nameSize;
    const auto nameFont = fonts.sans(nameSize, true);
    drawLine(g, product.nameLine1, nameFont, {22.0f, nameTop, w - 42.0f, 1.2f * nameSize});
    int nameLines = 1;
    if (product.nameLine2.isNotEmpty())
    {
        drawLine(g, product.nameLine2, nameFont,
                 {22.0f, nameTop + lineStep, w - 42.0f, 1.2f * nameSize});
        ++nameLines;
    }
    drawLine(g, product.tagline.toUpperCase(), fonts.sans(10.5f, false, 0.12f),
             {22.0f, nameTop + lineStep * static_cast<float>(nameLines) + 10.0f, w - 52.0f, 14.0f});

    if (product.glyph && getHeight() >= kMinHeightForGlyph)
        product.glyph(g, {22.0f, h - 150.0f, 80.0f, 80.0f}, textColour);

    drawLine(g, kClosingLine, fonts.sans(10.5f, false, 0.16f),
             {22.0f, h - 35.0f, w - 52.0f, 15.0f});
}
} // namespace skyfold::ui
