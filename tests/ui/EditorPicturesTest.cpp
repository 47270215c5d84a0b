#include "Colours.h"
#include "EditorSnapshot.h"
#include "Knob.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProgrammeFeed.h"
#include "UserZoom.h"

#include <gtest/gtest.h>

// Plays a programme through the processor and draws both views, meters and QC showing, into the
// build's picture folder (./skyfold docs copies them to docs/ for the README); then checks the
// pictures show that state rather than an idle window.
namespace
{
bool writePng(const juce::Image& image, const juce::File& png)
{
    if (!png.getParentDirectory().createDirectory())
        return false;
    png.deleteFile();
    juce::FileOutputStream out(png);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

juce::File pictureFile(const char* name)
{
    return juce::File(SKYFOLD_PICTURES_DIR).getChildFile(name);
}

void picture(bool detail, const char* name, float scale = 1.0f)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    // The LFE runs as a stem beside the bed, so every meter and the stem status line show.
    for (const auto& [id, value] : {std::pair{"stemMode", 1.0f},
                                    {"excludeDirect", 0.0f},
                                    {"excludeAmbience", 0.0f},
                                    {"lfeMode", 1.0f}})
        processor.setParameterValue(id, value);
    uitest::ProgrammeFeed feed(processor);
    feed.play(3.0, 0.6f);

    const auto file = pictureFile(name);
    ASSERT_TRUE(writePng(skyfold::plugin::snapshotEditor(processor, detail, scale), file));
    EXPECT_FALSE(processor.isUiExpanded()) << "a snapshot leaves the saved view alone";

    const auto image = juce::ImageFileFormat::loadFrom(file);
    const auto at = [scale](int pagePixel)
    { return static_cast<int>(static_cast<float>(pagePixel) * scale); };
    ASSERT_EQ(image.getWidth(), at(detail ? 1200 : 980));
    ASSERT_EQ(image.getHeight(), at(detail ? 1160 : 782));
    EXPECT_EQ(image.getPixelAt(at(264), at(76)), skyfold::ui::Colours::ink)
        << "verdict box: IN RANGE";
    // The left bed meter is lit near its bottom.
    EXPECT_EQ(image.getPixelAt(at(352 + 8), at(detail ? 290 : 262)), skyfold::ui::Colours::upmix);
}

// A control with the keyboard focus, and the page around it, at twice the size.
void focusPicture(const char* id, juce::Rectangle<int> around, const char* name)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.setExpanded(false);
    editor.setSize(980, 808);
    editor.addToDesktop(0);
    editor.setVisible(true);
    auto* control = editor.findControl(id);
    ASSERT_NE(control, nullptr);
    juce::Component* target = control;
    if (auto* knob = dynamic_cast<skyfold::ui::Knob*>(control))
        target = &knob->getSlider();
    target->grabKeyboardFocus();
    ASSERT_TRUE(target->hasKeyboardFocus(false));

    const auto image = editor.getScrollHost().page.createComponentSnapshot(around, true, 2.0f);
    editor.removeFromDesktop();
    ASSERT_TRUE(writePng(image, pictureFile(name)));

    // The ring is drawn in the accent, inside the control's own bounds.
    const auto ring = (control->getBounds() - around.getPosition()) * 2;
    int accent = 0;
    for (int y = ring.getY(); y < ring.getBottom(); ++y)
        for (int x = ring.getX(); x < ring.getRight(); ++x)
            accent += image.getPixelAt(x, y) == skyfold::ui::Colours::upmix;
    EXPECT_GT(accent, 50);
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

// The picture is of the page, whatever zoom the user works at.
TEST(EditorPictures, TheUsersZoomLeavesThePictureAlone)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    const auto atPageSize = skyfold::plugin::snapshotEditor(processor, true);
    juce::SharedResourcePointer<skyfold::ui::UserZoom> zoom;
    zoom->setPercent(150);
    const auto zoomed = skyfold::plugin::snapshotEditor(processor, true);
    zoom->setPercent(100);
    ASSERT_EQ(zoomed.getBounds(), atPageSize.getBounds());
    int differing = 0;
    for (int y = 0; y < zoomed.getHeight(); ++y)
        for (int x = 0; x < zoomed.getWidth(); ++x)
            differing += zoomed.getPixelAt(x, y) != atPageSize.getPixelAt(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(EditorPictures, BothViewsAt150Percent)
{
    picture(false, "editor-compact-150.png", 1.5f);
    picture(true, "editor-detail-150.png", 1.5f);
}

TEST(EditorPictures, AFocusedKnobAndAFocusedButton)
{
    focusPicture("separation", {250, 326, 240, 124}, "focus-knob.png");
    focusPicture("dropVox", {250, 286, 330, 46}, "focus-button.png");
}
