#pragma once

#include "BlockMath.h"

namespace qmsk
{

// One second-order state-variable section in the zero-delay-feedback (trapezoidal) form.
struct SvfStage
{
    double sampleRate = 48000.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double k = 0.0; // damping, 1/Q
    double ic1eq = 0.0;
    double ic2eq = 0.0;

    // Coefficients for a cutoff at this section's rate: floored at 5 Hz, capped at 0.475 fs.
    void design(double frequency, double damping);
    void reset() { ic1eq = ic2eq = 0.0; }

    double lowpass(double x)
    {
        double band = 0.0;
        return step(x, band);
    }

    double highpass(double x)
    {
        double band = 0.0;
        const double low = step(x, band);
        return x - k * band - low;
    }

private:
    // Advances the integrators; returns the low-pass output and the band-pass output in band.
    double step(double x, double& band)
    {
        const double t = x - ic2eq;
        band = a1 * ic1eq + a2 * t;
        const double low = ic2eq + a2 * ic1eq + a3 * t;
        ic1eq = flushBelow(2.0 * band - ic1eq, 1e-24);
        ic2eq = flushBelow(2.0 * low - ic2eq, 1e-24);
        return low;
    }
};

// Low- or high-pass of 12 dB/oct (stage A alone) or 24 dB/oct (both stages), chosen per call.
struct Butterworth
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
    SvfStage stageA;
    SvfStage stageB;

    // Sets the rate and clears the state, then designs a true Butterworth at cutoff and order.
    void prepare(double newSampleRate);
    // Sets the rate of the filter and both stages and clears the state; designs nothing.
    void setSampleRate(double newSampleRate);
    // Two identical sqrt(2) sections: order 24 is a 4th-order Linkwitz-Riley (-6 dB at cutoff).
    void setLinkwitzRiley(double newCutoff, int newOrder);
    // One 2nd-order Butterworth section, order 12; stage B is left as it is.
    void setSecondOrder(double newCutoff);
    void reset();

    double lowpass(double x)
    {
        if (!active)
            return x;
        const double y = stageA.lowpass(x);
        return order >= 24 ? stageB.lowpass(y) : y;
    }

    double highpass(double x)
    {
        if (!active)
            return x;
        const double y = stageA.highpass(x);
        return order >= 24 ? stageB.highpass(y) : y;
    }

private:
    void storeCutoff(double newCutoff);
    void designStages(double dampingA, double dampingB);
};

} // namespace qmsk
