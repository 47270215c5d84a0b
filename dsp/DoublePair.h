#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace skyfold::dsp
{

// The bits of a and b or'ed together, lane by lane: it is +0 or -0 exactly when both are, so
// one isZero test answers for several values.
inline double orBits(double a, double b)
{
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x |= y;
    double result;
    std::memcpy(&result, &x, sizeof result);
    return result;
}

// Left and right of one stereo sample as the engine's stages hand it on.
struct FloatPair
{
    float left;
    float right;
};

// Two independent doubles, left and right, computed with the same IEEE operations a scalar
// double would see, lane by lane. On x86-64 they share one SSE2 register, so a stereo filter
// costs about what a mono one does; elsewhere they are two plain doubles. Either way each lane
// is bit-identical to scalar code (as long as the build does not contract a * b + c into FMA).
#if defined(__SSE2__) || defined(_M_X64)
struct DoublePair
{
    __m128d v = _mm_setzero_pd();

    DoublePair() = default;
    explicit DoublePair(double both) : v(_mm_set1_pd(both)) {}
    DoublePair(double left, double right) : v(_mm_setr_pd(left, right)) {}
    explicit DoublePair(__m128d lanes) : v(lanes) {}

    // Exactly static_cast<double> of each float, and static_cast<float> of each lane back.
    // (Through the conversion instruction itself: built from two widened floats, GCC 12 at -O3
    // can drop a float rounding made just before, as if the float had never existed.)
    static DoublePair fromFloats(FloatPair x)
    {
        return DoublePair(_mm_cvtps_pd(_mm_setr_ps(x.left, x.right, 0.0f, 0.0f)));
    }
    FloatPair toFloats() const
    {
        const __m128 f = _mm_cvtpd_ps(v);
        return {_mm_cvtss_f32(f), _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1))};
    }

    double left() const { return _mm_cvtsd_f64(v); }
    double right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};

inline DoublePair operator+(DoublePair a, DoublePair b)
{
    return DoublePair(_mm_add_pd(a.v, b.v));
}
inline DoublePair operator-(DoublePair a, DoublePair b)
{
    return DoublePair(_mm_sub_pd(a.v, b.v));
}
inline DoublePair operator*(DoublePair a, DoublePair b)
{
    return DoublePair(_mm_mul_pd(a.v, b.v));
}

// |x| < threshold stores +0, anything else (NaN included) passes: flushBelow on each lane.
inline DoublePair flushBelow(DoublePair x, double threshold)
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x.v);
    const __m128d tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(threshold));
    return DoublePair(_mm_andnot_pd(tiny, x.v));
}

// Both lanes are exactly +0 or -0.
inline bool isZero(DoublePair x)
{
    return _mm_movemask_pd(_mm_cmpeq_pd(x.v, _mm_setzero_pd())) == 3;
}

inline DoublePair orBits(DoublePair a, DoublePair b)
{
    return DoublePair(_mm_or_pd(a.v, b.v));
}
#else
struct DoublePair
{
    double l = 0.0;
    double r = 0.0;

    DoublePair() = default;
    explicit DoublePair(double both) : l(both), r(both) {}
    DoublePair(double left, double right) : l(left), r(right) {}

    static DoublePair fromFloats(FloatPair x) { return {x.left, x.right}; }
    FloatPair toFloats() const { return {static_cast<float>(l), static_cast<float>(r)}; }

    double left() const { return l; }
    double right() const { return r; }
};

inline DoublePair operator+(DoublePair a, DoublePair b)
{
    return {a.l + b.l, a.r + b.r};
}
inline DoublePair operator-(DoublePair a, DoublePair b)
{
    return {a.l - b.l, a.r - b.r};
}
inline DoublePair operator*(DoublePair a, DoublePair b)
{
    return {a.l * b.l, a.r * b.r};
}

inline DoublePair flushBelow(DoublePair x, double threshold)
{
    auto flush = [threshold](double value) { return std::abs(value) < threshold ? 0.0 : value; };
    return {flush(x.l), flush(x.r)};
}

inline bool isZero(DoublePair x)
{
    return x.l == 0.0 && x.r == 0.0;
}

inline DoublePair orBits(DoublePair a, DoublePair b)
{
    return {orBits(a.l, b.l), orBits(a.r, b.r)};
}
#endif

inline bool isZero(double x)
{
    return x == 0.0;
}

inline DoublePair operator*(double a, DoublePair b)
{
    return DoublePair(a) * b;
}

// Left plus right, as a scalar sum of the two would be.
inline double laneSum(DoublePair x)
{
    return x.left() + x.right();
}

} // namespace skyfold::dsp
