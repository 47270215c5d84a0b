#include "BlockAnalysis.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

namespace
{
void smooth(float& value, double target, double coefficient)
{
    value = static_cast<float>(value + coefficient * (target - value));
}

// Energy ratio in dB, floored at -120 dB.
double ratioDb(double numerator, double denominator)
{
    return 10.0 * std::log10(std::max(numerator / denominator, 1e-12));
}

// 100 % when the residual energy is nothing next to the source's, 0 % when it matches it.
double matchPercent(double residual, double source)
{
    return std::clamp(100.0 * (1.0 - std::sqrt(residual / source)), 0.0, 100.0);
}

void analyseLevels(const BlockMeters& m, int numSamples, int bedWidth, double sampleRate,
                   AnalysisState& state, FieldFrame& frame)
{
    for (std::size_t side = 0; side < 2; ++side)
        frame.inputPeakDb[side] = levelDb(m.inputPeak[side]);
    const double sourcePeak = std::max(m.inputPeak[0], m.inputPeak[1]);
    if (sourcePeak > 1.0)
        frame.inputClipped = true;
    if (sourcePeak > 1e-12 && levelDb(sourcePeak) > -90.0f)
    {
        state.silenceSeconds = 0.0;
        state.hadSignal = true;
    }
    else
    {
        state.silenceSeconds += numSamples / sampleRate;
    }
    frame.signalPresent = state.hadSignal && state.silenceSeconds < 1.0;

    double outputPeak = 0.0;
    const auto width = static_cast<std::size_t>(std::max(bedWidth, 0));
    for (std::size_t c = 0; c < bed::kChannels; ++c)
    {
        frame.outputPeakDb[c] = c < width ? levelDb(m.outputPeak[c]) : -200.0f;
        if (c < width)
            outputPeak = std::max(outputPeak, double(m.outputPeak[c]));
    }
    for (std::size_t side = 0; side < 2; ++side)
        frame.directAuxPeakDb[side] = levelDb(m.directPeak[side]);
    frame.ambienceAuxPeakDb = levelDb(m.ambiencePeak);
    frame.lfeAuxPeakDb = levelDb(m.lfePeak);
    frame.unitySumErrorDb = levelDb(m.unitySumError);
    frame.outputClipped = outputPeak > 1.0;
}

void analyseFold(const BlockMeters& m, double a80, double a150, FieldFrame& frame)
{
    if (m.sourceEnergy > 1e-12)
    {
        smooth(frame.foldMatchPercent, matchPercent(m.foldErrorEnergy, m.sourceEnergy), a80);
        // How far the front pair is from the source once the best single gain on the fold
        // share is taken out: the shape of the fold rather than its level.
        const double gain =
            m.shareEnergy > 1e-12 ? std::clamp(m.shareDotResidual / m.shareEnergy, -0.5, 1.5) : 0.0;
        const double residual = std::max(
            gain * gain * m.shareEnergy - 2.0 * gain * m.shareDotResidual + m.residualEnergy, 0.0);
        smooth(frame.foldShapePercent, matchPercent(residual, m.sourceEnergy), a80);
    }
    if (m.sourceEnergy > 1e-12 && m.downmixLeftEnergy > 1e-12 && m.downmixRightEnergy > 1e-12)
    {
        smooth(frame.foldLevelDb,
               ratioDb(m.downmixLeftEnergy + m.downmixRightEnergy, m.sourceEnergy), a150);
        smooth(frame.foldCorrelation,
               std::clamp(m.downmixCross / std::sqrt(m.downmixLeftEnergy * m.downmixRightEnergy),
                          -1.0, 1.0),
               a150);
        frame.foldInRange = std::abs(frame.foldLevelDb) < 3.0f && frame.foldCorrelation > 0.4f;
    }
    if (m.sourceEnergy > 1e-12 && m.mainOnlyFoldEnergy > 1e-20)
        smooth(frame.mainOnlyFoldDb, ratioDb(m.mainOnlyFoldEnergy, m.sourceEnergy), a150);
    if (m.sourceBassEnergy > 1e-12 && m.bedBassEnergy > 1e-20)
        smooth(frame.bassSumDb, ratioDb(m.bedBassEnergy, m.sourceBassEnergy), a150);
}
} // namespace

float levelDb(double magnitude)
{
    return magnitude > 1e-12 ? static_cast<float>(20.0 * std::log10(magnitude)) : -240.0f;
}

void analyseBlock(const BlockMeters& meters, int numSamples, int bedWidth, double sampleRate,
                  AnalysisState& state, FieldFrame& frame)
{
    analyseLevels(meters, numSamples, bedWidth, sampleRate, state, frame);
    const double a80 = 1.0 - std::exp(-numSamples / (0.08 * sampleRate));
    const double a150 = 1.0 - std::exp(-numSamples / (0.15 * sampleRate));
    analyseFold(meters, a80, a150, frame);
}

} // namespace skyfold::dsp
