#pragma once

#include "Butterworth.h"

#include <initializer_list>

namespace skyfold::dsp
{

// Stereo 4th-order Linkwitz-Riley split: low plus high is an allpass copy of the input.
// Each band is two identical sqrt(2) sections. The first sections of the two bands see the same
// input through the same design, so one set of integrators serves both; left and right run as
// the two lanes of each section.
struct Lr4Crossover
{
    struct Bands
    {
        double lowLeft;
        double lowRight;
        double highLeft;
        double highRight;
    };

    // Sets the rate, clears the state and designs the split at the stored cutoff.
    void prepare(double newSampleRate);
    // Clamped to [20 Hz, 0.45 fs]; at the top the filters go inactive and all goes to the low band.
    void setCutoff(double frequency);
    void reset() noexcept;
    // The corner as clamped.
    double getCutoff() const noexcept { return cutoff; }

    Bands split(double left, double right) noexcept
    {
        // Inactive, the low band passes the input and the high band is silent.
        if (!active)
            return {left, right, 0.0, 0.0};
        const auto firstBands = first.split({left, right});
        const DoublePair low = lowSecond.lowpass(firstBands.low);
        const DoublePair high = highSecond.highpass(firstBands.high);
        return {low.left(), low.right(), high.left(), high.right()};
    }

private:
    double sampleRate = 48000.0;
    double cutoff = 200.0;
    bool active = false; // false before prepare and at the top of the range
    SvfStageOf<DoublePair> first;
    SvfStageOf<DoublePair> lowSecond;
    SvfStageOf<DoublePair> highSecond;

    void design();
    template <typename Fn> void forEachStage(Fn&& fn)
    {
        for (SvfStageOf<DoublePair>* stage : {&first, &lowSecond, &highSecond})
            fn(*stage);
    }
};

} // namespace skyfold::dsp
