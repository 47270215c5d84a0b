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

// The Windows-platform English record `nameId` of an sfnt name table, UTF-16BE as fonts store it.
juce::String nameRecord(const char* font, int nameId)
{
    const auto u16 = [font](int at) { return juce::ByteOrder::bigEndianShort(font + at); };
    const auto u32 = [font](int at) { return juce::ByteOrder::bigEndianInt(font + at); };
    for (int t = 0; t < u16(4); ++t)
    {
        const int entry = 12 + 16 * t;
        if (juce::String(font + entry, 4) != "name")
            continue;
        const auto table = static_cast<int>(u32(entry + 8));
        const int strings = table + u16(table + 4);
        for (int r = 0; r < u16(table + 2); ++r)
        {
            const int record = table + 6 + 12 * r;
            if (u16(record) != 3 || u16(record + 4) != 0x409 || u16(record + 6) != nameId)
                continue;
            juce::String text;
            const int start = strings + u16(record + 10);
            for (int i = 0; i < u16(record + 8); i += 2)
                text += juce::String::charToString(static_cast<juce::juce_wchar>(u16(start + i)));
            return text;
        }
    }
    return {};
}

// The faces are redistributed inside the plug-in, so each carries its notice and the whole
// licence in its licence field; a re-cut that lost them would ship the faces unlicensed.
TEST(FontData, EveryFaceCarriesItsNoticeAndTheWholeLicence)
{
    for (int i = 0; i < QmFontData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE(QmFontData::namedResourceList[i]);
        int size = 0;
        const char* data = QmFontData::getNamedResource(QmFontData::namedResourceList[i], size);
        ASSERT_NE(data, nullptr);
        const juce::String licence = nameRecord(data, 13);
        // "(c) 2014-2021 Adobe (http..." or "Copyright 2020 The ... Authors (https...": the years
        // and the holder.
        const juce::String holder = nameRecord(data, 0)
                                        .upToFirstOccurrenceOf(" (", false, false)
                                        .fromFirstOccurrenceOf(" ", false, false);
        EXPECT_GT(holder.length(), 8);
        EXPECT_TRUE(licence.contains(holder)) << holder << " | " << licence.substring(0, 120);
        EXPECT_TRUE(licence.contains("SIL OPEN FONT LICENSE Version 1.1"));
        EXPECT_TRUE(licence.contains("DISCLAIMER"));
        EXPECT_EQ(nameRecord(data, 14), "https://openfontlicense.org");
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
    const auto& fonts = skyfold::ui::Fonts::get();
    EXPECT_EQ(&fonts, &skyfold::ui::Fonts::get());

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
    const auto& fonts = skyfold::ui::Fonts::get();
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
        const auto bounds = outlines(skyfold::ui::Fonts::get().sans(14.0f, bold), text);
        ASSERT_EQ(static_cast<int>(bounds.size()), text.length());
        for (size_t i = 0; i < bounds.size(); ++i)
            EXPECT_FALSE(bounds[i].isEmpty()) << "bold " << bold << ", glyph " << i;
    }
}

// Catches editor texts changed without re-running scripts/fetch-fonts.sh.
TEST(Fonts, EmbeddedSubsetCoversEveryCharacterOfTheEditorSources)
{
    const auto root = juce::File(SKYFOLD_SOURCE_DIR);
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
        const auto bounds = outlines(skyfold::ui::Fonts::get().sans(14.0f, bold), wanted);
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
