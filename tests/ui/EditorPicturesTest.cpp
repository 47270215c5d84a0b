#include "Colours.h"
#include "EditorSnapshot.h"
#include "PluginProcessor.h"
#include "ProgrammeFeed.h"

#include <gtest/gtest.h>

// Plays a programme through the processor and draws both views, meters and QC showing, into the
// build's picture folder (./skyfold docs copies them to docs/ for the README); then checks the
// pictures show that state rather than an idle window.
namespace
{
bool writeEditorSnapshot(QuillmoorSkyfoldProcessor& processor, bool detail, const juce::File& png)
{
    const auto image = snapshotEditor(processor, detail);
    if (!png.getParentDirectory().createDirectory())
        return false;
    png.deleteFile();
    juce::FileOutputStream out(png);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

void picture(bool detail, const char* name)
{
    QuillmoorSkyfoldProcessor processor;
    // The LFE runs as a stem beside the bed, so every meter and the stem status line show.
    for (const auto& [id, value] : {std::pair{"stemMode", 1.0f},
                                    {"excludeDirect", 0.0f},
                                    {"excludeAmbience", 0.0f},
                                    {"lfeMode", 1.0f}})
        processor.setParameterValue(id, value);
    uitest::ProgrammeFeed feed(processor);
    feed.play(3.0, 0.6f);

    const auto file = juce::File(SKYFOLD_PICTURES_DIR).getChildFile(name);
    ASSERT_TRUE(writeEditorSnapshot(processor, detail, file));
    EXPECT_FALSE(processor.isUiExpanded()) << "a snapshot leaves the saved view alone";

    const auto image = juce::ImageFileFormat::loadFrom(file);
    ASSERT_EQ(image.getWidth(), detail ? 1200 : 980);
    ASSERT_EQ(image.getHeight(), detail ? 1160 : 782);
    EXPECT_EQ(image.getPixelAt(264, 76), qmui::Colours::ink) << "verdict box: IN RANGE";
    // The left bed meter is lit near its bottom.
    EXPECT_EQ(image.getPixelAt(352 + 8, detail ? 290 : 262), qmui::Colours::upmix);
}
} // namespace

TEST(EditorPictures, CompactView)
{
    picture(false, "editor-compact.png");
}

TEST(EditorPictures, DetailView)
{
    picture(true, "editor-detail.png");
}
