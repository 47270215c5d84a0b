#include "EditorSnapshot.h"

#include "EditorLayout.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::Image snapshotEditor(QuillmoorSkyfoldProcessor& processor, bool detail)
{
    const bool savedView = processor.isUiExpanded();
    juce::Image image;
    {
        QuillmoorSkyfoldEditor editor(processor);
        editor.setExpanded(detail);
        editor.refresh();
        const juce::Rectangle<int> page(
            detail ? qmui::layout::detailPageWidth : qmui::layout::compactPageWidth,
            detail ? qmui::layout::detailPageHeight : qmui::layout::compactPageHeight);
        image = editor.getScrollHost().page.createComponentSnapshot(page, true, 1.0f);
    }
    processor.setUiExpanded(savedView);
    return image;
}
