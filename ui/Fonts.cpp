#include "Fonts.h"

#include <QmFontData.h>

namespace skyfold::ui
{
namespace
{
juce::Typeface::Ptr load(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
}
} // namespace

juce::Font makeFont(const juce::Typeface::Ptr& typeface, float height, float kerning)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(typeface)
                          .withHeight(height)
                          .withKerningFactor(kerning)
                          .withFallbackEnabled(true));
#else
    // JUCE 7 always falls back to the default typeface for glyphs a face lacks.
    return juce::Font(typeface).withHeight(height).withExtraKerningFactor(kerning);
#endif
}

juce::Font largestFitting(const juce::String& text, float width, float largest, float smallest,
                          const std::function<juce::Font(float)>& fontAt)
{
    float height = largest;
    auto font = fontAt(height);
    while (height > smallest && font.getStringWidthFloat(text) > width)
    {
        height = juce::jmax(smallest, height - 0.5f);
        font = fontAt(height);
    }
    return font;
}

const Fonts& Fonts::get()
{
    static const Fonts instance;
    return instance;
}

Fonts::Fonts()
    : sansRegular(load(QmFontData::NotoSansJPRegular_ttf, QmFontData::NotoSansJPRegular_ttfSize)),
      sansBold(load(QmFontData::NotoSansJPBold_ttf, QmFontData::NotoSansJPBold_ttfSize)),
      groteskMedium(
          load(QmFontData::SpaceGroteskMedium_ttf, QmFontData::SpaceGroteskMedium_ttfSize)),
      groteskBold(load(QmFontData::SpaceGroteskBold_ttf, QmFontData::SpaceGroteskBold_ttfSize))
{
}

juce::Font Fonts::sans(float height, bool bold, float kerning) const
{
    return makeFont(bold ? sansBold : sansRegular, height, kerning);
}

juce::Font Fonts::grotesk(float height, bool bold, float kerning) const
{
    return makeFont(bold ? groteskBold : groteskMedium, height, kerning);
}
} // namespace skyfold::ui
