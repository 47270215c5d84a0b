#include "Fonts.h"

#include <QmFontData.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
TEST(FontData, ListsTheFourFacesWithTheirFiles)
{
    const char* const expected[][2] = {
        {"NotoSansJPRegular_ttf", "NotoSansJP-Regular.ttf"},
        {"NotoSansJPBold_ttf", "NotoSansJP-Bold.ttf"},
        {"SpaceGroteskMedium_ttf", "SpaceGrotesk-Medium.ttf"},
        {"SpaceGroteskBold_ttf", "SpaceGrotesk-Bold.ttf"},
    };
    ASSERT_EQ(QmFontData::namedResourceListSize, 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_STREQ(QmFontData::namedResourceList[i], expected[i][0]);
        EXPECT_STREQ(QmFontData::originalFilenames[i], expected[i][1]);
        EXPECT_STREQ(QmFontData::getNamedResourceOriginalFilename(expected[i][0]), expected[i][1]);

        int size = 0;
        const char* data = QmFontData::getNamedResource(expected[i][0], size);
        ASSERT_NE(data, nullptr);
        // Committed subsets stay small; each is a TrueType file (version tag 0x00010000).
        EXPECT_GT(size, 10'000);
        EXPECT_LT(size, 400'000);
        EXPECT_EQ(juce::ByteOrder::bigEndianInt(data), 0x00010000u);
    }
}

TEST(FontData, UnknownNamesGiveNothing)
{
    for (const char* name : {"Missing_ttf", "", "notosansjpregular_ttf"})
    {
        int size = 123;
        EXPECT_EQ(QmFontData::getNamedResource(name, size), nullptr) << name;
        EXPECT_EQ(size, 0) << name;
        EXPECT_EQ(QmFontData::getNamedResourceOriginalFilename(name), nullptr) << name;
    }
    int size = 123;
    EXPECT_EQ(QmFontData::getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(Fonts, OneProviderServesTheFourEmbeddedFaces)
{
    const auto& fonts = qmui::Fonts::get();
    EXPECT_EQ(&fonts, &qmui::Fonts::get());

    struct Face
    {
        juce::Font font;
        const char* family;
        const char* style;
    };
    const Face faces[] = {
        {fonts.sans(12.0f), "Noto Sans JP", "Regular"},
        {fonts.sans(12.0f, true), "Noto Sans JP", "Bold"},
        {fonts.grotesk(12.0f), "Space Grotesk", "Medium"},
        {fonts.grotesk(12.0f, true), "Space Grotesk", "Bold"},
    };
    for (const auto& face : faces)
    {
        const auto typeface = face.font.getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        SCOPED_TRACE(typeface->getName() + " " + typeface->getStyle());
        EXPECT_TRUE(typeface->getName().startsWith(face.family));
        EXPECT_TRUE((typeface->getName() + " " + typeface->getStyle()).contains(face.style));
        // Made once: asking again hands out the very same typeface.
        EXPECT_EQ(typeface, juce::Font(face.font).withHeight(20.0f).getTypefacePtr());
        EXPECT_GT(face.font.getStringWidthFloat("SKYFOLD"), 0.0f);
    }
    EXPECT_NE(faces[0].font.getTypefacePtr(), faces[1].font.getTypefacePtr());
    EXPECT_EQ(fonts.sans(9.0f).getTypefacePtr(), faces[0].font.getTypefacePtr());
}

TEST(Fonts, HeightIsInPixelsAndKerningWidensTheText)
{
    const auto& fonts = qmui::Fonts::get();
    const auto plain = fonts.grotesk(13.0f);
    const auto spaced = fonts.grotesk(13.0f, false, 0.08f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ(spaced.getExtraKerningFactor(), 0.08f);
    // Seven letters, each followed by 0.08 × 13 px of extra space.
    EXPECT_NEAR(spaced.getStringWidthFloat("SKYFOLD") - plain.getStringWidthFloat("SKYFOLD"),
                7 * 0.08f * 13.0f, 0.05f);
}

// The outline of every visible character: an empty one means the face lacks the glyph, and the
// framework's FreeType path then draws a blank instead of falling back.
std::vector<juce::Rectangle<float>> outlines(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    std::vector<juce::Rectangle<float>> bounds;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        juce::Path path;
        glyphs.getGlyph(i).createPath(path);
        bounds.push_back(path.getBounds());
    }
    return bounds;
}

TEST(Fonts, JapaneseGuideTextDrawsEveryGlyph)
{
    const auto text = juce::String::fromUTF8("現在の設定をもう一方のスロットにコピーします。");
    for (const bool bold : {false, true})
    {
        const auto bounds = outlines(qmui::Fonts::get().sans(14.0f, bold), text);
        ASSERT_EQ(static_cast<int>(bounds.size()), text.length());
        for (size_t i = 0; i < bounds.size(); ++i)
            EXPECT_FALSE(bounds[i].isEmpty()) << "bold " << bold << ", glyph " << i;
    }
}

// Catches editor texts changed without re-running scripts/fetch-fonts.sh.
TEST(Fonts, EmbeddedSubsetCoversEveryCharacterOfTheEditorSources)
{
    const auto root = juce::File(SKYFOLD_DOCS_DIR).getParentDirectory();
    const std::pair<const char*, const char*> sources[] = {
        {"ui", "*.cpp;*.h"},
        {"plugin", "*.cpp"},
    };
    juce::String wanted;
    int files = 0;
    for (const auto& [folder, wildcard] : sources)
        for (const auto& file :
             root.getChildFile(folder).findChildFiles(juce::File::findFiles, false, wildcard))
        {
            ++files;
            for (const auto c : file.loadFileAsString())
                // A space has no outline to find, the ideographic one included.
                if (c > 0x7F && !juce::CharacterFunctions::isWhitespace(c) && c != 0x3000 &&
                    !wanted.containsChar(c))
                    wanted += juce::String::charToString(c);
        }
    ASSERT_GT(files, 0) << "no editor source found under " << root.getFullPathName();

    for (const bool bold : {false, true})
    {
        const auto bounds = outlines(qmui::Fonts::get().sans(14.0f, bold), wanted);
        ASSERT_EQ(static_cast<int>(bounds.size()), wanted.length());
        juce::String missing;
        for (size_t i = 0; i < bounds.size(); ++i)
            if (bounds[i].isEmpty())
                missing += wanted[static_cast<int>(i)];
        EXPECT_TRUE(missing.isEmpty()) << "bold " << bold << ": " << missing.toStdString()
                                       << " (re-run scripts/fetch-fonts.sh)";
    }
}
} // namespace
