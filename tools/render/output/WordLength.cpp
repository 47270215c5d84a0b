#include "output/WordLength.h"

#include "qc/MagnitudeBits.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <limits>

namespace skyfold::render
{
namespace
{

// A 32-bit integer hash (lowbias32) of a sample's place: the noise of every sample is drawn
// from its channel's seed and its index alone, so a loop over samples runs in vector lanes.
std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: rounds what it is added to

double roundHalfToEven(double x)
{
    return (x + roundingShift) - roundingShift;
}

// A word length's scale and the range of its codes.
struct Steps
{
    double scale, unscale, lowest, highest;

    explicit Steps(int bits)
        : scale(std::ldexp(1.0, bits - 1)), unscale(1.0 / scale), lowest(-scale),
          highest(scale - 1.0)
    {
    }
};

constexpr double drawScale = 1.0 / 2147483648.0; // a 31-bit draw to [0, 1)
constexpr std::int32_t oneBits = 0x3f800000, infinityBits = 0x7f800000;

template <bool dithered>
void storeSamples(float* samples, int numSamples, const Steps& steps, std::uint32_t key,
                  std::uint32_t first)
{
    for (int i = 0; i < numSamples; ++i)
    {
        double noise = 0.0;
        if constexpr (dithered)
        {
            // The sum of two uniform draws of 31 bits less one: triangular on (-1, 1) LSB.
            const std::uint32_t place = 2u * (first + (std::uint32_t)i);
            const auto a = (std::int32_t)(mix(key + place) >> 1);
            const auto b = (std::int32_t)(mix(key + place + 1u) >> 1);
            noise = ((double)a + (double)b) * drawScale - 1.0;
        }
        // Zero and the samples that are not finite are kept as they are; at or beyond full
        // scale a sample takes the extreme code, undithered.
        const float in = samples[i];
        const std::int32_t magnitude = magnitudeBits(in);
        const bool stored = magnitude > 0 && magnitude < infinityBits;
        const double edge = magnitude >= oneBits ? 0.0 : 1.0;
        const double x = std::min(std::max((double)in, -1.0), 1.0);
        const double code = std::min(
            std::max(roundHalfToEven(x * steps.scale + edge * noise), steps.lowest), steps.highest);
        samples[i] = stored ? static_cast<float>(code * steps.unscale) : in;
    }
}

#if defined(__x86_64__)
// storeSamples eight samples at a time, each lane's operations those of the scalar loop in the
// same order. The scalar loop does not vectorise (the hash's multiplies, the conversions).
[[gnu::target("avx2")]] inline __m256i mixLanes(__m256i x)
{
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32((int)0x7feb352du));
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 15));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32((int)0x846ca68bu));
    return _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
}

// The noise of four samples from their eight draws, a and b of each side by side.
[[gnu::target("avx2")]] inline __m256d noiseOf(__m256i draws)
{
    const __m256i apart =
        _mm256_permutevar8x32_epi32(draws, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    const __m256d a = _mm256_cvtepi32_pd(_mm256_castsi256_si128(apart));
    const __m256d b = _mm256_cvtepi32_pd(_mm256_extracti128_si256(apart, 1));
    return _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(a, b), _mm256_set1_pd(drawScale)),
                         _mm256_set1_pd(1.0));
}

// The rounded, clamped codes of four samples, as floats.
[[gnu::target("avx2")]] inline __m128 codesOf(__m128 in, __m128 edge, __m256d noise,
                                              const Steps& steps)
{
    const __m256d x = _mm256_min_pd(_mm256_max_pd(_mm256_cvtps_pd(in), _mm256_set1_pd(-1.0)),
                                    _mm256_set1_pd(1.0));
    const __m256d shifted =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(steps.scale)),
                                    _mm256_mul_pd(_mm256_cvtps_pd(edge), noise)),
                      _mm256_set1_pd(roundingShift));
    const __m256d code =
        _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(shifted, _mm256_set1_pd(roundingShift)),
                                    _mm256_set1_pd(steps.lowest)),
                      _mm256_set1_pd(steps.highest));
    return _mm256_cvtpd_ps(_mm256_mul_pd(code, _mm256_set1_pd(steps.unscale)));
}

