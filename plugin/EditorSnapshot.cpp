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
        // A window that shows the page whole, so the hint bar sits at its foot, not held in view.
        editor.setSize(page.getWidth(), page.getHeight() + qmui::layout::bottomStripHeight);
        editor.refresh();
        image = editor.getScrollHost().page.createComponentSnapshot(page, true, scale);
    }
    processor.setUiExpanded(savedView);
    return image;
}
