#include "InkStrips.h"

namespace skyfold::ui
{
namespace
{
// Rows are grouped into bands this tall; each band keeps the span between its outermost inked
// pixels. Caption lines are about this height, so little blank background is copied along.
constexpr int kBandHeight = 8;

juce::Range<int> inkedSpan(const juce::Image::BitmapData& data, int top, int bottom,
                           juce::Colour background)
{
    int left = data.width, right = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour(x, y) != background)
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x + 1);
            }
    return {juce::jmin(left, right), right};
}
} // namespace

void InkStrips::render(juce::Point<int> size, juce::Colour background, float scale,
                       const std::function<void(juce::Graphics&)>& draw)
{
    renderedSize = size;
    renderedScale = scale;
    strips.clear();

    const int width = juce::roundToInt(static_cast<float>(size.x) * scale);
    const int height = juce::roundToInt(static_cast<float>(size.y) * scale);
    if (width <= 0 || height <= 0)
        return;

    // Opaque pixels copy without blending; the background must be opaque too, so that it reads
    // back unchanged and only the ink differs from it.
    juce::Image picture(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.fillAll(background);
        draw(g);
    }

    const juce::Image::BitmapData data(picture, juce::Image::BitmapData::readOnly);
    for (int top = 0; top < height; top += kBandHeight)
    {
        const int bottom = juce::jmin(top + kBandHeight, height);
        const auto span = inkedSpan(data, top, bottom, background);
        if (span.isEmpty())
            continue;
        const juce::Rectangle<int> area(span.getStart(), top, span.getLength(), bottom - top);
        strips.push_back({area.getPosition().toFloat(), picture.getClippedImage(area)});
    }
}

void InkStrips::paint(juce::Graphics& g, juce::Point<int> size, juce::Colour background,
                      const std::function<void(juce::Graphics&)>& draw)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale != renderedScale || size != renderedSize)
        render(size, background, scale, draw);

    g.setOpacity(1.0f);
    for (const auto& strip : strips)
        g.drawImageTransformed(
            strip.pixels, juce::AffineTransform::translation(strip.position).scaled(1.0f / scale));
}
} // namespace skyfold::ui
