#include "Knob.h"

#include "Caption.h"
#include "Colours.h"
#include "GuideText.h"
#include "TypedValue.h"

namespace skyfold::ui
{
namespace
{
constexpr int valueBoxHeight = 21;
constexpr int captionHeight = 18;
} // namespace

Slider::Slider()
{
    setWantsKeyboardFocus(true);
}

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

void Slider::setKeyboardParameter(juce::RangedAudioParameter& parameter)
{
    keyboardParameter = &parameter;
}

double Slider::valueSteppedBy(double step) const
{
    const auto& range = keyboardParameter->getNormalisableRange();
    const auto current = static_cast<float>(getValue());
    const double start = range.convertTo0to1(current);
    for (int i = 1;; ++i)
    {
        const double proportion = juce::jlimit(0.0, 1.0, start + step * i);
        const float value =
            range.snapToLegalValue(range.convertFrom0to1(static_cast<float>(proportion)));
        if (value != current || proportion <= 0.0 || proportion >= 1.0)
            return value;
    }
}

bool Slider::keyPressed(const juce::KeyPress& key)
{
    // Command and Alt combinations belong to the editor (the zoom keys) and the host.
    const auto mods = key.getModifiers();
    if (!isEnabled() || keyboardParameter == nullptr || mods.isCommandDown() || mods.isCtrlDown() ||
        mods.isAltDown())
        return false;

    const double arrow = mods.isShiftDown() ? fineArrowStep : arrowStep;
    const std::pair<int, double> steps[] = {
        {juce::KeyPress::upKey, arrow},        {juce::KeyPress::rightKey, arrow},
        {juce::KeyPress::downKey, -arrow},     {juce::KeyPress::leftKey, -arrow},
        {juce::KeyPress::pageUpKey, pageStep}, {juce::KeyPress::pageDownKey, -pageStep},
        {juce::KeyPress::homeKey, -1.0},       {juce::KeyPress::endKey, 1.0},
    };
    for (const auto& [code, step] : steps)
        if (key.getKeyCode() == code)
        {
            // The attachment wraps only drags in a gesture; a press is one of its own.
            const double value = valueSteppedBy(step);
            if (value != getValue())
            {
                keyboardParameter->beginChangeGesture();
                setValue(value, juce::sendNotificationSync);
                keyboardParameter->endChangeGesture();
            }
            return true;
        }
    return false;
}

juce::Label* Slider::valueBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

void Slider::childrenChanged()
{
    // The framework builds a new box whenever the look or the box's style changes.
    auto* box = valueBox();
    if (box == nullptr)
        return;
    // Return and Escape close the box without a place for the focus to go: it stays on the
    // knob, so the next Tab carries on from here. Tab and clicks have put it elsewhere already.
    box->onEditorHide = [this, box]
    {
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || box->isParentOf(focused) || focused == box)
            grabKeyboardFocus();
    };
}

void Slider::focusGained(FocusChangeType)
{
    repaint();
}

void Slider::focusLost(FocusChangeType)
{
    repaint();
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
        // A refused text ("nan", "abc", an empty box) leaves the value as it was; the box then
        // shows it again.
        slider.valueFromTextFunction = [parameter, this](const juce::String& text)
        {
            const auto normalised = skyfold::ui::normalisedForTypedText(*parameter, text);
            return normalised ? static_cast<double>(parameter->convertFrom0to1(*normalised))
                              : slider.getValue();
        };
        slider.setKeyboardParameter(*parameter);
        slider.setDoubleClickReturnValue(true,
                                         parameter->convertFrom0to1(parameter->getDefaultValue()),
                                         juce::ModifierKeys::altModifier);
        slider.setTooltip(parameter->getName(64) + kTooltipSeparator +
                          guidePhrases(false).mouseHelp);
    }

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix(" " + suffix);

    slider.setTitle(labelText);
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

} // namespace skyfold::ui
