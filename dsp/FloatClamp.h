#pragma once

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace skyfold::dsp
{

// std::clamp(x[i], lo, hi) for each of n floats, NaN and -0 included, four at a time where the
// machine packs floats: the compiler will not pack clamp itself, as its NaN rule is not that of
// a plain min or max instruction.
inline void clampEach(float* x, int n, float lo, float hi)
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 low = _mm_set1_ps(lo);
    const __m128 high = _mm_set1_ps(hi);
    // max(low, v) and min(high, v) hand on v when it is NaN or an equal zero, as clamp does.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(x + i, _mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(x + i))));
#endif
    for (; i < n; ++i)
        x[i] = std::clamp(x[i], lo, hi);
}

} // namespace skyfold::dsp
