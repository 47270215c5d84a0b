#pragma once

#include <cmath>

namespace qmsk
{

// Second-order peaking equaliser in transposed direct form II.
struct PeakingSection
{
    double sampleRate = 48000.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    // Sets the rate, clears the state and starts as an identity (0 dB).
    void prepare(double newSampleRate);
    // Centre held at 0.45 fs or below. At 0 dB the section passes its input exactly.
    void setPeak(double frequency, double q, double gainDb);
    void reset() { z1 = z2 = 0.0; }

    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = flush(b1 * x - a1 * y + z2);
        z2 = flush(b2 * x - a2 * y);
        return y;
    }

private:
    static double flush(double state) { return std::abs(state) < 1e-24 ? 0.0 : state; }
};

} // namespace qmsk
