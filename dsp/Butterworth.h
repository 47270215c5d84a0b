#pragma once

#include "BlockMath.h"
#include "DesignMemo.h"
#include "DoublePair.h"

namespace skyfold::dsp
{

// One second-order state-variable section in the zero-delay-feedback (trapezoidal) form.
// T is double for one channel or DoublePair for two channels of one design at once.
template <typename T> struct SvfStageOf
{
    double sampleRate = 48000.0;
    T a1{};
    T a2{};
    T a3{};
    T k{}; // damping, 1/Q
    T ic1eq{};
    T ic2eq{};

    // Coefficients for a cutoff at this section's rate: floored at 5 Hz, capped at 0.475 fs.
    // The design the coefficients already hold is not worked out again.
    void design(double frequency, double damping) noexcept;
    // The rate the next design is for.
    void setSampleRate(double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void reset() noexcept { ic1eq = ic2eq = T{}; }

    T lowpass(T x) noexcept
    {
        T band{};
        return step(x, band);
    }

    T highpass(T x) noexcept { return split(x).high; }

    struct Bands
    {
        T low;
        T high;
    };
    // Low-pass and high-pass of one input from one set of integrators.
    Bands split(T x) noexcept
    {
        T band{};
        const T low = step(x, band);
        return {low, x - k * band - low};
    }

private:
    DesignMemo<3> designed; // frequency, damping, rate

    // Advances the integrators; returns the low-pass output and the band-pass output in band.
    T step(T x, T& band) noexcept
    {
        const T t = x - ic2eq;
        band = a1 * ic1eq + a2 * t;
        const T low = ic2eq + a2 * ic1eq + a3 * t;
        ic1eq = flushBelow(2.0 * band - ic1eq, 1e-24);
        ic2eq = flushBelow(2.0 * low - ic2eq, 1e-24);
        return low;
    }
};

// Low- or high-pass of 12 dB/oct (stage A alone) or 24 dB/oct (both stages), chosen per call.
template <typename T> struct ButterworthOf
{
    // Damping of each design. The single-section value is 1/0.70710678, deliberately not sqrt(2).
    static constexpr double kSecondOrderDamping = 1.41421356474619;
    static constexpr double kFourthOrderDampingA = 1.8477590655217213;
    static constexpr double kFourthOrderDampingB = 0.7653668441552379;
    static constexpr double kLinkwitzRileyDamping = 1.414213562373095;

    double sampleRate = 48000.0;
    double cutoff = 1000.0;
    int order = 12; // 24 or more runs both stages
    bool active = false;
    SvfStageOf<T> stageA;
    SvfStageOf<T> stageB;

    // Sets the rate and clears the state, then designs a true Butterworth at cutoff and order.
    void prepare(double newSampleRate);
    void prepare(double newSampleRate, double newCutoff, int newOrder)
    {
        cutoff = newCutoff;
        order = newOrder;
        prepare(newSampleRate);
    }
    // A new corner for the true Butterworth at the stored order; the state is untouched, so a
    // sweep never clicks.
    void retune(double newCutoff) noexcept;
    // Sets the rate of the filter and both stages and clears the state; designs nothing.
    void setSampleRate(double newSampleRate);
    // Two identical sqrt(2) sections: order 24 is a 4th-order Linkwitz-Riley (-6 dB at cutoff).
    void setLinkwitzRiley(double newCutoff, int newOrder) noexcept;
    // One 2nd-order Butterworth section, order 12; stage B is left as it is.
    void setSecondOrder(double newCutoff) noexcept;
    void reset() noexcept;

    T lowpass(T x) noexcept
    {
        if (!active)
            return x;
        const T y = stageA.lowpass(x);
        return order >= 24 ? stageB.lowpass(y) : y;
    }

    T highpass(T x) noexcept
    {
        if (!active)
            return x;
        const T y = stageA.highpass(x);
        return order >= 24 ? stageB.highpass(y) : y;
    }

    // Every integrator in use holds exactly zero (flushed states are never -0). Fed a zero from
    // rest, a step leaves them at zero, the low-pass answers +0 and the high-pass its input.
    bool atRest() const noexcept
    {
        const T a = orBits(stageA.ic1eq, stageA.ic2eq);
        return isZero(order >= 24 ? orBits(a, orBits(stageB.ic1eq, stageB.ic2eq)) : a);
    }
    // The same results as lowpass() and highpass(), without the arithmetic while the filter
    // rests on silence: for filters whose input is often exactly zero.
    T lowpassFromRest(T x) noexcept
    {
        if (isZero(x) && atRest())
            return active ? T{} : x;
        return lowpass(x);
    }
    T highpassFromRest(T x) noexcept { return isZero(x) && atRest() ? x : highpass(x); }

    double getCutoff() const noexcept { return cutoff; }
    int getOrder() const noexcept { return order; }

private:
    void storeCutoff(double newCutoff) noexcept;
    void designStages(double dampingA, double dampingB) noexcept;
};

using SvfStage = SvfStageOf<double>;
using Butterworth = ButterworthOf<double>;
// Two channels through one design, e.g. left and right of a stereo pair.
using ButterworthPair = ButterworthOf<DoublePair>;

extern template struct SvfStageOf<double>;
extern template struct SvfStageOf<DoublePair>;
extern template struct ButterworthOf<double>;
extern template struct ButterworthOf<DoublePair>;

} // namespace skyfold::dsp
