#include "KnobFace.h"
#include "Colours.h"
#include "PaintProbe.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kStart = 1.25f * kPi;
constexpr float kEnd = 2.75f * kPi;

juce::Colour tint(juce::Colour accent, float towardsWhite)
{
    return accent.interpolatedWith(juce::Colours::white, towardsWhite);
}

// One face painted on a transparent image, magnified so that small faces can be probed too.
// The canvas has room around areas smaller than the face. Points are addressed as an angle
// (clockwise from twelve o'clock) and a distance in units of the face's scale k, which is what
// the geometry is drawn in.
struct Face
{
    Face(float width, float height, float scaleK, float sliderPos, bool enabled = true,
         juce::Colour accent = skyfold::ui::Colours::upmix)
        : k(scaleK), magnify(4.0f / scaleK),
          canvas(juce::jmax(width, 50.0f), juce::jmax(height, 50.0f)),
          centre(canvas.getCentre() * magnify),
          image(probe::paint(
              juce::roundToInt(canvas.getWidth()), juce::roundToInt(canvas.getHeight()),
              [&](juce::Graphics& g)
              {
                  skyfold::ui::knobs::knurledSage(
                      g, juce::Rectangle<float>(width, height).withCentre(canvas.getCentre()),
                      sliderPos, kStart, kEnd, accent, enabled);
              },
              magnify))
    {
    }

    juce::Colour at(float angle, float distance) const
    {
        return probe::at(image, centre.getPointOnCircumference(distance * k * magnify, angle));
    }

    // The middle of the dark stretch on a circle of the given distance: where the pointer lies.
    float pointerAngle(float distance) const
    {
        juce::Point<float> sum;
        for (int degree = 0; degree < 360; ++degree)
        {
            const float angle = static_cast<float>(degree) * kPi / 180.0f;
            if (at(angle, distance).getBrightness() < 0.5f)
                sum += juce::Point<float>(0.0f, 0.0f).getPointOnCircumference(1.0f, angle);
        }
        return sum.isOrigin() ? -1.0f : std::atan2(sum.x, -sum.y);
    }

    float k, magnify;
    juce::Rectangle<float> canvas;
    juce::Point<float> centre;
    juce::Image image;
};

bool isCapTint(juce::Colour c)
{
    return c.getAlpha() == 255 && c.getGreen() > c.getRed() + 6 && c.getBlue() > c.getRed() + 6;
}

bool isStone(juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() >= c.getGreen();
}

float angleBetween(float a, float b)
{
    const float d = std::fmod(std::abs(a - b), 2.0f * kPi);
    return juce::jmin(d, 2.0f * kPi - d);
}

struct Scale
{
    float width, height, k;
};
// The editor's 104 px knobs (100 × 60 face area) draw at full size; small ones shrink to 40 %
// and no further.
constexpr Scale kScales[] = {{100.0f, 60.0f, 1.0f}, {20.0f, 20.0f, 0.4f}, {10.0f, 10.0f, 0.4f}};

