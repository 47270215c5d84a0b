/*
 * Turns each draw request into a look made of size, subpixel position, scale, angles and colours,
 * then copies the matching image to the target. On a miss, entryFor renders the face through
 * knobs::knurledSage and stores it, replacing the least recently used entry once the cache is
 * full. Draw stamps the entry after every lookup, and eviction depends on that stamp.
 */
#include "KnobFaceCache.h"

#include "KnobFace.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qmui
{
bool KnobFaceCache::Look::operator==(const Look& o) const
{
    // Floats are compared exactly, so the slightest change of angle or offset is a new look. A
    // field added to Look must be added here too, or different faces would share an image.
    const auto tie = [](const Look& l)
    {
        return std::tie(l.size, l.offset, l.pixelScale, l.sliderPos, l.startAngle, l.endAngle,
                        l.accent, l.enabled);
    };
    return tie(*this) == tie(o);
}

void KnobFaceCache::draw(juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                         float startAngle, float endAngle, juce::Colour accent, bool enabled)
{
    // Rendered in device pixels and placed so that each of its pixels lands on one of the
    // target's: the copy then matches the face drawn in place, antialiasing included.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = area.getCentre() * scale;
    // A centre at 50.3 with scale 1.5 is 75.45 in device pixels: pixel 75, offset 0.45. With half
    // = 23 the image starts at 52, and its centre falls on 52 + 23.45 = 75.45 again.
    const juce::Point<float> pixel(std::floor(device.x), std::floor(device.y));
    auto& entry = entryFor({{area.getWidth(), area.getHeight()},
                            device - pixel,
                            scale,
                            sliderPos,
                            startAngle,
                            endAngle,
                            accent,
                            enabled});
    entry.lastUse = ++useCounter;

    const auto corner = pixel - juce::Point<float>(1.0f, 1.0f) * static_cast<float>(entry.half);
    // Image drawing uses the context's current opacity, which an earlier colour may have lowered.
    g.setOpacity(1.0f);
    g.drawImageTransformed(entry.image,
                           juce::AffineTransform::translation(corner).scaled(1.0f / scale));
}

// The reference points into the vector, so it holds only until the next call, which may reallocate
// or overwrite entries.
KnobFaceCache::Entry& KnobFaceCache::entryFor(const Look& look)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&look](const Entry& e) { return e.look == look; });
    if (found != entries.end())
        return *found;

    // One pixel of room for the antialiased edge and one for rounding.
    const float k = knobs::faceScale({look.size.x, look.size.y});
    // An extent of 20.3 device pixels gives 21 + 2 = 23, hence an image 47 pixels wide with the
    // centre's pixel in the middle.
    const int half = static_cast<int>(std::ceil(knobs::faceExtent(k) * look.pixelScale)) + 2;
    juce::Image image(juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(look.pixelScale));
        const auto centre =
            (juce::Point<float>(1.0f, 1.0f) * static_cast<float>(half) + look.offset) /
            look.pixelScale;
        knobs::knurledSage(g, juce::Rectangle<float>(look.size.x, look.size.y).withCentre(centre),
                           look.sliderPos, look.startAngle, look.endAngle, look.accent,
                           look.enabled);
    }

    Entry entry{look, half, image, 0};
    if (entries.size() < maxEntries)
        return entries.emplace_back(std::move(entry));
    auto& oldest =
        *std::min_element(entries.begin(), entries.end(),
                          [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    oldest = std::move(entry);
    return oldest;
}
} // namespace qmui
