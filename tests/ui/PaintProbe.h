#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// Helpers for tests that paint into an image and read the pixels back.
namespace probe
{
// Paints into a transparent ARGB image of size × scale pixels, with coordinates in unscaled units.
inline juce::Image paint(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                         float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(width) * scale),
                      juce::roundToInt(static_cast<float>(height) * scale), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    draw(g);
    return image;
}

// The same over an opaque background filled first.
inline juce::Image paintOver(juce::Colour background, int width, int height,
                             const std::function<void(juce::Graphics&)>& draw, float scale = 1.0f)
{
    return paint(
        width, height,
        [&](juce::Graphics& g)
        {
            g.fillAll(background);
            draw(g);
        },
        scale);
}

// The largest per-channel difference, alpha included.
inline int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha()));
}

inline juce::Colour at(const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// Smallest rectangle of pixels that match, empty when none does.
inline juce::Rectangle<int> boundsWhere(const juce::Image& image,
                                        const std::function<bool(juce::Colour)>& matches,
                                        juce::Rectangle<int> within = {})
{
    if (within.isEmpty())
        within = image.getBounds();
    int left = within.getRight(), right = within.getX(), top = within.getBottom(),
        bottom = within.getY();
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (matches(image.getPixelAt(x, y)))
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x + 1);
                top = juce::jmin(top, y);
                bottom = juce::jmax(bottom, y + 1);
            }
    return left < right ? juce::Rectangle<int>(left, top, right - left, bottom - top)
                        : juce::Rectangle<int>();
}

inline juce::Rectangle<int> opaqueBounds(const juce::Image& image, juce::Rectangle<int> within = {})
{
    return boundsWhere(
        image, [](juce::Colour c) { return c.getAlpha() > 0x40; }, within);
}

// Sum of alpha over the image: how much ink a drawing laid down.
inline double coverage(const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt(x, y).getFloatAlpha();
    return sum;
}

// The colour of the most opaque pixel: for text drawn on a transparent image, the text colour.
inline juce::Colour strongest(const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best;
}

// A real window on the desktop, for states that need one: hover and keyboard focus.
class Window
{
public:
    Window(juce::Component& content, juce::LookAndFeel& look) : child(content)
    {
        top.setLookAndFeel(&look);
        top.setBounds(0, 0, content.getRight() + 10, content.getBottom() + 10);
        top.addAndMakeVisible(content);
        top.setOpaque(true);
        top.addToDesktop(0);
        top.setVisible(true);
    }

    ~Window()
    {
        top.removeFromDesktop();
        top.setLookAndFeel(nullptr);
    }

    // Moves the mouse over a point of the content, as the windowing system would report it.
    void hover(juce::Point<int> inContent)
    {
        top.getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse,
            top.getLocalPoint(&child, inContent).toFloat(), juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }

private:
    juce::Component& child;
    juce::Component top;
};
} // namespace probe
