#include "InverseSqrt2.h"
#include "SignalMath.h"
#include "UpmixEngine.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace skyfold::dsp
{

namespace
{
// Mid Protect on the ambience pair and the height pair at once: the 250 Hz ... 2.5 kHz core of
// each mid leaves, the rest of the mid is lowered by up to half, the side passes untouched.
void protectMid(FloatPair& amb, FloatPair& height, float amount, ButterworthPair& highpass250,
                ButterworthPair& lowpass2500)
{
    const FloatPair mid{(amb.left + amb.right) * 0.5f, (height.left + height.right) * 0.5f};
    const FloatPair core = lowpass(lowpass2500, highpass(highpass250, mid));
    auto protect = [amount](FloatPair& x, float xMid, float xCore)
    {
        const float side = (x.left - x.right) * 0.5f;
        const float kept = xMid * (1.0f - 0.5f * amount) - 0.5f * amount * xCore;
        x = {side + kept, kept - side};
    };
    protect(amb, mid.left, core.left);
    protect(height, mid.right, core.right);
}

template <typename Fn, int... K> void forEachIndex(Fn&& fn, std::integer_sequence<int, K...>)
{
    (fn(std::integral_constant<int, K>{}), ...);
}
} // namespace

DiffusionInputs UpmixEngine::prepareDiffusion(const ExtractionSignals& e, float punchPercent)
{
    DiffusionInputs out;
    FloatPair& amb = out.amb;
    FloatPair& height = out.height;
    amb = {e.ambL, e.ambR};

    // Height ambience: without its lows on request, then without the centre (Drop VOX).
    height = crossfade(amb, highpass(verticalHighpass[0], amb), e.verticalLfeExclude);
    const float dropVox = smoothers.value(Smoother::dropVox);
    height = {crossfade(height.left, (height.left - height.right) * 0.5f, dropVox),
              crossfade(height.right, (height.right - height.left) * 0.5f, dropVox)};

    const float midProtect = smoothers.value(Smoother::midProtect);
    if (midProtect > 0.0001f)
    {
        protectMid(amb, height, midProtect, midCoreFilters[0], midCoreFilters[1]);
        // The heights keep only their air above 3 kHz.
        height = crossfade(height, highpass(heightAirHighpass, height), midProtect);
    }

    if (punchPercent > 0.5f)
    {
        // Duck the ambience by up to 2 dB on attacks; the front pair gets the energy back.
        const float held = punchTransient.process(e.level);
        const float duckDb = 2.0f * std::min(punchPercent * 0.01f, 1.0f) * unit(held);
        const float duck = punchDuck(-duckDb);
        amb = {amb.left * duck, amb.right * duck};
        height = {height.left * duck, height.right * duck};
    }
    out.precision = smoothers.value(Smoother::decoPrecision);
    return out;
}

namespace
{
bool runsMicro(const DiffusionInputs& d)
{
    return d.precision > 0.0001f;
}

} // namespace

void UpmixEngine::queueDiffusion(const DiffusionInputs& d, int index)
{
    // Each sample's inputs go to all eight main chains, and to the micro chains only on the
    // samples that use them: those run over their own samples alone, packed at the front.
    const auto at = static_cast<std::size_t>(index);
    const std::array<float, kFeeds> inputs = {d.amb.left,    d.amb.right,   d.amb.left,
                                              d.amb.right,   d.height.left, d.height.right,
                                              d.height.left, d.height.right};
    for (std::size_t k = 0; k < inputs.size(); ++k)
        chunk.main[k][at] = inputs[k];
    if (runsMicro(d))
    {
        for (std::size_t k = 0; k < inputs.size(); ++k)
            chunk.micro[k][chunk.microCount] = inputs[k];
        ++chunk.microCount;
    }
}

void UpmixEngine::diffuseChunk(int length)
{
    const std::size_t microCount = chunk.microCount;
    chunk.microCount = 0;
    const PendingSample* const pending = chunk.pending.data();
    for (std::size_t k = 0; k < chunk.micro.size(); ++k)
    {
        float* const micro = chunk.micro[k].data();
        decorrelators.main[k].processBlock(chunk.main[k].data(), length);
        decorrelators.micro[k].processBlock(micro, static_cast<int>(microCount));
        // From the back, so no result is overwritten before it has moved; once as many results
        // are left as samples, the rest already sit where they belong.
        for (int i = length - 1, left = static_cast<int>(microCount); i >= left && left > 0; --i)
            if (runsMicro(pending[i].diffusion))
                micro[i] = micro[--left];
    }
}

FeedLevels UpmixEngine::feedLevels() const
{
    const float surround = smoothers.value(Smoother::surroundLevel);
    const float rear = smoothers.value(Smoother::rearLevel) * surround;
    const float off = smoothers.value(Smoother::offPhase) * kInvSqrt2f;
    const float heightRear = smoothers.value(Smoother::heightRear) * off;
    const float norm = 1.0f / std::sqrt(std::max(2.0f * (heightRear * heightRear + off * off +
                                                         surround * surround + rear * rear),
                                                 0.05f));
    return {{norm * surround, norm * rear, norm * off, norm * heightRear}};
}

AmbienceFeeds UpmixEngine::renderFeeds(const PendingSample& pending, int index, float guardGain,
                                       const FeedLevels& levels)
{
    AmbienceFeeds out;
    const ExtractionSignals& e = pending.extraction;
    const FloatPair amb = pending.diffusion.amb;
    const FloatPair height = pending.diffusion.height;

    const float hfCoherent = smoothers.value(Smoother::hfCoherent);
    const float precision = pending.diffusion.precision;
    const float bandDepth = 1.0f - 0.7f * precision;
    const float transientAmount = unit(e.transient);

    const FloatPair dryLow = lowpass(hfCoherentLowpass[2], amb);

    // The feeds with or without the micro chains, each path built on its own so the choice is
    // made once per sample.
    const auto at = static_cast<std::size_t>(index);
    auto renderAll = [&](auto micro)
    {
        constexpr bool precise = decltype(micro)::value;
        // One decorrelated side of a feed pair, before its filters.
        auto diffuse = [&](std::size_t k, float a)
        {
            float f = chunk.main[k][at];
            if constexpr (precise)
            {
                // The micro diffusion takes over as precision rises; attacks bypass it to the dry.
                const float m = chunk.micro[k][at];
                f += ((a - m) * transientAmount + m - f) * precision;
            }
            return guardGain >= 0.9999f ? f : a + (f - a) * guardGain;
        };

        // Feeds go by pairs, left and right of one position, each pair with its source and its
        // filters, unrolled at compile time. The pairs are independent, so each step runs for
        // every pair before the next step starts: their filter chains then sit side by side in
        // the instruction stream and overlap, where pair after pair each would wait on its own.
        auto eachPair = [](auto&& step)
        { forEachIndex(step, std::make_integer_sequence<int, kFeeds / 2>{}); };
        // Sides and rears draw on the ambience, the heights on the height ambience.
        auto dry = [&](int p) { return p < 2 ? amb : height; };
        std::array<FloatPair, kFeeds / 2> l;
        eachPair(
            [&](auto pair)
            {
                constexpr int p = decltype(pair)::value;
                l[p] = {diffuse(2 * p, dry(p).left), diffuse(2 * p + 1, dry(p).right)};
            });
        if constexpr (precise)
        {
            // Part of the band the diffusion adds between 300 Hz and 2 kHz is taken back.
            std::array<DoublePair, kFeeds / 2> band;
            eachPair(
                [&](auto pair)
                {
                    constexpr int p = decltype(pair)::value;
                    const FloatPair a = dry(p);
                    band[p] = bandDepthHighpass[p].highpass(
                        DoublePair::fromFloats({l[p].left - a.left, l[p].right - a.right}));
                });
            eachPair(
                [&](auto pair)
                {
                    constexpr int p = decltype(pair)::value;
                    const DoublePair removed =
                        double(1.0f - bandDepth) * bandDepthLowpass[p].lowpass(band[p]);
                    l[p] = (DoublePair::fromFloats(l[p]) - removed).toFloats();
                });
        }
        // Above the HF corner the dry input replaces the diffused one on the sides and rears, so
        // the top octave stays coherent.
        std::array<FloatPair, 2> wetLow;
        eachPair(
            [&](auto pair)
            {
                constexpr int p = decltype(pair)::value;
                if constexpr (p < 2)
                    wetLow[p] = lowpass(hfCoherentLowpass[p], l[p]);
            });
        eachPair(
            [&](auto pair)
            {
                constexpr int p = decltype(pair)::value;
                FloatPair x = l[p];
                if constexpr (p < 2)
                {
                    const FloatPair w = wetLow[p];
                    if (hfCoherent > 0.0001f)
                        x = {x.left + hfCoherent * ((amb.left - dryLow.left) + w.left - x.left),
                             x.right +
                                 hfCoherent * ((amb.right - dryLow.right) + w.right - x.right)};
                }
                const float gain = levels.gain[p];
                FloatPair feed{gain * x.left, gain * x.right};
                if constexpr (p == 1)
                    feed = lowpass(rearHighCut, feed);
                else if constexpr (p >= 2)
                    feed = lowpass(heightHighCut[p - 2], feed);
                l[p] = feed;
            });
        eachPair(
            [&](auto pair)
            {
                constexpr int p = decltype(pair)::value;
                FloatPair feed = l[p];
                if constexpr (p < 2)
                    feed = binauralCompEq[p].process(DoublePair::fromFloats(feed)).toFloats();
                out.feed[2 * p] = feed.left;
                out.feed[2 * p + 1] = feed.right;
            });
    };
    if (runsMicro(pending.diffusion))
        renderAll(std::true_type{});
    else
        renderAll(std::false_type{});
    out.ambL = amb.left;
    out.ambR = amb.right;
    return out;
}

} // namespace skyfold::dsp
