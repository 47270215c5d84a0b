#include "Toggle.h"

#include "GuideText.h"

namespace skyfold::ui
{

Toggle::Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
               const juce::String& label, const juce::String& role)
    : juce::ToggleButton(label)
{
    getProperties().set("qmRole", role);

    auto* parameter = tree.getParameter(paramId);
    setTooltip(label + kTooltipSeparator + (parameter != nullptr ? parameter->getName(80) : ""));
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
            tree, paramId, *this);
}

} // namespace skyfold::ui
