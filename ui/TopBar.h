#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skyfold::ui
{
// The strip across the top of the editor: preset box, A/B slots, COPY, a status label, the
// bypass toggle and the view switch. The editor wires the buttons and owns the two slotted
// components; the bar paints the status into labelArea.
class TopBar : public juce::Component
{
public:
    TopBar();

    // A warning stands out on an accent pill; plain text is quiet and shrinks to fit.
    void setStatus(const juce::String& text, bool isWarning);
    const juce::String& getStatusText() const noexcept { return status; }
    bool isWarning() const noexcept { return warning; }

    // Puts the two components the editor owns at the bar's left end and left of DETAIL.
    void setSlots(juce::Component& leadingComponent, juce::Component& trailingComponent);

    void paint(juce::Graphics&) override;
    // Every child keeps the bar's height; when the bar is too narrow the widths give way from
    // the right, so the preset box and the slot buttons keep their sizes longest.
    void resized() override;

    juce::TextButton aButton, bButton, copyButton, detailButton;
    juce::Component* leading = nullptr;  // the preset box, owned by the editor
    juce::Component* trailing = nullptr; // the bypass toggle, owned by the editor
    juce::Rectangle<int> labelArea;      // free strip between COPY and the trailing component

private:
    // The status text's font, stepped down until the text fits width.
    juce::Font statusFont(bool bold, float width) const;
    void paintWarning(juce::Graphics&) const;
    void paintPlain(juce::Graphics&) const;

    juce::String status;
    bool warning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopBar)
};
} // namespace skyfold::ui
