#include "Colours.h"
#include "EditorLayout.h"
#include "PluginEditor.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

// Checks that every visible control of each view draws something of its own on the page.
namespace
{
bool paintsInside(const juce::Image& page, juce::Rectangle<int> bounds)
{
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            if (page.getPixelAt(x, y) != skyfold::ui::Colours::cream)
                return true;
    return false;
}

void snapshot(bool expanded)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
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
    EXPECT_EQ(checked, static_cast<int>(expanded ? skyfold::ui::layout::kDetail.size()
                                                 : skyfold::ui::layout::kCompact.size()));
}
} // namespace

TEST(EditorSnapshotTest, CompactView)
{
    snapshot(false);
}

TEST(EditorSnapshotTest, DetailView)
{
    snapshot(true);
}
