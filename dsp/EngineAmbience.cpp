#include "SignalMath.h"
#include "UpmixEngine.h"

#include <cmath>
#include <utility>

namespace qmsk
{

namespace
{
struct Pair
{
    float left;
    float right;
};

// Mid Protect on one ambience pair: the 250 Hz ... 2.5 kHz core of the mid leaves, the rest of
// the mid is lowered by up to half, the side passes untouched.
Pair protectMid(Pair x, float amount, Butterworth& highpass250, Butterworth& lowpass2500)
{
    const float mid = (x.left + x.right) * 0.5f;
    const float side = (x.left - x.right) * 0.5f;
    const float core = lowpass(lowpass2500, highpass(highpass250, mid));
    const float kept = mid * (1.0f - 0.5f * amount) - 0.5f * amount * core;
    return {side + kept, kept - side};
}

template <typename Fn, int... K> void forEachIndex(Fn&& fn, std::integer_sequence<int, K...>)
{
    (fn(std::integral_constant<int, K>{}), ...);
}
} // namespace

AmbienceFeeds UpmixEngine::renderFeeds(const ExtractionSignals& e, float punchPercent,
                                       float guardGain)
{
    AmbienceFeeds out;
    Pair amb{e.ambL, e.ambR};

    // Height ambience: without its lows on request, then without the centre (Drop VOX).
    const float lfeExclude = e.verticalLfeExclude;
    Pair height{crossfade(amb.left, highpass(verticalHighpass[0], amb.left), lfeExclude),
                crossfade(amb.right, highpass(verticalHighpass[1], amb.right), lfeExclude)};
    const float dropVox = smoothers.next(Smoother::dropVox);
    height = {crossfade(height.left, (height.left - height.right) * 0.5f, dropVox),
              crossfade(height.right, (height.right - height.left) * 0.5f, dropVox)};

    const float midProtect = unit(smoothers.next(Smoother::midProtect));
    if (midProtect > 0.0001f)
    {
        amb = protectMid(amb, midProtect, midCoreFilters[0], midCoreFilters[2]);
        const Pair h = protectMid(height, midProtect, midCoreFilters[1], midCoreFilters[3]);
        // The heights keep only their air above 3 kHz.
        height = {crossfade(h.left, highpass(heightAirHighpass[0], h.left), midProtect),
                  crossfade(h.right, highpass(heightAirHighpass[1], h.right), midProtect)};
    }

    if (punchPercent > 0.5f)
    {
        // Duck the ambience by up to 2 dB on attacks; the front pair gets the energy back.
        const float held = punchTransient.process(e.level);
        const float duckDb = 2.0f * std::min(punchPercent * 0.01f, 1.0f) * unit(held);
        const float duck = gains.punchDuck(-duckDb);
        amb = {amb.left * duck, amb.right * duck};
        height = {height.left * duck, height.right * duck};
    }

    const float surround = smoothers.next(Smoother::surroundLevel);
    const float rear = smoothers.next(Smoother::rearLevel) * surround;
    const float off = smoothers.next(Smoother::offPhase) * 0.70710677f;
    const float heightRear = smoothers.next(Smoother::heightRear) * off;
    const float hfCoherent = smoothers.next(Smoother::hfCoherent);
    const float precision = unit(smoothers.next(Smoother::decoPrecision));
    // The levels set the balance between the eight feeds, not the total ambience power.
    const float norm = 1.0f / std::sqrt(std::max(2.0f * (heightRear * heightRear + off * off +
                                                         surround * surround + rear * rear),
                                                 0.05f));
    const float bandDepth = 1.0f - 0.7f * precision;
    const bool precise = precision > 0.0001f;
    const float transientAmount = unit(e.transient);

    const float dryLowL = lowpass(hfCoherentLowpass[4], amb.left);
    const float dryLowR = lowpass(hfCoherentLowpass[5], amb.right);
    const std::array<float, 4> levels = {surround, rear, off, heightRear};

    // Unrolled at compile time: each feed knows its source pair, side and filters.
    auto diffuse = [&](auto index)
    {
        constexpr int k = decltype(index)::value;
        constexpr bool right = (k & 1) != 0;
        const Pair& source = k < 4 ? amb : height;
        const float a = right ? source.right : source.left;

        float f = decorrelators.main[k].process(a);
        if (precise)
        {
            // The micro diffusion takes over as precision rises; attacks bypass it to the dry.
            const float m = decorrelators.micro[k].process(a);
            f += ((a - m) * transientAmount + m - f) * precision;
        }
        float l = guardGain >= 0.9999f ? f : a + (f - a) * guardGain;
        if (precise)
        {
            const double band = bandDepthLowpass[k].lowpass(bandDepthHighpass[k].highpass(l - a));
            l = static_cast<float>(l - (1.0f - bandDepth) * band);
        }
        if constexpr (k < 4)
        {
            // Above the HF corner the dry input replaces the diffused one, so the top octave
            // stays coherent.
            const float wetLow = lowpass(hfCoherentLowpass[k], l);
            if (hfCoherent > 0.0001f)
                l = l + hfCoherent * ((a - (right ? dryLowR : dryLowL)) + wetLow - l);
        }

        float feed = norm * levels[k / 2] * l;
        if constexpr (k == 2 || k == 3)
            feed = lowpass(rearHighCut[k - 2], feed);
        else if constexpr (k >= 4)
            feed = lowpass(heightHighCut[k - 4], feed);
        if constexpr (k < 4)
            feed = static_cast<float>(binauralCompEq[k].process(feed));
        out.feed[k] = feed;
    };
    forEachIndex(diffuse, std::make_integer_sequence<int, kFeeds>{});
    out.ambL = amb.left;
    out.ambR = amb.right;
    return out;
}

} // namespace qmsk
