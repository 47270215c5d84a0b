#include "UpmixProduct.h"

#include "Colours.h"

namespace skyfold::ui
{
namespace
{
// A ring with six speaker dots, one every 60 degrees from the top: the bed seen from above.
void drawSkyfoldGlyph(juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    constexpr float ringRadius = 27.0f;
    constexpr float dotDiameter = 5.0f;
    const auto centre = square.getCentre();

    g.setColour(colour);
    g.drawEllipse(juce::Rectangle<float>(2.0f * ringRadius, 2.0f * ringRadius).withCentre(centre),
                  2.0f);
    for (int i = 0; i < 6; ++i)
    {
        const auto dot = centre.getPointOnCircumference(
            ringRadius, static_cast<float>(i) * juce::MathConstants<float>::pi / 3.0f);
        g.fillEllipse(juce::Rectangle<float>(dotDiameter, dotDiameter).withCentre(dot));
    }
}
} // namespace

Product upmixProduct()
{
    return {Colours::upmix,
            Colours::cream,
            "Skyfold",
            {},
            juce::String::fromUTF8("Stereo · 7.1.4 bed + objects"),
            drawSkyfoldGlyph};
}
} // namespace skyfold::ui
