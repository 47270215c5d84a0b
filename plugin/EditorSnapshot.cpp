#include "EditorSnapshot.h"

#include "EditorLayout.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::Image snapshotEditor(QuillmoorSkyfoldProcessor& processor, bool detail, float scale)
{
    const bool savedView = processor.isUiExpanded();
    juce::Image image;
    {
        QuillmoorSkyfoldEditor editor(processor);
        editor.setExpanded(detail);
        const juce::Rectangle<int> page(
            detail ? qmui::layout::detailPageWidth : qmui::layout::compactPageWidth,
            detail ? qmui::layout::detailPageHeight : qmui::layout::compactPageHeight);
        // A window that shows the page whole at the user's zoom, so the hint bar sits at its
        // foot, not held in view.
        const float zoom = editor.getScrollHost().getZoom();
        editor.setSize(qmui::ScrollHost::zoomedLength(page.getWidth(), zoom),
                       qmui::ScrollHost::zoomedLength(page.getHeight(), zoom) +
                           qmui::layout::bottomStripHeight);
        editor.refresh();
        image = editor.getScrollHost().page.createComponentSnapshot(page, true, scale);
    }
    processor.setUiExpanded(savedView);
    return image;
}
