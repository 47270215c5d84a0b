#pragma once

#include "Butterworth.h"

namespace qmsk
{

// Stereo 4th-order Linkwitz-Riley split: low plus high is an allpass copy of the input.
struct Lr4Crossover
{
    struct Bands
    {
        double lowLeft;
        double lowRight;
        double highLeft;
        double highRight;
    };

    double sampleRate = 48000.0;
    double cutoff = 200.0;
    // Constructed as LR4 at the crossover frequency, so prepare alone gives a working split.
    Butterworth lowLeft{48000.0, 200.0, 24, false, {}, {}};
    Butterworth lowRight{48000.0, 200.0, 24, false, {}, {}};
    Butterworth highLeft{48000.0, 200.0, 24, false, {}, {}};
    Butterworth highRight{48000.0, 200.0, 24, false, {}, {}};

    void prepare(double newSampleRate);
    // Clamped to [20 Hz, 0.45 fs]; at the top the filters go inactive and all goes to the low band.
    void setCutoff(double frequency);
    void reset();

    Bands split(double left, double right)
    {
        // An inactive high-pass would pass its input; the high band must be silent then instead.
        return {lowLeft.lowpass(left), lowRight.lowpass(right),
                highLeft.active ? highLeft.highpass(left) : 0.0,
                highRight.active ? highRight.highpass(right) : 0.0};
    }

private:
    template <typename Fn> void forEachFilter(Fn&& fn)
    {
        for (Butterworth* filter : {&lowLeft, &lowRight, &highLeft, &highRight})
            fn(*filter);
    }
};

} // namespace qmsk
