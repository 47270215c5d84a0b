#include "KnobFace.h"

#include "Colours.h"

namespace skyfold::ui::knobs
{
namespace
{
// The face is designed for a 55 px square; smaller areas shrink it down to 40 %.
constexpr float kDesignHalfSize = 27.5f;
constexpr float kMinScale = 0.4f;
constexpr int kKnurlLines = 56;
constexpr float kShadowGrowth[] = {1.32f, 1.10f, 0.88f, 0.66f, 0.44f, 0.22f};

const juce::Colour kShadow{0x0417140F};
const juce::Colour kBodyLight{0xFFE5E2DA};
const juce::Colour kBodyMid{0xFFCCC8BE};
const juce::Colour kBodyDark{0xFFB5B1A7};
const juce::Colour kKnurlEven{0x24B0ACA2};
const juce::Colour kKnurlOdd{0x2EEDEAE1};
const juce::Colour kBodyHighlight{0x66F7F4EB};
const juce::Colour kCapRing{0x1F8E897E};
const juce::Colour kCapShade{0x1F9A958A};
const juce::Colour kOutline{0x549F9A8D};
const juce::Colour kDisabledPointer{0xFF8F8A7E};

juce::Rectangle<float> circle(juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre);
}

// A butt-ended arc, filled as the band between its outer and inner edges.
void band(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
          juce::Colour colour, float thickness)
{
    const float outer = radius + thickness / 2.0f;
    const float inner = radius - thickness / 2.0f;
    juce::Path outline;
    outline.addCentredArc(centre.x, centre.y, outer, outer, 0.0f, from, to, true);
    outline.addCentredArc(centre.x, centre.y, inner, inner, 0.0f, to, from, false);
    outline.closeSubPath();
    g.setColour(colour);
    g.fillPath(outline);
}

void strokeRoundedArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from,
                      float to, juce::Colour colour, float thickness)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour(colour);
    g.strokePath(arc, juce::PathStrokeType(thickness, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));
}

// Filled as the annulus between two circles: the stroke's outline without the stroker's work.
void ring(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour,
          float thickness)
{
    juce::Path annulus;
    annulus.addEllipse(circle(centre, radius + thickness / 2.0f));
    annulus.addEllipse(circle(centre, radius - thickness / 2.0f));
    annulus.setUsingNonZeroWinding(false);
    g.setColour(colour);
    g.fillPath(annulus);
}
} // namespace

void knurledSage(juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, float startAngle,
                 float endAngle, juce::Colour colour, bool enabled)
{
    const auto c = area.getCentre();
    const float k = juce::jlimit(
        kMinScale, 1.0f, juce::jmin(area.getWidth(), area.getHeight()) / 2.0f / kDesignHalfSize);
    const float bodyR = 17.9f * k;
    const float capR = 13.9f * k;
    const float valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    const auto tint = [colour](float towardsWhite)
    { return colour.interpolatedWith(juce::Colours::white, towardsWhite); };
    const auto capTop = tint(0.935f);
    const auto capRim = tint(0.405f);

    // Shadow: stacked faint discs, darkest where they all overlap next to the body.
    g.setColour(kShadow);
    for (const float growth : kShadowGrowth)
        g.fillEllipse(circle(c.translated(0.0f, 1.7f * k), bodyR + growth * k));

    juce::ColourGradient body(kBodyLight, c.x - 0.72f * bodyR, c.y - 0.72f * bodyR, kBodyDark,
                              c.x + 0.85f * bodyR, c.y + 0.85f * bodyR, false);
    body.addColour(0.55, kBodyMid);
    g.setGradientFill(body);
    g.fillEllipse(circle(c, bodyR));

    // The knurl's lines alternate two shades; each shade's lines are stroked as one path, which
    // draws the same disjoint lines at a fraction of the cost of one stroke per line.
    juce::Path knurl[2];
    for (int i = 0; i < kKnurlLines; ++i)
    {
        const float theta = static_cast<float>(i) * juce::MathConstants<float>::twoPi /
                            static_cast<float>(kKnurlLines);
        const juce::Point<float> direction(std::cos(theta), std::sin(theta));
        knurl[i % 2].addLineSegment(
            {c + direction * (0.98f * capR), c + direction * (0.99f * bodyR)}, 0.9f * k);
    }
    g.setColour(kKnurlEven);
    g.fillPath(knurl[0]);
    g.setColour(kKnurlOdd);
    g.fillPath(knurl[1]);

    band(g, c, 0.955f * bodyR, 3.25f, 5.95f, kBodyHighlight, k);
    ring(g, c, 1.05f * capR, kCapRing, 1.3f * k);
    band(g, c, 1.08f * capR, 0.1f, 3.04f, kCapShade, 1.6f * k);

    // The cap is lit from the upper left: one dome gradient and a small sheen on top of it.
    const juce::Point<float> light(c.x - 0.4f * capR, c.y - 0.48f * capR);
    juce::ColourGradient dome(capTop, light, capRim,
                              light + juce::Point<float>(1.62f, 1.62f) * capR, true);
    dome.addColour(0.34, tint(0.758f));
    dome.addColour(0.66, tint(0.665f));
    dome.addColour(0.9, tint(0.49f));
    // Both fills share the cap's outline: clipping to it once builds its edge table once. The
    // sheen is transparent beyond its own radius, so only its disc's bounds need filling.
    const juce::Point<float> sheenReach(0.46f * capR, 0.46f * capR);
    {
        const juce::Graphics::ScopedSaveState capOnly(g);
        juce::Path cap;
        cap.addEllipse(circle(c, capR));
        g.reduceClipRegion(cap);
        g.setGradientFill(dome);
        g.fillAll();
        g.setGradientFill(juce::ColourGradient(capTop.withAlpha(juce::uint8(0x2E)), light,
                                               capTop.withAlpha(juce::uint8(0)), light + sheenReach,
                                               true));
        g.fillRect(circle(light, sheenReach.getDistanceFromOrigin()).getSmallestIntegerContainer());
    }

    band(g, c, 0.92f * capR, 3.25f, 5.95f, capTop.withAlpha(juce::uint8(0x42)), k);
    ring(g, c, capR, capRim.withAlpha(juce::uint8(0x59)), 0.8f * k);

    if (valueAngle > startAngle + 0.001f)
        strokeRoundedArc(g, c, 21.0f * k, startAngle, valueAngle,
                         enabled ? tint(0.24f) : tint(0.55f), 2.7f * k);

    g.setColour(enabled ? colour.interpolatedWith(Colours::ink, 0.42f) : kDisabledPointer);
    g.drawLine({c.getPointOnCircumference(2.2f * k, valueAngle),
                c.getPointOnCircumference(11.4f * k, valueAngle)},
               2.6f * k);

    ring(g, c, bodyR, kOutline, 0.7f * k);
}
} // namespace skyfold::ui::knobs
