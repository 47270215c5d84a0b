#include "FloatClamp.h"
#include "InverseSqrt2.h"
#include "SignalMath.h"
#include "UpmixEngine.h"

#include <cmath>

namespace skyfold::dsp
{

void UpmixEngine::renderOutput(const BlockContext& block, const SourceSignals& s, BedSignals& b,
                               float punchPercent, const EngineOutputs& outputs, int n, int index,
                               BlockMeters& meters)
{
    using namespace bed;
    const float unmuted = smoothers.value(Smoother::unmuted);
    const float gain = unmuted * smoothers.value(Smoother::outputGain);

    float binL = 0.0f;
    float binR = 0.0f;
    if (block.renderBinaural)
        bedMonitor.process(stems.full.data(), binL, binR);
    if (block.guardOn)
        runGuard(block, s, binL, binR);

    // The main output carries the bed, or a monitor on L and R with everything else silent.
    const Monitor monitor = settings.monitor;
    BedFrame f = b.bed;
    if (monitor != Monitor::bed)
    {
        f = {};
        if (monitor == Monitor::binaural)
        {
            f[L] = binL;
            f[R] = binR;
        }
        else if (monitor == Monitor::exactSource)
        {
            f[L] = s.srcL;
            f[R] = s.srcR;
        }
        else
        {
            f[L] = static_cast<float>(b.downmix.left());
            f[R] = static_cast<float>(b.downmix.right());
        }
        b.directSendL = b.directSendR = b.ambienceSendL = b.ambienceSendR = b.lfeSend = 0.0f;
    }

    const bool punch = punchPercent > 0.5f;
    frontPunch.setEnabled(punch);
    if (punch)
    {
        frontPunch.setAmountDb(2.0 * std::min(double(punchPercent), 100.0) * 0.01);
        if (monitor == Monitor::bed)
        {
            // Lift only what is above the anchor band: the anchor's share of the front channels
            // after stem removal stays as it is.
            auto anchorShare = [&](float low)
            {
                return double(low) - kInvSqrt2 * s.centreAnchor -
                       (block.directToAux ? double(b.trimDirect * s.anchorToDirect * low) : 0.0);
            };
            const double anchorL = anchorShare(s.lowL);
            const double anchorR = anchorShare(s.lowR);
            float pL = static_cast<float>(f[L] - anchorL);
            float pC = f[C] - s.centreAnchor;
            float pR = static_cast<float>(f[R] - anchorR);
            frontPunch.process(pL, pR, pC);
            // The lifted sides are floats before the anchor returns. Widened through the pair
            // helper: GCC 12's -O3 vectoriser otherwise drops that float rounding.
            const FloatPair front =
                (DoublePair::fromFloats({pL, pR}) + DoublePair(anchorL, anchorR)).toFloats();
            f[L] = front.left;
            f[C] = pC + s.centreAnchor;
            f[R] = front.right;
        }
        else
        {
            frontPunch.process(f[L], f[R], f[C]);
        }
    }

    // The clip precedes the output gain: it bounds the frame, not the written value. What it
    // changes is counted, as no written peak can show it once the gain has moved the level.
    std::array<float, 5> sends = {b.directSendL, b.directSendR, b.ambienceSendL, b.ambienceSendR,
                                  b.lfeSend};
    for (std::size_t c = 0; c < kChannels; ++c)
        clampCounts[c] += std::abs(f[c]) > 1.0f ? 1u : 0u;
    for (std::size_t k = 0; k < sends.size(); ++k)
        clampCounts[kChannels + k] += std::abs(sends[k]) > 1.0f ? 1u : 0u;
    clampEach(f.data(), kChannels, -1.0f, 1.0f);
    clampEach(sends.data(), static_cast<int>(sends.size()), -1.0f, 1.0f);
    const auto [directL, directR, ambienceL, ambienceR, lfeSend] = sends;

    std::array<float, kChannels> folded;
    const float* fitted = f.data();
    if (!block.routing->identity)
    {
        folded = {};
        fitToBed(f, *block.routing, folded.data());
        fitted = folded.data();
    }
    // All twelve at once, in separate passes so each vectorises; nothing reads a channel past
    // the bed width.
    std::array<float, kChannels> written;
    for (std::size_t c = 0; c < kChannels; ++c)
        written[c] = fitted[c] * gain;
    for (std::size_t c = 0; c < kChannels; ++c)
        meters.outputPeak[c] = std::max(meters.outputPeak[c], std::abs(written[c]));
    chunk.bed[static_cast<std::size_t>(index)] = written;
    auto writePair = [&](float* const* bus, int channels, float left, float right)
    {
        if (bus == nullptr || channels < 1)
            return;
        bus[0][n] = gain * left;
        if (channels >= 2)
            bus[1][n] = gain * right;
    };
    writePair(outputs.direct, outputs.numDirect, directL, directR);
    writePair(outputs.ambience, outputs.numAmbience, ambienceL, ambienceR);
    if (outputs.lfe != nullptr && outputs.numLfe >= 1)
        outputs.lfe[0][n] = gain * lfeSend;

    meters.inputPeak[0] = std::max(meters.inputPeak[0], std::abs(s.srcL));
    meters.inputPeak[1] = std::max(meters.inputPeak[1], std::abs(s.srcR));
    meters.directPeak[0] = std::max(meters.directPeak[0], std::abs(directL));
    meters.directPeak[1] = std::max(meters.directPeak[1], std::abs(directR));
    meters.ambiencePeak = std::max(meters.ambiencePeak, std::abs(ambienceL + ambienceR));
    meters.lfePeak = std::max(meters.lfePeak, std::abs(lfeSend));
}

void UpmixEngine::runGuard(const BlockContext& block, const SourceSignals& s, float binL,
                           float binR)
{
    // The source plays on L and R alone.
    const std::array<float, 2> source = {s.srcL, s.srcR};
    float sourceL = 0.0f;
    float sourceR = 0.0f;
    sourceMonitor.process(source.data(), sourceL, sourceR, source.size());
    const double sourceSum = double(sourceL) + sourceR;
    const double bedSum = double(binL) + binR;
    const DoublePair high = guardHighpass.highpass({sourceSum, bedSum});
    if (guard.accumulate(sourceSum, bedSum, high.left(), high.right()))
        closeGuardWindow(block);
}

void UpmixEngine::closeGuardWindow(const BlockContext& block)
{
    if (guard.update(sampleRate))
    {
        frame.guardCorrelation = guard.getDisplayCorrelation();
        frame.guardCombDb = guard.getDisplayComb();
    }
    // The target moves within the block; the smoother follows it sample by sample.
    smoothers[Smoother::guardGain].setTarget(guard.gainTarget(block.guardAmount));
}

} // namespace skyfold::dsp
