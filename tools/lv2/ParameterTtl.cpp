#include "ParameterTtl.h"

#include <cstdio>

namespace skyfold::lv2
{
namespace
{

// The parameters' labels and the units vocabulary's names for them.
struct Unit
{
    const char* label;
    const char* unit;
};
constexpr Unit unitTable[] = {
    {"dB", "units:db"},      {"Hz", "units:hz"}, {"%", "units:pc"},
    {"deg", "units:degree"}, {"ms", "units:ms"},
};

// A float literal, so a host reading the float range gets a float ("40.0", not "40").
juce::String decimal(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    juce::String result(text);
    if (!result.containsAnyOf(".e"))
        result << ".0";
    return result;
}

// The options of a choice or a toggle, in value order; empty for any other parameter.
juce::StringArray optionsOf(const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        return choice->choices;
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
        return {parameter.getText(0.0f, 100), parameter.getText(1.0f, 100)};
    return {};
}

} // namespace

juce::String unitFor(const juce::String& label)
{
    for (const auto& entry : unitTable)
        if (label == entry.label)
            return entry.unit;
    return {};
}

juce::String parameterStatement(const juce::RangedAudioParameter& parameter)
{
    const double defaultValue = parameter.convertFrom0to1(parameter.getDefaultValue());
    juce::String text;
    text << "plug:" << parameter.getParameterID() << "\n\ta lv2:Parameter ;\n\trdfs:label "
         << parameter.getName(100).quoted() << " ;\n";

    const auto options = optionsOf(parameter);
    if (!options.isEmpty())
    {
        text << "\trdfs:range atom:Int ;\n\tlv2:default " << juce::roundToInt(defaultValue)
             << " ;\n\tlv2:minimum 0 ;\n\tlv2:maximum " << options.size() - 1
             << " ;\n\tlv2:scalePoint ";
        for (int i = 0; i < options.size(); ++i)
            text << (i > 0 ? " , " : "") << "[\n\t\trdfs:label " << options[i].quoted()
                 << " ;\n\t\trdf:value " << i << " ;\n\t]";
        return text << " .\n";
    }

    const auto& range = parameter.getNormalisableRange();
    text << "\trdfs:range atom:Float ;\n\tlv2:default " << decimal(defaultValue)
         << " ;\n\tlv2:minimum " << decimal(range.start) << " ;\n\tlv2:maximum "
         << decimal(range.end);
    if (const auto unit = unitFor(parameter.getLabel()); unit.isNotEmpty())
        text << " ;\n\tunits:unit " << unit;
    return text << " .\n";
}

} // namespace skyfold::lv2
