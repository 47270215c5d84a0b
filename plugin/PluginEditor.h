#pragma once

#include "BrandPanel.h"
#include "HintBar.h"
#include "InkStrips.h"
#include "LookAndFeel.h"
#include "PageView.h"
#include "PresetBox.h"
#include "ScrollHost.h"
#include "StatusParameterReader.h"
#include "StatusState.h"
#include "Toggle.h"
#include "TopBar.h"
#include "UserZoom.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::plugin
{

class QuillmoorSkyfoldProcessor;

// The plug-in window: one scrolling page with the brand panel, the top bar, the status band,
// the control sections and the hint bar, in a compact or a detail view.
class QuillmoorSkyfoldEditor : public juce::AudioProcessorEditor,
                               private juce::Timer,
                               private juce::AsyncUpdater
{
public:
    explicit QuillmoorSkyfoldEditor(QuillmoorSkyfoldProcessor&);
    ~QuillmoorSkyfoldEditor() override;

    void mouseEnter(const juce::MouseEvent&) override;
    // A right click on the page's empty space or on the hint bar offers the zooms.
    void mouseDown(const juce::MouseEvent&) override;
    // Ctrl (Cmd) with + or - steps the zoom, with 0 returns to 100 %.
    bool keyPressed(const juce::KeyPress&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Switches between the compact (false) and the detail view and sizes the window for it.
    void setExpanded(bool shouldBeExpanded);
    bool isExpanded() const noexcept { return expanded; }

    // Draws the whole page at one of ui::kZoomPercents (anything else reads as 100), remembers
    // it for the user and sizes the window for it.
    void setZoomPercent(int percent);
    int getZoomPercent() const noexcept { return zoomPercent; }

    // Sizes the window for the view and the zoom so that it fits the user area of its display,
    // and, where the editor sits inside a window of its own (the Standalone), moves that window
    // back onto the display.
    void fitWindow();

    // Marks a component as described by the guide entry `id`; entering it or anything inside
    // it shows that entry in the hint bar.
    void attachHint(juce::Component&, const juce::String& id);
    void showHint(const juce::String& id);
    // Gives every described component the guide tooltip in the current language.
    void refreshHintTooltips();

    // The page control for a parameter id, or null.
    juce::Component* findControl(const juce::String& paramId) const;

    ui::TopBar& getTopBar() noexcept { return topBar; }
    ui::HintBar& getHintBar() noexcept { return hintBar; }
    ui::ScrollHost& getScrollHost() noexcept { return scrollHost; }
    ui::PresetBox& getPresetBox() noexcept { return presetBox; }
    ui::Toggle& getBypassToggle() noexcept { return bypassToggle; }
    ui::BrandPanel& getBrandPanel() noexcept { return brandPanel; }

    // Copies what the processor published into the status, brings the tagline, the "monitor"
    // segment's bed label, the top bar's QC text and the A/B lights up to date, and repaints.
    // The timer runs it every 41 ms; a snapshot runs it once to show the current state.
    void refresh();
    const ui::StatusState& getStatus() const noexcept { return status; }

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    // Keeps the hint bar in view at the bottom of the window while the page scrolls.
    void placeHintBar();
    void setFocusOrder();
    void showZoomMenu();
    // What the page painters need to know about the current view.
    ui::PageView pageView() const;
    void showBedNames();

    void wireTopBar();
    void showSlotLights();

    QuillmoorSkyfoldProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    ui::LookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    ui::BrandPanel brandPanel;
    ui::TopBar topBar;
    ui::ScrollHost scrollHost;
    ui::HintBar hintBar;
    int pageWidth = 0;
    int pageHeight = 0;
    juce::String currentHintId;
    ui::PresetBox presetBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> presetAttachment;
    ui::Toggle bypassToggle;
    // The page controls in stacking order; each drops its attachment before its component.
    juce::OwnedArray<juce::Component> pageControls;
    bool expanded = false;
    juce::SharedResourcePointer<ui::UserZoom> userZoom;
    int zoomPercent = 100;
    ui::StatusState status;
    // The page's rules, headers and captions, which change only with the view.
    ui::InkStrips pageBackdrop;
    const ui::StatusParameterReader statusParameters{tree};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuillmoorSkyfoldEditor)
};

} // namespace skyfold::plugin
