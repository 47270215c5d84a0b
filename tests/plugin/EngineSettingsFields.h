#pragma once

#include "EngineSettings.h"

#include <string>
#include <type_traits>
#include <vector>

namespace skyfold::test
{

// Every field of the engine's settings record, by name, written out independently of the
// processor's own table. A parameter's engine field carries the parameter's id as its name.
struct EngineField
{
    const char* name;
    double (*read)(const skyfold::dsp::EngineSettings&);
};

template <auto member> double readField(const skyfold::dsp::EngineSettings& settings)
{
    const auto value = settings.*member;
    if constexpr (std::is_enum_v<decltype(value)>)
        return static_cast<double>(static_cast<std::underlying_type_t<decltype(value)>>(value));
    else
        return static_cast<double>(value);
}

using S = skyfold::dsp::EngineSettings;
inline const EngineField engineFields[] = {
    {"centerMode", readField<&S::centerMode>},
    {"dropVox", readField<&S::dropVox>},
    {"directWidth", readField<&S::directWidth>},
    {"onPhase", readField<&S::onPhase>},
    {"offPhase", readField<&S::offPhase>},
    {"heightRear", readField<&S::heightRear>},
    {"heightHighCut", readField<&S::heightHighCut>},
    {"rearHighCut", readField<&S::rearHighCut>},
    {"separation", readField<&S::separation>},
    {"transientSens", readField<&S::transientSens>},
    {"decorrelation", readField<&S::decorrelation>},
    {"microPunch", readField<&S::microPunch>},
    {"hfCoherent", readField<&S::hfCoherent>},
    {"hfCut", readField<&S::hfCut>},
    {"binauralComp", readField<&S::binauralComp>},
    {"ambienceLevel", readField<&S::ambienceLevel>},
    {"surroundLevel", readField<&S::surroundLevel>},
    {"rearLevel", readField<&S::rearLevel>},
    {"lfeMode", readField<&S::lfeMode>},
    {"lfeLpf", readField<&S::lfeLpf>},
    {"lfeSlope", readField<&S::lfeSlope>},
    {"lfeGain", readField<&S::lfeGain>},
    {"lfePhase", readField<&S::lfePhase>},
    {"verticalLfeExclude", readField<&S::verticalLfeExclude>},
    {"downmixIncludeLfe", readField<&S::downmixIncludeLfe>},
    {"stemMode", readField<&S::stemMode>},
    {"excludeDirect", readField<&S::excludeDirect>},
    {"excludeAmbience", readField<&S::excludeAmbience>},
    {"excludeLfe", readField<&S::excludeLfe>},
    {"auxDirectTrim", readField<&S::auxDirectTrim>},
    {"auxAmbienceTrim", readField<&S::auxAmbienceTrim>},
    {"auxLfeTrim", readField<&S::auxLfeTrim>},
    {"directBusActive", readField<&S::directBusActive>},
    {"ambienceBusActive", readField<&S::ambienceBusActive>},
    {"lfeBusActive", readField<&S::lfeBusActive>},
    {"compatibility", readField<&S::compatibility>},
    {"monitor", readField<&S::monitor>},
    {"phaseLock", readField<&S::phaseLock>},
    {"decoPrecision", readField<&S::decoPrecision>},
    {"midProtect", readField<&S::midProtect>},
    {"lowAnchor", readField<&S::lowAnchor>},
    {"anchorTrim", readField<&S::anchorTrim>},
    {"anchorTarget", readField<&S::anchorTarget>},
    {"anchorMono", readField<&S::anchorMono>},
    {"anchorLfe", readField<&S::anchorLfe>},
    {"anchorStem", readField<&S::anchorStem>},
    {"binauralGuard", readField<&S::binauralGuard>},
    {"outputGain", readField<&S::outputGain>},
    {"kill", readField<&S::kill>},
};

// The names of the fields whose values differ between two records.
inline std::vector<std::string> differingFields(const skyfold::dsp::EngineSettings& a,
                                                const skyfold::dsp::EngineSettings& b)
{
    std::vector<std::string> names;
    for (const auto& field : engineFields)
        if (field.read(a) != field.read(b))
            names.emplace_back(field.name);
    return names;
}

} // namespace skyfold::test
