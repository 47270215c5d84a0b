#pragma once

#include "InkStrips.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace skyfold::ui
{
// What the brand panel shows for one product.
struct Product
{
    juce::Colour accent;     // panel background
    juce::Colour textColour; // everything drawn on the panel
    juce::String nameLine1;
    juce::String nameLine2; // may be empty
    juce::String tagline;
    // Draws the product's symbol into a square in the given colour; may be empty.
    std::function<void(juce::Graphics&, juce::Rectangle<float>, juce::Colour)> glyph;
};

// The coloured panel at the editor's left edge: maker wordmark, product name, tagline, glyph.
class BrandPanel : public juce::Component
{
public:
    explicit BrandPanel(Product productToShow);

    // The compact layout moves the wordmark up and sets the name smaller.
    void setCompact(bool shouldBeCompact);
    // The tagline follows the bed the host gives, so it can change while the panel shows.
    void setTagline(const juce::String& tagline);
    const Product& getProduct() const noexcept { return product; }

    void paint(juce::Graphics&) override;

private:
    // Everything but the background: the panel's words, rules and glyph.
    void paintInk(juce::Graphics&) const;

    Product product;
    bool compact = false;
    InkStrips ink; // the panel only changes with the view and the tagline

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrandPanel)
};
} // namespace skyfold::ui
