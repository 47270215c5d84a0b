#include "SignalMath.h"
#include "UpmixEngine.h"

namespace qmsk
{

SourceSignals UpmixEngine::renderSource(float srcL, float srcR)
{
    SourceSignals s;
    s.srcL = srcL;
    s.srcR = srcR;

    const float on = unit(smoothers.next(Smoother::lowAnchorOn));
    const float trim = gains.anchorTrim(smoothers.next(Smoother::anchorTrimDb));
    s.anchorToDirect = unit(smoothers.next(Smoother::anchorToDirect));
    const float lfeShare = unit(smoothers.next(Smoother::anchorLfe));
    const float mono = unit(smoothers.next(Smoother::anchorMono));
    const float centreCoefficient =
        unit(smoothers.next(Smoother::anchorCentre)) * 0.70710677f * 0.5f;

    // The crossover runs on every sample so its states are current when the anchor comes in.
    const Lr4Crossover::Bands bands = anchorCrossover.split(srcL, srcR);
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
            const float m =
                (lowpass(anchorMonoFilters[0], s.lowL) + lowpass(anchorMonoFilters[1], s.lowR)) *
                0.5f;
            s.lowL = crossfade(s.lowL, m + highpass(anchorMonoFilters[2], s.lowL), mono);
            s.lowR = crossfade(s.lowR, m + highpass(anchorMonoFilters[3], s.lowR), mono);
        }
        s.upL = on * static_cast<float>(bands.highLeft) + (1.0f - on) * srcL;
        s.upR = on * static_cast<float>(bands.highRight) + (1.0f - on) * srcR;
        s.centreAnchor = (s.lowL + s.lowR) * centreCoefficient;
    }

    const float send = smoothers.next(Smoother::lfeSend);
    const float lfeGain = gains.lfe(smoothers.next(Smoother::lfeGainDb));
    const float sendL = lowpass(lfeLowpass[0], s.upL);
    const float sendR = lowpass(lfeLowpass[1], s.upR);
    float lfe = (sendL + sendR) * send * lfeGain;
    if (lfeShare > 0.0001f)
    {
        // The anchor band's low part replaces the LFE Mode send, so bass management never sums
        // two copies.
        const float anchorLfe =
            (lowpass(anchorLfeLowpass[0], s.lowL) + lowpass(anchorLfeLowpass[1], s.lowR)) * lfeGain;
        lfe = crossfade(lfe, anchorLfe, lfeShare);
    }
    s.lfe = static_cast<float>(lfePhase.process(lfe));

    const float split = smoothers.next(Smoother::bassSplit);
    if (split > 0.0f)
    {
        s.upL = crossfade(s.upL, highpass(bassSplitHighpass[0], s.upL), split);
        s.upR = crossfade(s.upR, highpass(bassSplitHighpass[1], s.upR), split);
    }
    return s;
}

} // namespace qmsk
