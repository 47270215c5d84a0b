#include "ChoiceSegment.h"

#include "GuideText.h"

#include <cmath>

namespace skyfold::ui
{

bool FocusGate::accept(bool focused, double nowMs)
{
    if (!focusKnown)
    {
        // The first press counts the focus as long settled.
        focusKnown = true;
        lastFocused = focused;
        focusChangedAt = nowMs - 10000.0;
    }
    else if (focused != lastFocused)
    {
        lastFocused = focused;
        focusChangedAt = nowMs;
    }
    return focused && nowMs - focusChangedAt > settleMs;
}

void ChoiceSegment::SegmentButton::mouseDown(const juce::MouseEvent& e)
{
    swallowing = acceptMouseDown && !acceptMouseDown();
    if (!swallowing)
        juce::TextButton::mouseDown(e);
}

void ChoiceSegment::SegmentButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!swallowing)
        juce::TextButton::mouseDrag(e);
}

void ChoiceSegment::SegmentButton::mouseUp(const juce::MouseEvent& e)
{
    if (swallowing)
        swallowing = false;
    else
        juce::TextButton::mouseUp(e);
}

ChoiceSegment::ChoiceSegment(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
                             juce::StringArray labels)
    : parameter(tree.getParameter(paramId))
{
    // Without its parameter the row has nothing to show or drive.
    if (parameter == nullptr)
        return;

    // A screen reader names the row by its parameter and each segment by its text.
    setTitle(parameter->getName(80));
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter);
        choice != nullptr && labels.isEmpty())
        labels = choice->choices;

    for (int i = 0; i < labels.size(); ++i)
    {
        auto* button = buttons.add(std::make_unique<SegmentButton>());
        button->setButtonText(labels[i].toUpperCase());
        button->getProperties().set("qmRole", "accent");
        button->setClickingTogglesState(false);
        button->setTooltip(parameter->getName(80) + kTooltipSeparator + labels[i]);
        button->acceptMouseDown = [this] { return windowAcceptsPress(); };
        // Sent even when this choice is already current: a click is always one whole gesture.
        button->onClick = [this, i]
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(i)));
            parameter->endChangeGesture();
        };
        addAndMakeVisible(button);
    }

    attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter,
        [this](float value)
        {
            const auto current = static_cast<int>(std::lround(value));
            for (int i = 0; i < buttons.size(); ++i)
                buttons[i]->setToggleState(i == current, juce::dontSendNotification);
        },
        nullptr);
    attachment->sendInitialUpdate();
}

bool ChoiceSegment::windowAcceptsPress()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || !top->isOnDesktop())
        return true;
    auto* peer = top->getPeer();
    if (peer == nullptr)
        return true;
    const bool focused = peer->isFocused() && juce::Process::isForegroundProcess();
    return focusGate.accept(focused, juce::Time::getMillisecondCounterHiRes());
}

void ChoiceSegment::resized()
{
    // Widths follow the text lengths, scaled so the row spans the whole control; neighbours
    // overlap by one pixel to share their border.
    std::vector<float> preferred;
    float total = 0.0f;
    for (auto* button : buttons)
    {
        preferred.push_back(8.2f * static_cast<float>(button->getButtonText().length()) + 22.0f);
        total += preferred.back();
    }
    const float scale = total > 0.0f ? static_cast<float>(getWidth()) / total : 1.0f;

    float x = 0.0f;
    for (int i = 0; i < buttons.size(); ++i)
    {
        const float next = x + preferred[static_cast<size_t>(i)] * scale;
        const int left = static_cast<int>(std::nearbyint(x));
        const int right = static_cast<int>(std::nearbyint(next));
        const int overlap = i + 1 < buttons.size() ? 1 : 0;
        buttons[i]->setBounds(left, 0, right - left + overlap, getHeight());
        x = next;
    }
}

} // namespace skyfold::ui
