#include "SignalMath.h"
#include "UpmixEngine.h"

#include <cmath>

namespace skyfold::dsp
{

namespace
{
// What a stem takes from each bed channel at its trim: nothing while it stays in the bed.
BedFrame leaving(bool toAux, float trim, const BedFrame& stem)
{
    BedFrame out{};
    if (toAux)
        for (std::size_t c = 0; c < bed::kChannels; ++c)
            out[c] = trim * stem[c];
    return out;
}
} // namespace

BedSignals UpmixEngine::assembleBed(const BlockContext& block, const SourceSignals& s,
                                    const ExtractionSignals& e, const AmbienceFeeds& a, int index,
                                    BlockMeters& meters)
{
    using namespace bed;
    const std::array<float, kFeeds>& feed = a.feed;
    const HeightFold heights = heightFoldFor(smoothers.value(Smoother::exactFold), *block.routing);

    BedFrame& full = stems.full;
    full = {0.0f,
            0.0f,
            e.centre + s.centreAnchor,
            s.lfe,
            e.widthL + feed[0],
            e.widthR + feed[1],
            feed[2],
            feed[3],
            feed[4] + e.onFrontL,
            feed[5] + e.onFrontR,
            feed[6] + e.onRearL,
            feed[7] + e.onRearR};
    const float directL = e.dL + s.anchorToDirect * s.lowL;
    const float directR = e.dR + s.anchorToDirect * s.lowR;

    // The front pair is whatever makes the stereo fold return the source: the source (upmix
    // input plus anchor band) minus the fold share of every other channel.
    const DoublePair share = foldShare(full, heights);
    const FloatPair front =
        (DoublePair::fromFloats({directL + e.ambRawL + (1.0f - s.anchorToDirect) * s.lowL,
                                 directR + e.ambRawR + (1.0f - s.anchorToDirect) * s.lowR}) -
         share)
            .toFloats();
    full[L] = front.left;
    full[R] = front.right;

    BedSignals out;
    out.trimDirect = smoothers.value(Smoother::auxDirectTrim);
    const float trimAmbience = smoothers.value(Smoother::auxAmbienceTrim);
    const float trimLfe = smoothers.value(Smoother::auxLfeTrim);

    // Each aux output carries exactly what the bed gives up, at its trim: bed plus aux is full.
    const bool routed = block.directToAux || block.ambienceToAux || block.lfeToAux;
    if (routed)
    {
        stems.direct = {directL, directR, e.centre,   0.0f,       e.widthL,  e.widthR,
                        0.0f,    0.0f,    e.onFrontL, e.onFrontR, e.onRearL, e.onRearR};
        stems.ambience = {e.ambRawL, e.ambRawR, 0.0f,    0.0f,    feed[0], feed[1],
                          feed[2],   feed[3],   feed[4], feed[5], feed[6], feed[7]};
        stems.lfeStem = {};
        stems.lfeStem[LFE] = s.lfe;
        // Channel by channel in separate passes, so each vectorises; the largest error is still
        // taken in channel order.
        const BedFrame toDirect = leaving(block.directToAux, out.trimDirect, stems.direct);
        const BedFrame toAmbience = leaving(block.ambienceToAux, trimAmbience, stems.ambience);
        const BedFrame toLfe = leaving(block.lfeToAux, trimLfe, stems.lfeStem);
        std::array<double, kChannels> error;
        for (std::size_t c = 0; c < kChannels; ++c)
            out.bed[c] = full[c] - toDirect[c] - toAmbience[c] - toLfe[c];
        for (std::size_t c = 0; c < kChannels; ++c)
            error[c] =
                std::abs(double(toDirect[c]) + out.bed[c] + toAmbience[c] + toLfe[c] - full[c]);
        for (const double channelError : error)
            meters.unitySumError = std::max(meters.unitySumError, channelError);
    }
    else
    {
        out.bed = full; // nothing leaves, so nothing can fail to come back
    }

    out.directSendL = block.directToAux ? out.trimDirect * directL : 0.0f;
    out.directSendR = block.directToAux ? out.trimDirect * directR : 0.0f;
    out.ambienceSendL = block.ambienceToAux ? trimAmbience * a.ambL : 0.0f;
    out.ambienceSendR = block.ambienceToAux ? trimAmbience * a.ambR : 0.0f;
    out.lfeSend = block.lfeToAux ? trimLfe * s.lfe : 0.0f;

    const bool includeLfe = settings.downmixIncludeLfe;
    out.downmix = stereoDownmix(full, share, includeLfe);

    // The fold's level and correlation against the source (the phase lock hears them).
    const DoublePair source = DoublePair::fromFloats({s.srcL, s.srcR});
    const DoublePair& dm = out.downmix;
    const DoublePair downmixEnergy = dm * dm;
    meters.sourceEnergy += laneSum(source * source);
    meters.downmixLeftEnergy += downmixEnergy.left();
    meters.downmixRightEnergy += downmixEnergy.right();
    meters.downmixCross += dm.left() * dm.right();
    if (!editorMeasures)
        return out;

    // For the editor: the full bed's fold against the source, what the main output alone folds
    // to when the aux outputs are not returned, and the bass of the bed.
    const DoublePair residual = source - DoublePair::fromFloats({full[L], full[R]});
    const DoublePair foldError = dm - source;
    meters.foldErrorEnergy += laneSum(foldError * foldError);
    meters.shareEnergy += laneSum(share * share);
    meters.shareDotResidual += laneSum(share * residual);
    meters.residualEnergy += laneSum(residual * residual);
    const DoublePair mainOnly =
        routed ? stereoDownmix(out.bed, foldShare(out.bed, heights), includeLfe) : dm;
    meters.mainOnlyFoldEnergy += laneSum(mainOnly * mainOnly);

    const auto at = static_cast<std::size_t>(index);
    chunk.bassFront[at] = {out.bed[L], out.bed[R]};
    chunk.bassLfe[at] = out.bed[LFE];
    return out;
}

void UpmixEngine::meterBass(int length, BlockMeters& meters)
{
    // All three meters in one pass over the chunk, on local copies so their states and
    // coefficients stay in registers: each filter's chain from one sample to the next waits on
    // itself alone, and the others' arithmetic fills that wait. The energies add up in order.
    const auto count = static_cast<std::size_t>(length);
    ButterworthPair front = bassMeterFront;
    ButterworthPair source = bassMeterSource;
    Butterworth lfe = bassMeterLfe;
    double bedEnergy = meters.bedBassEnergy;
    double sourceEnergy = meters.sourceBassEnergy;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double bedBass = laneSum(front.lowpass(DoublePair::fromFloats(chunk.bassFront[i]))) +
                               lfe.lowpassFromRest(chunk.bassLfe[i]);
        const double sourceBass = laneSum(source.lowpass(DoublePair::fromFloats(chunk.source[i])));
        bedEnergy += bedBass * bedBass;
        sourceEnergy += sourceBass * sourceBass;
    }
    bassMeterFront = front;
    bassMeterSource = source;
    bassMeterLfe = lfe;
    meters.bedBassEnergy = bedEnergy;
    meters.sourceBassEnergy = sourceEnergy;
}

} // namespace skyfold::dsp