TEST(KnobFace, BodyCapAndArcSitAtTheirRadii)
{
    for (const auto& scale : kScales)
    {
        SCOPED_TRACE(juce::String(scale.width) + " x " + juce::String(scale.height));
        const Face full(scale.width, scale.height, scale.k, 1.0f);
        // Straight up the pointer is away and no shadow reaches past the body.
        EXPECT_TRUE(isCapTint(full.at(0.0f, 13.3f)));  // cap, radius 13.9 k
        EXPECT_TRUE(isStone(full.at(0.0f, 14.9f)));    // body beyond the cap
        EXPECT_TRUE(isStone(full.at(0.0f, 17.3f)));    // body, radius 17.9 k
        EXPECT_EQ(full.at(0.0f, 18.8f).getAlpha(), 0); // gap between body and arc
        EXPECT_LT(probe::distance(full.at(0.0f, 21.0f), tint(skyfold::ui::Colours::upmix, 0.24f)),
                  6);
        EXPECT_EQ(full.at(0.0f, 23.0f).getAlpha(), 0);
        // The full arc runs from half past seven over twelve to half past four.
        for (const float angle : {1.3f * kPi, 1.5f * kPi, 0.5f * kPi, 0.7f * kPi})
            EXPECT_EQ(full.at(angle, 21.0f).getAlpha(), 255) << angle;
        EXPECT_EQ(full.at(kPi, 21.0f).getAlpha(), 0); // nothing at six o'clock

        const Face zero(scale.width, scale.height, scale.k, 0.0f);
        for (const float angle : {0.0f, 0.5f * kPi, 1.25f * kPi, 1.5f * kPi})
            EXPECT_EQ(zero.at(angle, 21.0f).getAlpha(), 0) << "no arc at 0, angle " << angle;

        const Face half(scale.width, scale.height, scale.k, 0.5f);
        EXPECT_EQ(half.at(1.5f * kPi, 21.0f).getAlpha(), 255);
        EXPECT_EQ(half.at(0.5f * kPi, 21.0f).getAlpha(), 0);
    }
}

TEST(KnobFace, LargeAreasKeepTheDesignSize)
{
    const Face design(55.0f, 55.0f, 1.0f, 1.0f);
    const Face large(300.0f, 300.0f, 1.0f, 1.0f);
    for (const float distance : {13.3f, 17.3f, 18.8f, 21.0f, 23.0f})
        EXPECT_LT(probe::distance(design.at(0.0f, distance), large.at(0.0f, distance)), 3)
            << distance;
}

TEST(KnobFace, PointerFollowsThePosition)
{
    const std::pair<float, float> cases[] = {
        {0.0f, 1.25f * kPi}, // half past seven
        {0.5f, 0.0f},        // straight up
        {1.0f, 0.75f * kPi}, // half past four
    };
    for (const auto& scale : kScales)
        for (const auto& [position, expected] : cases)
        {
            const Face face(scale.width, scale.height, scale.k, position);
            EXPECT_LT(angleBetween(face.pointerAngle(7.0f), expected), 0.05f)
                << "k " << scale.k << ", position " << position;
            // The pointer lies on the cap and stops short of its rim.
            EXPECT_TRUE(isCapTint(face.at(expected, 12.6f))) << position;
        }
}

TEST(KnobFace, DisabledFaceIsPaleAndGreyButKeepsItsBodyAndCap)
{
    const Face enabled(100.0f, 60.0f, 1.0f, 1.0f);
    const Face disabled(100.0f, 60.0f, 1.0f, 1.0f, false);
    EXPECT_LT(probe::distance(disabled.at(0.0f, 21.0f), tint(skyfold::ui::Colours::upmix, 0.55f)),
              6);
    EXPECT_LT(probe::distance(disabled.at(0.75f * kPi, 7.0f), juce::Colour(0xFF8F8A7E)), 4);
    EXPECT_GT(probe::distance(enabled.at(0.75f * kPi, 7.0f), juce::Colour(0xFF8F8A7E)), 40);
    for (const float distance : {10.0f, 13.3f, 16.0f})
        EXPECT_EQ(enabled.at(1.5f * kPi, distance), disabled.at(1.5f * kPi, distance)) << distance;
}

TEST(KnobFace, AccentTintsTheCapButNotTheBody)
{
    const Face sage(100.0f, 60.0f, 1.0f, 0.5f);
    const Face red(100.0f, 60.0f, 1.0f, 0.5f, true, juce::Colour(0xFFB03A2E));
    EXPECT_EQ(sage.at(1.5f * kPi, 16.0f), red.at(1.5f * kPi, 16.0f));
    EXPECT_GT(probe::distance(sage.at(1.5f * kPi, 10.0f), red.at(1.5f * kPi, 10.0f)), 20);
}
} // namespace
