#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace skyfold::ui
{
// The one place a juce::Font is built from a typeface: height in pixels (ascent plus descent),
// kerning as extra letter spacing relative to the height. Fallback for missing glyphs stays on.
juce::Font makeFont(const juce::Typeface::Ptr& typeface, float height, float kerning);

// The largest of fontAt(largest), fontAt(largest - 0.5), ... down to fontAt(smallest) in which
// text is no wider than width; fontAt(smallest) when none is.
juce::Font largestFitting(const juce::String& text, float width, float largest, float smallest,
                          const std::function<juce::Font(float)>& fontAt);

// The embedded typefaces, loaded once per process and shared by every editor.
class Fonts
{
public:
    static const Fonts& get();

    // Noto Sans JP, Regular or Bold.
    juce::Font sans(float height, bool bold = false, float kerning = 0.0f) const;
    // Space Grotesk, Medium or Bold.
    juce::Font grotesk(float height, bool bold = false, float kerning = 0.0f) const;

private:
    Fonts();

    const juce::Typeface::Ptr sansRegular, sansBold, groteskMedium, groteskBold;

    JUCE_DECLARE_NON_COPYABLE(Fonts)
};
} // namespace skyfold::ui
