#include "Colours.h"
#include "EditorLayout.h"
#include "PluginEditor.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

// Renders the whole page of both views to docs/, so the pictures always show the current
// editor, and checks that every visible control draws something of its own.
namespace
{
bool paintsInside(const juce::Image& page, juce::Rectangle<int> bounds)
{
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            if (page.getPixelAt(x, y) != qmui::Colours::cream)
                return true;
    return false;
}

void snapshot(bool expanded, const char* name)
{
    QuillmoorSkyfoldProcessor processor;
    QuillmoorSkyfoldEditor editor(processor);
    editor.setExpanded(expanded);
    auto& page = editor.getScrollHost().page;
    const auto image = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);

    int checked = 0;
    for (auto* child : page.getChildren())
        if (child->isVisible() && child->getComponentID().isNotEmpty())
        {
            EXPECT_TRUE(paintsInside(image, child->getBounds()))
                << child->getComponentID() << " draws nothing";
            ++checked;
        }
    EXPECT_EQ(checked, expanded ? 46 : 20);

    const auto file = juce::File(SKYFOLD_DOCS_DIR).getChildFile(name);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}
} // namespace

TEST(EditorSnapshotTest, CompactView)
{
    snapshot(false, "editor-compact.png");
}

TEST(EditorSnapshotTest, DetailView)
{
    snapshot(true, "editor-detail.png");
}
