#include "SettingsSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{

using qmsk::EngineSettings;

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
    intField<&EngineSettings::centerMode>("centerMode", Conversion::choice, 2),
    flagField("dropVox", &EngineSettings::dropVox),
    plainField("directWidth", &EngineSettings::directWidth),
    plainField("onPhase", &EngineSettings::onPhase),
    plainField("offPhase", &EngineSettings::offPhase),
    plainField("heightRear", &EngineSettings::heightRear),
    plainField("heightHighCut", &EngineSettings::heightHighCut),
    plainField("rearHighCut", &EngineSettings::rearHighCut),
    plainField("separation", &EngineSettings::separation),
    plainField("transientSens", &EngineSettings::transientSens),
    plainField("decorrelation", &EngineSettings::decorrelation),
    plainField("microPunch", &EngineSettings::microPunch),
    flagField("hfCoherent", &EngineSettings::hfCoherent),
    plainField("hfCut", &EngineSettings::hfCut),
    plainField("binauralComp", &EngineSettings::binauralComp),
    plainField("ambienceLevel", &EngineSettings::ambienceLevel),
    plainField("surroundLevel", &EngineSettings::surroundLevel),
    plainField("rearLevel", &EngineSettings::rearLevel),
    intField<&EngineSettings::lfeMode>("lfeMode", Conversion::choice, 2),
    plainField("lfeLpf", &EngineSettings::lfeLpf),
    intField<&EngineSettings::lfeSlope>("lfeSlope", Conversion::slope),
    plainField("lfeGain", &EngineSettings::lfeGain),
    plainField("lfePhase", &EngineSettings::lfePhase),
    flagField("verticalLfeExclude", &EngineSettings::verticalLfeExclude),
    flagField("downmixIncludeLfe", &EngineSettings::downmixIncludeLfe),
    intField<&EngineSettings::stemMode>("stemMode", Conversion::twoState),
    flagField("excludeDirect", &EngineSettings::excludeDirect),
    flagField("excludeAmbience", &EngineSettings::excludeAmbience),
    flagField("excludeLfe", &EngineSettings::excludeLfe),
    plainField("auxDirectTrim", &EngineSettings::auxDirectTrim),
    plainField("auxAmbienceTrim", &EngineSettings::auxAmbienceTrim),
    plainField("auxLfeTrim", &EngineSettings::auxLfeTrim),
    intField<&EngineSettings::compatibility>("compatibility", Conversion::twoState),
    intField<&EngineSettings::monitor>("monitor", Conversion::choice, 3),
    flagField("phaseLock", &EngineSettings::phaseLock),
    plainField("decoPrecision", &EngineSettings::decoPrecision),
    plainField("midProtect", &EngineSettings::midProtect),
    plainField("lowAnchor", &EngineSettings::lowAnchor),
    plainField("anchorTrim", &EngineSettings::anchorTrim),
    intField<&EngineSettings::anchorTarget>("anchorTarget", Conversion::twoState),
    flagField("anchorMono", &EngineSettings::anchorMono),
    flagField("anchorLfe", &EngineSettings::anchorLfe),
    intField<&EngineSettings::anchorStem>("anchorStem", Conversion::twoState),
    plainField("binauralGuard", &EngineSettings::binauralGuard),
    plainField("outputGain", &EngineSettings::outputGain),
    flagField("kill", &EngineSettings::kill),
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

qmsk::EngineSettings SettingsSnapshot::read() const noexcept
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
