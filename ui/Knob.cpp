#include "Knob.h"

#include "Caption.h"
#include "Colours.h"
#include "GuideText.h"
#include "TypedValue.h"

namespace qmui
{
namespace
{
constexpr int valueBoxHeight = 21;
constexpr int captionHeight = 18;
} // namespace

int Slider::dragPixelsFor(const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() ? fineDragPixels : normalDragPixels;
}

void Slider::mouseDown(const juce::MouseEvent& e)
{
    fine = e.mods.isShiftDown();
    anchorOffset = 0.0f;
    lastDragDistance = 0.0f;
    proportionAtPress = valueToProportionOfLength(getValue());
    setMouseDragSensitivity(dragPixelsFor(e));
    juce::Slider::mouseDown(e);
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    // Rotary drags count rightward and upward movement alike.
    const float distance =
        (e.position.x - e.mouseDownPosition.x) + (e.mouseDownPosition.y - e.position.y);

    if (e.mods.isShiftDown() != fine)
    {
        fine = e.mods.isShiftDown();
        const int pixels = dragPixelsFor(e);
        setMouseDragSensitivity(pixels);
        anchorOffset = static_cast<float>(
                           pixels * (valueToProportionOfLength(getValue()) - proportionAtPress)) -
                       lastDragDistance;
    }
    lastDragDistance = distance;

    juce::Slider::mouseDrag(e.withNewPosition(e.position.translated(anchorOffset, 0.0f)));
}

Knob::Knob(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
           const juce::String& labelText, const juce::String& suffix)
    : label(labelText)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 96, 20);
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f,
                               juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity(Slider::normalDragPixels);
    slider.setPopupDisplayEnabled(false, false, nullptr, 2000);
    slider.setScrollWheelEnabled(false);
    addAndMakeVisible(slider);

    if (auto* parameter = tree.getParameter(paramId))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            tree, paramId, slider);
        // A refused text ("nan", "inf") leaves the value as it was; the box then shows it again.
        slider.valueFromTextFunction = [parameter, this](const juce::String& text)
        {
            const auto normalised = qmui::normalisedForText(*parameter, text);
            return normalised ? static_cast<double>(parameter->convertFrom0to1(*normalised))
                              : slider.getValue();
        };
        slider.setDoubleClickReturnValue(true,
                                         parameter->convertFrom0to1(parameter->getDefaultValue()),
                                         juce::ModifierKeys::altModifier);
        slider.setTooltip(parameter->getName(64) + kTooltipSeparator +
                          guidePhrases(false).mouseHelp);
    }

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix(" " + suffix);
}

void Knob::paint(juce::Graphics& g)
{
    caption.draw(g, Colours::mute);
}

void Knob::resized()
{
    const int height = juce::jmin(getHeight(), captionHeight);
    caption.layOut(label,
                   juce::Rectangle<int>(0, getHeight() - height, getWidth(), height).toFloat(),
                   juce::Justification::centred, 11.5f);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, getWidth(), valueBoxHeight);
    slider.setBounds(0, 0, getWidth(), getHeight() - juce::jmin(getHeight(), captionHeight + 1));
}

} // namespace qmui
