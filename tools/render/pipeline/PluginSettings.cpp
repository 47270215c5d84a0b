#include "pipeline/PluginSettings.h"

#include "system/Failure.h"
#include "system/QuotedField.h"
#include "system/RegularFile.h"

#include "ParameterIds.h"
#include "Parameters.h"
#include "StateBlob.h"
#include "TypedValue.h"

#include <cmath>

namespace skyfold::render
{
namespace
{

// Longer than every value a parameter names, with room for one typed in full.
constexpr size_t maxValueBytes = 256;

juce::RangedAudioParameter* findParameter(juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// A host's message thread would write a newly chosen factory preset soon after "preset"
// changes; this tool runs no message loop, so it takes that step at once, before rendering, and
// the settings after it land on top of the preset.
void setNormalised(skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                   juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost(value);
    if (parameter.getParameterID() == skyfold::dsp::pid::preset)
        processor.applyRequestedPreset();
}

juce::String describeRange(const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        return choice->choices.joinIntoString(" | ");
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
        return "off | on";
    const auto& range = parameter.getNormalisableRange();
    return juce::String(range.start) + " .. " + juce::String(range.end) +
           (parameter.getLabel().isEmpty() ? "" : " " + parameter.getLabel());
}

// The leading number of a text (sign, digits, one decimal point or comma) as [start, end).
juce::Range<int> leadingNumber(const juce::String& text)
{
    int i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    const int digitsFrom = i;
    bool point = false;
    for (; i < text.length(); ++i)
    {
        const auto c = text[i];
        if ((c == '.' || c == ',') && !point)
            point = true;
        else if (!juce::CharacterFunctions::isDigit(c))
            break;
    }
    const bool hasDigit = text.substring(digitsFrom, i).containsAnyOf("0123456789");
    return hasDigit ? juce::Range<int>(0, i) : juce::Range<int>();
}

// A typed number the parameter had to clamp lay outside its range: the result sits on an end of
// the range that the number itself (read as kHz when the text says so) does not name.
bool clampedByParameter(const juce::RangedAudioParameter& parameter, const juce::String& text,
                        juce::Range<int> number, float normalised)
{
    if (normalised > 0.0f && normalised < 1.0f)
        return false;
    const auto& range = parameter.getNormalisableRange();
    const double end = normalised >= 1.0f ? range.end : range.start;
    const auto unit = text.substring(number.getEnd()).trim().toLowerCase();
    const double scale = unit.startsWith("k") ? 1000.0 : 1.0;
    const double typed = scale * text.substring(number.getStart(), number.getEnd())
                                     .replaceCharacter(',', '.')
                                     .getDoubleValue();
    const double tolerance = std::max(0.5 * range.interval, 1.0e-6 * std::abs(end));
    return std::abs(typed - end) > tolerance;
}

float normalisedFromText(const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto id = parameter.getParameterID();
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
    {
        for (const auto& item : choice->choices)
            if (item.equalsIgnoreCase(text))
                return parameter.getValueForText(item);
        failUsage(id + " takes one of: " + choice->choices.joinIntoString(", ") + "; not " +
                  quoteField(text));
    }
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
    {
        const juce::StringArray words{"on", "off", "yes", "no", "true", "false", "1", "0"};
        if (!words.contains(text, true))
            failUsage(id + " takes on or off, not " + quoteField(text));
        return parameter.getValueForText(text.toLowerCase());
    }

    const auto parsed = skyfold::ui::normalisedForText(parameter, text);
    if (!parsed)
        failUsage(id + ": " + quoteField(text) + " is not a finite number (" +
                  describeRange(parameter) + ")");
    const float value = *parsed;
    const auto number = leadingNumber(text);
    if (number.isEmpty())
    {
        // A word means something to the parameter when it reads differently from nonsense
        // ("on" and "off" for the low anchor).
        if (value == parameter.getValueForText("?"))
            failUsage(id + ": " + quoteField(text) + " is not a value (" +
                      describeRange(parameter) + ")");
        return value;
    }
    if (clampedByParameter(parameter, text, number, value))
        failUsage(id + ": " + quoteField(text) + " is out of range (" + describeRange(parameter) +
                  ")");
    return value;
}

} // namespace

void restoreState(juce::AudioProcessor& processor, const juce::File& file)
{
    // The plug-in quietly ignores a blob it cannot use; the tool says so instead. The bounds
    // come first: nothing parses a blob that breaks them, nor loads one far too large.
    const auto blob =
        readSmallFile(file, static_cast<size_t>(skyfold::plugin::maxStateBytes), "saved state");
    const auto notAState =
        file.getFullPathName() + " is not a saved " + processor.getName() + " state";
    const auto tooLarge =
        notAState + ": larger than " + juce::String(skyfold::plugin::maxStateBytes / 1024) + " KiB";

    switch (skyfold::plugin::checkStateBlob(blob.getData(), (int)blob.getSize()))
    {
        case skyfold::plugin::StateBlobFault::none:
            break;
        case skyfold::plugin::StateBlobFault::tooLarge:
            failFile(tooLarge);
        case skyfold::plugin::StateBlobFault::nestedTooDeep:
            failFile(notAState + ": nested deeper than " +
                     juce::String(skyfold::plugin::maxStateNesting) + " levels");
        case skyfold::plugin::StateBlobFault::notXml:
            failFile(notAState);
    }
    juce::MemoryBlock current;
    processor.getStateInformation(current);
    const auto expected =
        juce::AudioProcessor::getXmlFromBinary(current.getData(), (int)current.getSize());
    const auto given = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    if (given == nullptr || expected == nullptr || given->getTagName() != expected->getTagName())
        failFile(notAState);

    processor.setStateInformation(blob.getData(), (int)blob.getSize());
}

void applyPreset(skyfold::plugin::QuillmoorSkyfoldProcessor& processor, const juce::String& name)
{
    auto* preset = dynamic_cast<juce::AudioParameterChoice*>(
        findParameter(processor, skyfold::dsp::pid::preset));
    if (preset == nullptr)
        failUsage("this build has no factory presets");
    // Item 0 is "Custom", which is no preset.
    for (int i = 1; i < preset->choices.size(); ++i)
        if (preset->choices[i].equalsIgnoreCase(name))
            return setNormalised(processor, *preset, preset->convertTo0to1((float)i));
    failUsage("unknown preset " + quoteField(name) + " (see --list-presets)");
}

void setParameterFromText(skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                          const juce::String& id, const juce::String& text)
{
    auto* parameter = findParameter(processor, id);
    if (parameter == nullptr)
        failUsage("unknown parameter " + quoteField(id) + " (see --list-parameters)");
    // Read before anything parses it: the parameters' parsers take time beyond proportion to
    // a text far longer than any value.
    if (const auto bytes = text.getNumBytesAsUTF8(); bytes > maxValueBytes)
        failUsage(id + ": a value of " + juce::String(bytes) +
                  " bytes is longer than any it takes: " + quoteField(text));
    setNormalised(processor, *parameter, normalisedFromText(*parameter, text.trim()));
}

float plainParameterValue(juce::AudioProcessor& processor, const juce::String& id, float fallback)
{
    const auto* parameter = findParameter(processor, id);
    return parameter == nullptr ? fallback : parameter->convertFrom0to1(parameter->getValue());
}

std::vector<std::pair<juce::String, juce::String>>
changedParameters(juce::AudioProcessor& processor)
{
    std::vector<std::pair<juce::String, juce::String>> changed;
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (ranged->getValue() != ranged->getDefaultValue())
                changed.emplace_back(ranged->getParameterID(), ranged->getCurrentValueAsText());
    return changed;
}

juce::String parameterListing(juce::AudioProcessor& processor)
{
    juce::String text;
    text << "index  id                   name                           default        range\n";
    int index = 1;
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            continue;
        text << juce::String(index++).paddedLeft(' ', 5) << "  "
             << ranged->getParameterID().paddedRight(' ', 20) << " "
             << ranged->getName(64).paddedRight(' ', 30) << " "
             << ranged->getText(ranged->getDefaultValue(), 64).paddedRight(' ', 14) << " "
             << describeRange(*ranged) << "\n";
    }
    return text;
}

juce::String presetListing(juce::AudioProcessor& processor)
{
    juce::String text;
    if (auto* preset = dynamic_cast<juce::AudioParameterChoice*>(
            findParameter(processor, skyfold::dsp::pid::preset)))
        for (int i = 1; i < preset->choices.size(); ++i)
            text << juce::String(i).paddedLeft(' ', 2) << "  " << preset->choices[i] << "\n";
    return text;
}

void applySettings(skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                   const RenderSettings& settings)
{
    if (settings.state != juce::File())
        restoreState(processor, settings.state);
    if (settings.preset.isNotEmpty())
        applyPreset(processor, settings.preset);
    for (const auto& [id, text] : settings.parameters)
        setParameterFromText(processor, id, text);
}

} // namespace skyfold::render
