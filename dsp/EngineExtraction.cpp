#include "InverseSqrt2.h"
#include "SignalMath.h"
#include "UpmixEngine.h"

#include <cmath>

namespace skyfold::dsp
{

ExtractionSignals UpmixEngine::extract(const SourceSignals& s)
{
    ExtractionSignals e;
    const float upL = s.upL;
    const float upR = s.upR;

    e.level = std::abs(upL) + std::abs(upR);
    const float held = transient.process(e.level);
    e.transient = unit(held) * smoothers.value(Smoother::transientSens);

    // Wide sources give more to the ambience than near-mono ones.
    const float width = std::abs(upL - upR) / (std::abs(upL) + std::abs(upR) + 1e-9f);
    widthAverage += (width - widthAverage) * 0.002f;
    const float separation = smoothers.value(Smoother::separation);
    ParamSmoother& effective = smoothers[Smoother::effectiveSeparation];
    effective.setTarget(unit((widthAverage * 0.72f + 0.28f) * separation));
    const float effectiveSeparation = effective.next();

    // A full transient keeps 97 % of the extraction's share in the direct sound.
    const float extraction = unit((1.0f - 0.97f * e.transient) * effectiveSeparation);
    const float keep = 1.0f - extraction;
    e.dL = keep * upL;
    e.dR = keep * upR;
    const float mid = (e.dL + e.dR) * 0.5f;

    const float centreGain = smoothers.value(Smoother::centreGain);
    e.centre = centreGain * mid;
    // Folding the centre back at 1/sqrt(2) restores dL and dR exactly.
    const float directL = e.dL - kInvSqrt2f * centreGain * mid;
    const float directR = e.dR - kInvSqrt2f * centreGain * mid;

    const float directWidth = smoothers.value(Smoother::directWidth);
    const float side = (e.dL - e.dR) * 0.5f;
    e.widthL = directWidth * side;
    e.widthR = -directWidth * side;

    const float onPhase = smoothers.value(Smoother::onPhase);
    e.verticalLfeExclude = smoothers.value(Smoother::verticalLfeExclude);
    auto vertical = [&](float gain, ButterworthPair& highpass110)
    {
        const FloatPair x{onPhase * gain * directL, onPhase * gain * directR};
        // With the on-phase level at 0 the filters mostly rest on silence.
        const FloatPair high = highpass110.highpassFromRest(DoublePair::fromFloats(x)).toFloats();
        return crossfade(x, high, e.verticalLfeExclude);
    };
    const FloatPair front = vertical(kInvSqrt2f, verticalHighpass[1]);
    const FloatPair rear = vertical(0.5f, verticalHighpass[2]);
    e.onFrontL = front.left;
    e.onFrontR = front.right;
    e.onRearL = rear.left;
    e.onRearR = rear.right;

    e.ambRawL = upL - e.dL;
    e.ambRawR = upR - e.dR;
    const float ambienceLevel = smoothers.value(Smoother::ambienceLevel);
    e.ambL = ambienceLevel * e.ambRawL;
    e.ambR = ambienceLevel * e.ambRawR;
    return e;
}

} // namespace skyfold::dsp
