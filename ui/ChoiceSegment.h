#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace skyfold::ui
{
// Refuses presses that only bring the window to the front: nothing is accepted while the window
// or the host is not focused, nor within 200 ms of the focus arriving. It learns of focus
// changes only when asked, so it compares against what it saw at the previous press.
struct FocusGate
{
    static constexpr double settleMs = 200.0;

    bool accept(bool focused, double nowMs);

    bool focusKnown = false;
    bool lastFocused = false;
    double focusChangedAt = 0.0;
};

// A row of segments, one per choice of a choice parameter, with the current choice lit.
class ChoiceSegment : public juce::Component
{
public:
    // One segment: a press the gate refuses is swallowed whole, so it neither highlights nor
    // clicks the segment.
    class SegmentButton : public juce::TextButton
    {
    public:
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;

        std::function<bool()> acceptMouseDown; // empty: accept every press

    private:
        bool swallowing = false;
    };

    // Empty labels: use the parameter's own choice names.
    ChoiceSegment(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
                  juce::StringArray labels);

    int getNumSegments() const noexcept { return buttons.size(); }
    SegmentButton& getSegment(int index) { return *buttons[index]; }

    void resized() override;

private:
    // Asks the desktop whether this window and the process have the focus.
    bool windowAcceptsPress();

    juce::OwnedArray<SegmentButton> buttons;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    FocusGate focusGate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceSegment)
};
} // namespace skyfold::ui