// The samples stored, eight at a time; returns how many (the rest are left for the scalar loop).
template <bool dithered>
[[gnu::target("avx2")]] int storeEightsAvx2(float* samples, int numSamples, const Steps& steps,
                                            std::uint32_t key, std::uint32_t first)
{
    const __m256i draw = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        const __m256 in = _mm256_loadu_ps(samples + i);
        const __m256i magnitude =
            _mm256_and_si256(_mm256_castps_si256(in), _mm256_set1_epi32(0x7fffffff));
        // Eight samples of silence stay as they are: a bed's unused channels cost no noise.
        if (_mm256_testz_si256(magnitude, magnitude))
            continue;
        __m256d noiseLow = _mm256_setzero_pd(), noiseHigh = _mm256_setzero_pd();
        if constexpr (dithered)
        {
            // Draws 2j and 2j + 1 of the sample j places on.
            const auto place = (int)(key + 2u * (first + (std::uint32_t)i));
            const __m256i low = _mm256_add_epi32(draw, _mm256_set1_epi32(place));
            const __m256i high = _mm256_add_epi32(low, _mm256_set1_epi32(8));
            noiseLow = noiseOf(_mm256_srli_epi32(mixLanes(low), 1));
            noiseHigh = noiseOf(_mm256_srli_epi32(mixLanes(high), 1));
        }
        const __m256i stored =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256()),
                                _mm256_cmpgt_epi32(_mm256_set1_epi32(infinityBits), magnitude));
        // 1 below full scale, 0 at or beyond it.
        const __m256 edge = _mm256_and_ps(
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(oneBits), magnitude)),
            _mm256_set1_ps(1.0f));
        const __m128 low =
            codesOf(_mm256_castps256_ps128(in), _mm256_castps256_ps128(edge), noiseLow, steps);
        const __m128 high =
            codesOf(_mm256_extractf128_ps(in, 1), _mm256_extractf128_ps(edge, 1), noiseHigh, steps);
        const __m256 codes = _mm256_set_m128(high, low);
        _mm256_storeu_ps(samples + i, _mm256_blendv_ps(in, codes, _mm256_castsi256_ps(stored)));
    }
    return i;
}
#endif

template <bool dithered>
void storeOn([[maybe_unused]] VectorUnit unit, float* samples, int numSamples, int bits,
             std::uint32_t key, std::uint32_t first)
{
    const Steps steps(bits);
    int done = 0;
#if defined(__x86_64__)
    if (unit == VectorUnit::avx2)
        done = storeEightsAvx2<dithered>(samples, numSamples, steps, key, first);
#endif
    storeSamples<dithered>(samples + done, numSamples - done, steps, key,
                           first + (std::uint32_t)done);
}

} // namespace

WordLength::WordLength(int wordBits, Dither ditherKind, int numChannels, std::uint32_t seedBase,
                       VectorUnit vectorUnit)
    : bits(wordBits), dither(ditherKind), unit(vectorUnit), keys((size_t)numChannels),
      placed((size_t)numChannels, 0)
{
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = mix(seedBase * 64u + (std::uint32_t)k + 1u);
}

float WordLength::fullScale(int wordBits)
{
    if (wordBits == 32)
        return 1.0f;
    const double scale = std::ldexp(1.0, wordBits - 1);
    return static_cast<float>((scale - 1.0) / scale);
}

void WordLength::store(float* samples, int numSamples, int channel)
{
    if (!changesSamples())
        return;
    auto& first = placed[(size_t)channel];
    if (dither == Dither::tpdf)
        storeOn<true>(unit, samples, numSamples, bits, keys[(size_t)channel], first);
    else
        storeOn<false>(unit, samples, numSamples, bits, 0, first);
    first += (std::uint32_t)numSamples;
}

} // namespace skyfold::render
