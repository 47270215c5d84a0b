#include "InverseSqrt2.h"
#include "SignalMath.h"
#include "UpmixEngine.h"

namespace skyfold::dsp
{

void UpmixEngine::splitAnchorBands(int length)
{
    // On a local copy, so its states and coefficients stay in registers over the chunk.
    Lr4Crossover crossover = anchorCrossover;
    for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i)
        chunk.anchorBands[i] = crossover.split(chunk.source[i].left, chunk.source[i].right);
    anchorCrossover = crossover;
}

SourceSignals UpmixEngine::renderSource(FloatPair src, const Lr4Crossover::Bands& bands)
{
    SourceSignals s;
    const float srcL = src.left;
    const float srcR = src.right;
    s.srcL = srcL;
    s.srcR = srcR;

    const float on = smoothers.value(Smoother::lowAnchorOn);
    const float trim = smoothers.value(Smoother::anchorTrim);
    s.anchorToDirect = smoothers.value(Smoother::anchorToDirect);
    const float lfeShare = smoothers.value(Smoother::anchorLfe);
    const float mono = smoothers.value(Smoother::anchorMono);
    const float centreCoefficient = smoothers.value(Smoother::anchorCentre) * kInvSqrt2f * 0.5f;

    // The crossover ran on every sample, so its states are current when the anchor comes in.
    if (on <= 0.0001f)
    {
        s.upL = srcL;
        s.upR = srcR;
    }
    else
    {
        s.lowL = trim * static_cast<float>(bands.lowLeft) * on;
        s.lowR = trim * static_cast<float>(bands.lowRight) * on;
        if (mono > 0.0001f)
        {
            // Below 80 Hz both sides take their mean; above, each keeps its own band.
            const FloatPair low{s.lowL, s.lowR};
            const FloatPair below = lowpass(anchorMonoFilters[0], low);
            const FloatPair above = highpass(anchorMonoFilters[1], low);
            const float m = (below.left + below.right) * 0.5f;
            s.lowL = crossfade(s.lowL, m + above.left, mono);
            s.lowR = crossfade(s.lowR, m + above.right, mono);
        }
        s.upL = on * static_cast<float>(bands.highLeft) + (1.0f - on) * srcL;
        s.upR = on * static_cast<float>(bands.highRight) + (1.0f - on) * srcR;
        s.centreAnchor = (s.lowL + s.lowR) * centreCoefficient;
    }

    const float send = smoothers.value(Smoother::lfeSend);
    const float lfeGain = smoothers.value(Smoother::lfeGain);
    const FloatPair sends = lowpass(lfeLowpass, {s.upL, s.upR});
    float lfe = (sends.left + sends.right) * send * lfeGain;
    if (lfeShare > 0.0001f)
    {
        // The anchor band's low part replaces the LFE Mode send, so bass management never sums
        // two copies.
        const FloatPair anchorLow = lowpass(anchorLfeLowpass, {s.lowL, s.lowR});
        const float anchorLfe = (anchorLow.left + anchorLow.right) * lfeGain;
        lfe = crossfade(lfe, anchorLfe, lfeShare);
    }
    s.lfe = static_cast<float>(lfePhase.process(lfe));

    const float amount = smoothers.value(Smoother::bassSplit);
    if (amount > 0.0f)
    {
        const FloatPair up{s.upL, s.upR};
        const FloatPair upper = crossfade(up, highpass(bassSplitHighpass, up), amount);
        s.upL = upper.left;
        s.upR = upper.right;
    }
    return s;
}

} // namespace skyfold::dsp
