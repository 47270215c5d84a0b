#pragma once

#include "BedLayouts.h"

#include <cstdint>

namespace qmsk
{

// Per-block snapshot of every parameter that shapes the sound, in the parameters' own units.
// The defaults only apply when no parameter tree is present.
struct EngineSettings
{
    std::int32_t centerMode = 0; // 0 Music, 1 Discrete, 2 Composite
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
    std::int32_t lfeMode = 0; // 0 Off, 1 Parallel Send, 2 Bass Split
    float lfeLpf = 80.0f;
    std::int32_t lfeSlope = 24; // dB per octave: 12 or 24
    float lfeGain = -10.0f;     // dB
    float lfePhase = 0.0f;      // degrees
    bool verticalLfeExclude = true;
    bool downmixIncludeLfe = false;
    std::int32_t stemMode = 0; // 0 Full 7.1.4 Bed, 1 Complementary Object
    bool excludeDirect = true;
    bool excludeAmbience = true;
    bool excludeLfe = true;
    float auxDirectTrim = 0.0f; // dB
    float auxAmbienceTrim = 0.0f;
    float auxLfeTrim = 0.0f;
    bool directBusActive = false;
    bool ambienceBusActive = false;
    bool lfeBusActive = false;
    std::int32_t compatibility = 0; // 0 Broad, 1 Exact
    std::int32_t monitor = 0;       // 0 7.1.4 Bed, 1 ITU Downmix, 2 Exact Source, 3 Binaural
    bool phaseLock = false;
    float decoPrecision = 0.0f;
    float midProtect = 0.0f;
    float lowAnchor = 0.0f; // Hz; 0.5 or less means off
    float anchorTrim = 0.0f;
    std::int32_t anchorTarget = 0; // 0 L / R, 1 L / C / R
    bool anchorMono = false;
    bool anchorLfe = false;
    std::int32_t anchorStem = 0; // 0 Direct, 1 Bed
    float binauralGuard = 0.0f;
    float outputGain = 0.0f; // dB
    bool kill = false;
    // The speakers of the host's bed; none given, the bed is taken by its width.
    BedSpeakers bed;
};

} // namespace qmsk
