#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace skyfold::ui
{
// The normalised value a typed text gives `parameter`, or nothing for a text it refuses: a
// number that is not finite ("nan", "inf", "-Infinity" in any case). The value box and the
// renderer's --set both read typed values through this.
std::optional<float> normalisedForText(const juce::RangedAudioParameter& parameter,
                                       const juce::String& text);

// What a value box makes of its text: the value of a word the parameter itself shows ("-inf",
// "OFF", a choice's name), else the number the text starts with, read as above. An empty text,
// or one that starts with anything but a number, gives nothing, so the old value stays.
std::optional<float> normalisedForTypedText(const juce::RangedAudioParameter& parameter,
                                            const juce::String& text);
} // namespace skyfold::ui
