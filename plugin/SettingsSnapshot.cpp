#include "SettingsSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace skyfold::plugin
{

namespace
{

namespace pid = dsp::pid;
using dsp::EngineSettings;

enum class Conversion
{
    plain,    // float copied unchanged
    flag,     // bool: value > 0.5
    choice,   // item index: truncated toward zero, clamped to 0 … maxItem
    twoState, // int: value > 0.5 gives 1, else 0
    slope     // "lfeSlope": item index > 0 gives 24 dB/oct, else 12
};

struct Field
{
    const char* id;
    Conversion conversion;
    float EngineSettings::*plain = nullptr;
    bool EngineSettings::*flag = nullptr;
    void (*storeInteger)(EngineSettings&, std::int32_t) = nullptr;
    int maxItem = 0;
};

constexpr Field plainField(const char* id, float EngineSettings::*member)
{
    return {id, Conversion::plain, member, nullptr, nullptr, 0};
}
constexpr Field flagField(const char* id, bool EngineSettings::*member)
{
    return {id, Conversion::flag, nullptr, member, nullptr, 0};
}
// Stores an item index (dB per octave for the slope) in a choice of the record, whatever its
// enumeration.
template <auto member> void storeChoice(EngineSettings& settings, std::int32_t value)
{
    using Choice = std::remove_reference_t<decltype(settings.*member)>;
    settings.*member = static_cast<Choice>(value);
}
template <auto member>
constexpr Field intField(const char* id, Conversion conversion, int maxItem = 0)
{
    return {id, conversion, nullptr, nullptr, storeChoice<member>, maxItem};
}

// Record order; the bus flags are not parameters.
constexpr Field fields[] = {
    intField<&EngineSettings::centerMode>(pid::centerMode, Conversion::choice, 2),
    flagField(pid::dropVox, &EngineSettings::dropVox),
    plainField(pid::directWidth, &EngineSettings::directWidth),
    plainField(pid::onPhase, &EngineSettings::onPhase),
    plainField(pid::offPhase, &EngineSettings::offPhase),
    plainField(pid::heightRear, &EngineSettings::heightRear),
    plainField(pid::heightHighCut, &EngineSettings::heightHighCut),
    plainField(pid::rearHighCut, &EngineSettings::rearHighCut),
    plainField(pid::separation, &EngineSettings::separation),
    plainField(pid::transientSens, &EngineSettings::transientSens),
    plainField(pid::decorrelation, &EngineSettings::decorrelation),
    plainField(pid::microPunch, &EngineSettings::microPunch),
    flagField(pid::hfCoherent, &EngineSettings::hfCoherent),
    plainField(pid::hfCut, &EngineSettings::hfCut),
    plainField(pid::binauralComp, &EngineSettings::binauralComp),
    plainField(pid::ambienceLevel, &EngineSettings::ambienceLevel),
    plainField(pid::surroundLevel, &EngineSettings::surroundLevel),
    plainField(pid::rearLevel, &EngineSettings::rearLevel),
    intField<&EngineSettings::lfeMode>(pid::lfeMode, Conversion::choice, 2),
    plainField(pid::lfeLpf, &EngineSettings::lfeLpf),
    intField<&EngineSettings::lfeSlope>(pid::lfeSlope, Conversion::slope),
    plainField(pid::lfeGain, &EngineSettings::lfeGain),
    plainField(pid::lfePhase, &EngineSettings::lfePhase),
    flagField(pid::verticalLfeExclude, &EngineSettings::verticalLfeExclude),
    flagField(pid::downmixIncludeLfe, &EngineSettings::downmixIncludeLfe),
    intField<&EngineSettings::stemMode>(pid::stemMode, Conversion::twoState),
    flagField(pid::excludeDirect, &EngineSettings::excludeDirect),
    flagField(pid::excludeAmbience, &EngineSettings::excludeAmbience),
    flagField(pid::excludeLfe, &EngineSettings::excludeLfe),
    plainField(pid::auxDirectTrim, &EngineSettings::auxDirectTrim),
    plainField(pid::auxAmbienceTrim, &EngineSettings::auxAmbienceTrim),
    plainField(pid::auxLfeTrim, &EngineSettings::auxLfeTrim),
    intField<&EngineSettings::compatibility>(pid::compatibility, Conversion::twoState),
    intField<&EngineSettings::monitor>(pid::monitor, Conversion::choice, 3),
    flagField(pid::phaseLock, &EngineSettings::phaseLock),
    plainField(pid::decoPrecision, &EngineSettings::decoPrecision),
    plainField(pid::midProtect, &EngineSettings::midProtect),
    plainField(pid::lowAnchor, &EngineSettings::lowAnchor),
    plainField(pid::anchorTrim, &EngineSettings::anchorTrim),
    intField<&EngineSettings::anchorTarget>(pid::anchorTarget, Conversion::twoState),
    flagField(pid::anchorMono, &EngineSettings::anchorMono),
    flagField(pid::anchorLfe, &EngineSettings::anchorLfe),
    intField<&EngineSettings::anchorStem>(pid::anchorStem, Conversion::twoState),
    plainField(pid::binauralGuard, &EngineSettings::binauralGuard),
    plainField(pid::outputGain, &EngineSettings::outputGain),
    flagField(pid::kill, &EngineSettings::kill),
};

static_assert(std::size(fields) == SettingsSnapshot::numFields);

std::int32_t convertInteger(const Field& field, float value)
{
    if (field.conversion == Conversion::choice)
        return std::clamp(static_cast<std::int32_t>(value), 0, field.maxItem);
    if (field.conversion == Conversion::slope)
        return static_cast<std::int32_t>(value) > 0 ? 24 : 12;
    return value > 0.5f ? 1 : 0; // two-state choice
}

} // namespace

SettingsSnapshot::SettingsSnapshot(juce::AudioProcessorValueTreeState& tree)
{
    jassert(unresolvedIds(tree).isEmpty());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        values[i] = tree.getRawParameterValue(fields[i].id);
        if (const auto* parameter = tree.getParameter(fields[i].id))
        {
            const auto& range = parameter->getNormalisableRange();
            legal[i] = {range.start, range.end,
                        parameter->convertFrom0to1(parameter->getDefaultValue())};
        }
    }
}

juce::StringArray SettingsSnapshot::unresolvedIds(juce::AudioProcessorValueTreeState& tree)
{
    juce::StringArray missing;
    for (const auto& field : fields)
        if (tree.getParameter(field.id) == nullptr)
            missing.add(field.id);
    return missing;
}

dsp::EngineSettings SettingsSnapshot::read() const noexcept
{
    EngineSettings settings;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // A parameter the tree does not have reads as 0, not as the record default.
        const float raw = values[i] != nullptr ? values[i]->load(std::memory_order_relaxed) : 0.0f;
        const auto& bounds = legal[i];
        const float value =
            std::isfinite(raw) ? std::clamp(raw, bounds.low, bounds.high) : bounds.fallback;
        const auto& field = fields[i];
        if (field.conversion == Conversion::plain)
            settings.*field.plain = value;
        else if (field.conversion == Conversion::flag)
            settings.*field.flag = value > 0.5f;
        else
            field.storeInteger(settings, convertInteger(field, value));
    }
    return settings;
}

} // namespace skyfold::plugin
