#pragma once

#include "BedLayouts.h"

#include <cstdint>

namespace skyfold::dsp
{

// The choices among the settings, each in the order of its parameter's items.
enum class CenterMode : std::int32_t
{
    music,
    discrete,
    composite
};

enum class LfeMode : std::int32_t
{
    off,
    parallelSend,
    bassSplit
};

// dB per octave.
enum class LfeSlope : std::int32_t
{
    db12 = 12,
    db24 = 24
};

enum class StemMode : std::int32_t
{
    fullBed,
    complementaryObject
};

enum class Compatibility : std::int32_t
{
    broad,
    exact
};

// What the main output carries.
enum class Monitor : std::int32_t
{
    bed,
    ituDownmix,
    exactSource,
    binaural
};

enum class AnchorTarget : std::int32_t
{
    leftRight,
    leftCentreRight
};

enum class AnchorStem : std::int32_t
{
    direct,
    bed
};

// Per-block snapshot of every parameter that shapes the sound, in the parameters' own units.
// The defaults only apply when no parameter tree is present.
struct EngineSettings
{
    CenterMode centerMode = CenterMode::music;
    bool dropVox = false;
    float directWidth = 25.0f;
    float onPhase = 0.0f;
    float offPhase = 35.0f;
    float heightRear = 70.0f;
    float heightHighCut = 16000.0f; // Hz; 19999 or more means no cut
    float rearHighCut = 16000.0f;   // Hz; 19999 or more means no cut
    float separation = 40.0f;
    float transientSens = 60.0f;
    float decorrelation = 65.0f;
    float microPunch = 0.0f;
    bool hfCoherent = true;
    float hfCut = 5000.0f;
    float binauralComp = 2.0f; // dB
    float ambienceLevel = 100.0f;
    float surroundLevel = 75.0f;
    float rearLevel = 70.0f;
    LfeMode lfeMode = LfeMode::off;
    float lfeLpf = 80.0f;
    LfeSlope lfeSlope = LfeSlope::db24;
    float lfeGain = -10.0f; // dB
    float lfePhase = 0.0f;  // degrees
    bool verticalLfeExclude = true;
    bool downmixIncludeLfe = false;
    StemMode stemMode = StemMode::fullBed;
    bool excludeDirect = true;
    bool excludeAmbience = true;
    bool excludeLfe = true;
    float auxDirectTrim = 0.0f; // dB
    float auxAmbienceTrim = 0.0f;
    float auxLfeTrim = 0.0f;
    bool directBusActive = false;
    bool ambienceBusActive = false;
    bool lfeBusActive = false;
    Compatibility compatibility = Compatibility::broad;
    Monitor monitor = Monitor::bed;
    bool phaseLock = false;
    float decoPrecision = 0.0f;
    float midProtect = 0.0f;
    float lowAnchor = 0.0f; // Hz; 0.5 or less means off
    float anchorTrim = 0.0f;
    AnchorTarget anchorTarget = AnchorTarget::leftRight;
    bool anchorMono = false;
    bool anchorLfe = false;
    AnchorStem anchorStem = AnchorStem::direct;
    float binauralGuard = 0.0f;
    float outputGain = 0.0f; // dB
    bool kill = false;
    // The speakers of the host's bed; none given, the bed is taken by its width.
    BedSpeakers bed;
};

} // namespace skyfold::dsp
