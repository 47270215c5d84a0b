#pragma once

#include "MessagePump.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Synthetic mouse events delivered straight to a component, as the framework would deliver them.
namespace uitest
{
inline juce::MouseEvent mouseAt(juce::Component& target, juce::Point<float> position,
                                juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, now, downPosition, now, clicks, false);
}

// A press and release at the component's centre.
inline void click(juce::Component& target, juce::ModifierKeys mods = {})
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto down = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    target.mouseDown(mouseAt(target, centre, down, centre));
    target.mouseUp(mouseAt(target, centre, mods, centre));
}

// Counts the change gestures and value changes one parameter reports.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter(juce::AudioProcessorParameter& p) : parameter(p)
    {
        parameter.addListener(this);
    }
    ~GestureCounter() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { ++values; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0;
};

inline float plainValue(skyfold::plugin::QuillmoorSkyfoldProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue(id)->load();
}
} // namespace uitest
