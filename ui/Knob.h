#pragma once

#include "Caption.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::ui
{
// The framework's slider with a fine mode: while Shift is held a drag covers the range over
// 1320 pixels instead of 220. From the keyboard the arrows move it by 1 % of its travel (0.1 %
// with Shift), Page Up and Page Down by 10 %, Home and End to its ends; each press is one
// change gesture.
class Slider : public juce::Slider
{
public:
    static constexpr int normalDragPixels = 220;
    static constexpr int fineDragPixels = 1320;
    static constexpr double arrowStep = 0.01, fineArrowStep = 0.001, pageStep = 0.1;

    Slider();

    // The parameter the keys step through its own range, with its snapping.
    void setKeyboardParameter(juce::RangedAudioParameter&);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    // The box under the knob that shows the value and takes a typed one.
    juce::Label* valueBox() const;

    bool keyPressed(const juce::KeyPress&) override;
    void childrenChanged() override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

private:
    static int dragPixelsFor(const juce::MouseEvent&);
    // The first value `step` travel at a time away from the current one that the range allows,
    // so a step smaller than the interval, or one inside an off zone, still moves the knob.
    double valueSteppedBy(double step) const;

    // The framework measures a drag from where it started, so a change of speed mid-drag would
    // make the knob jump. Changing speed re-anchors the drag at the value reached instead.
    juce::RangedAudioParameter* keyboardParameter = nullptr;
    bool fine = false;
    float anchorOffset = 0.0f;      // added to every drag position after a speed change
    float lastDragDistance = 0.0f;  // raw distance of the previous drag event
    double proportionAtPress = 0.0; // the value at the press, as a proportion of the range
};

// A rotary control bound to one parameter, with its caption underneath and an editable value
// box. Double-click or Alt-click returns to the parameter's default.
class Knob : public juce::Component
{
public:
    Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
         const juce::String& label, const juce::String& suffix);

    Slider& getSlider() noexcept { return slider; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    const juce::String label;
    CaptionLine caption;
    Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};
} // namespace skyfold::ui
