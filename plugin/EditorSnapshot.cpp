#include "EditorSnapshot.h"

#include "EditorLayout.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace skyfold::plugin
{

juce::Image snapshotEditor(QuillmoorSkyfoldProcessor& processor, bool detail, float scale)
{
    const bool savedView = processor.isUiExpanded();
    juce::Image image;
    {
        QuillmoorSkyfoldEditor editor(processor);
        editor.setExpanded(detail);
        const juce::Rectangle<int> page(
            detail ? ui::layout::detailPageWidth : ui::layout::compactPageWidth,
            detail ? ui::layout::detailPageHeight : ui::layout::compactPageHeight);
        // A window that shows the page whole at the user's zoom, so the hint bar sits at its
        // foot, not held in view.
        const float zoom = editor.getScrollHost().getZoom();
        editor.setSize(ui::ScrollHost::zoomedLength(page.getWidth(), zoom),
                       ui::ScrollHost::zoomedLength(page.getHeight(), zoom) +
                           ui::layout::bottomStripHeight);
        editor.refresh();
        image = editor.getScrollHost().page.createComponentSnapshot(page, true, scale);
    }
    processor.setUiExpanded(savedView);
    return image;
}

} // namespace skyfold::plugin
