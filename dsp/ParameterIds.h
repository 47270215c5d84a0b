#pragma once

#include <iterator>

namespace skyfold::dsp
{
// Every parameter id, named once. Hosts, saved states and the A/B slots know the parameters by
// these texts, so none may ever change; code names a parameter by its constant, which the
// compiler checks, never by a text of its own.
namespace pid
{
inline constexpr char preset[] = "preset";
inline constexpr char monitor[] = "monitor";
inline constexpr char bypass[] = "bypass";
inline constexpr char kill[] = "kill";
inline constexpr char outputGain[] = "outputGain";
inline constexpr char centerMode[] = "centerMode";
inline constexpr char dropVox[] = "dropVox";
inline constexpr char compatibility[] = "compatibility";
inline constexpr char directWidth[] = "directWidth";
inline constexpr char onPhase[] = "onPhase";
inline constexpr char offPhase[] = "offPhase";
inline constexpr char heightRear[] = "heightRear";
inline constexpr char rearHighCut[] = "rearHighCut";
inline constexpr char heightHighCut[] = "heightHighCut";
inline constexpr char rearLevel[] = "rearLevel";
inline constexpr char surroundLevel[] = "surroundLevel";
inline constexpr char ambienceLevel[] = "ambienceLevel";
inline constexpr char separation[] = "separation";
inline constexpr char transientSens[] = "transientSens";
inline constexpr char decorrelation[] = "decorrelation";
inline constexpr char microPunch[] = "microPunch";
inline constexpr char hfCoherent[] = "hfCoherent";
inline constexpr char hfCut[] = "hfCut";
inline constexpr char binauralComp[] = "binauralComp";
inline constexpr char lfeMode[] = "lfeMode";
inline constexpr char lfeLpf[] = "lfeLpf";
inline constexpr char lfeSlope[] = "lfeSlope";
inline constexpr char lfeGain[] = "lfeGain";
inline constexpr char lfePhase[] = "lfePhase";
inline constexpr char verticalLfeExclude[] = "verticalLfeExclude";
inline constexpr char downmixIncludeLfe[] = "downmixIncludeLfe";
inline constexpr char stemMode[] = "stemMode";
inline constexpr char excludeDirect[] = "excludeDirect";
inline constexpr char excludeAmbience[] = "excludeAmbience";
inline constexpr char excludeLfe[] = "excludeLfe";
inline constexpr char auxDirectTrim[] = "auxDirectTrim";
inline constexpr char auxAmbienceTrim[] = "auxAmbienceTrim";
inline constexpr char auxLfeTrim[] = "auxLfeTrim";
inline constexpr char phaseLock[] = "phaseLock";
inline constexpr char midProtect[] = "midProtect";
inline constexpr char lowAnchor[] = "lowAnchor";
inline constexpr char anchorTrim[] = "anchorTrim";
inline constexpr char anchorTarget[] = "anchorTarget";
inline constexpr char anchorMono[] = "anchorMono";
inline constexpr char anchorLfe[] = "anchorLfe";
inline constexpr char anchorStem[] = "anchorStem";
inline constexpr char decoPrecision[] = "decoPrecision";
inline constexpr char binauralGuard[] = "binauralGuard";
} // namespace pid

// The ids in the parameters' binding order: hosts index the parameters by it, and the saved
// state and the slots list them in it.
inline constexpr const char* parameterIds[] = {
    pid::preset,
    pid::monitor,
    pid::bypass,
    pid::kill,
    pid::outputGain,
    pid::centerMode,
    pid::dropVox,
    pid::compatibility,
    pid::directWidth,
    pid::onPhase,
    pid::offPhase,
    pid::heightRear,
    pid::rearHighCut,
    pid::heightHighCut,
    pid::rearLevel,
    pid::surroundLevel,
    pid::ambienceLevel,
    pid::separation,
    pid::transientSens,
    pid::decorrelation,
    pid::microPunch,
    pid::hfCoherent,
    pid::hfCut,
    pid::binauralComp,
    pid::lfeMode,
    pid::lfeLpf,
    pid::lfeSlope,
    pid::lfeGain,
    pid::lfePhase,
    pid::verticalLfeExclude,
    pid::downmixIncludeLfe,
    pid::stemMode,
    pid::excludeDirect,
    pid::excludeAmbience,
    pid::excludeLfe,
    pid::auxDirectTrim,
    pid::auxAmbienceTrim,
    pid::auxLfeTrim,
    pid::phaseLock,
    pid::midProtect,
    pid::lowAnchor,
    pid::anchorTrim,
    pid::anchorTarget,
    pid::anchorMono,
    pid::anchorLfe,
    pid::anchorStem,
    pid::decoPrecision,
    pid::binauralGuard,
};

inline constexpr int numParameters = static_cast<int>(std::size(parameterIds));

} // namespace skyfold::dsp
