#pragma once

#include <array>
#include <cstddef>

namespace skyfold::dsp
{

namespace detail
{
template <std::size_t N> constexpr std::array<float, N> filled(float value)
{
    std::array<float, N> values{};
    for (float& v : values)
        v = value;
    return values;
}
} // namespace detail

// Per-block analysis results of the engine, written on the audio thread only. Levels are dB;
// -200 marks a meter that has seen nothing since reset, -240 a measured digital zero.
struct FieldFrame
{
    std::array<float, 2> inputPeakDb = detail::filled<2>(-200.0f);
    std::array<float, 12> outputPeakDb = detail::filled<12>(-200.0f);
    std::array<float, 2> directAuxPeakDb = detail::filled<2>(-200.0f);
    float ambienceAuxPeakDb = -200.0f; // of the summed pair
    float lfeAuxPeakDb = -200.0f;
    float foldMatchPercent = 100.0f;
    float foldShapePercent = 100.0f;
    float unitySumErrorDb = -240.0f;
    bool inputClipped = false; // latched until reset
    bool outputClipped = false;
    float foldLevelDb = 0.0f;
    float foldCorrelation = 1.0f; // also the phase-lock estimate
    bool foldInRange = true;
    bool signalPresent = false;
    float mainOnlyFoldDb = 0.0f;
    float bassSumDb = 0.0f;
    bool phaseLockEngaged = false;
    float phaseLockReductionDb = 0.0f;
    bool guardPulling = false;
    float guardGain = 1.0f;
    float guardCorrelation = 1.0f;
    float guardCombDb = 0.0f;
};

} // namespace skyfold::dsp
