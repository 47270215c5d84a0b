#include "Caption.h"

#include "Colours.h"
#include "Fonts.h"

namespace skyfold::ui
{

void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, juce::Colour colour, float fontHeight)
{
    CaptionLine line;
    line.layOut(text, area, justification, fontHeight);
    line.draw(g, colour);
}

void CaptionLine::layOut(const juce::String& text, juce::Rectangle<float> area,
                         juce::Justification justification, float fontHeight)
{
    // As Graphics::drawText places a line: curtailed to the width, then justified in the area.
    glyphs.clear();
    glyphs.addCurtailedLineOfText(Fonts::get().sans(fontHeight, false, 0.14f), text.toUpperCase(),
                                  0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                         area.getHeight(), justification);
}

void CaptionLine::draw(juce::Graphics& g, juce::Colour colour) const
{
    g.setColour(colour);
    glyphs.draw(g);
}

void drawSectionHeader(juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area)
{
    const auto font = Fonts::get().sans(13.0f, true, 0.18f);
    const auto text = title.toUpperCase();
    const float textWidth = font.getStringWidthFloat(text);

    g.setColour(Colours::ink);
    g.setFont(font);
    g.drawText(text, area.withWidth(juce::jmax(textWidth + 2.0f, 0.0f)),
               juce::Justification::centredLeft, false);

    const float ruleStart = area.getX() + textWidth + 12.0f;
    if (area.getRight() > ruleStart)
    {
        g.setColour(Colours::ink.withAlpha(juce::uint8(0x80)));
        g.fillRect(juce::Rectangle<float>(ruleStart, area.getY() + area.getHeight() / 2.0f,
                                          area.getRight() - ruleStart, 1.0f));
    }
}

} // namespace skyfold::ui
