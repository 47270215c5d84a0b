#pragma once

namespace skyfold::dsp
{

// Compares, window by window, a headphone render of the bed with one of the source alone and
// turns their disagreement (low correlation, a 4 kHz-up level difference) into a measure 0 ... 1
// that pulls the diffusion back.
struct BinauralGuard
{
    void reset() noexcept;
    // 10 ms windows, at least 16 samples.
    void beginBlock(double sampleRate) noexcept;

    // Adds one sample of the two renders (S = sL + sR, B = bL + bR) and of their high bands.
    // Returns true when the window is full and update() is due.
    bool accumulate(double source, double bed, double sourceHigh, double bedHigh) noexcept
    {
        sourceEnergy += source * source;
        bedEnergy += bed * bed;
        crossEnergy += source * bed;
        sourceHighEnergy += sourceHigh * sourceHigh;
        bedHighEnergy += bedHigh * bedHigh;
        return ++counter >= windowLength;
    }

    // Closes the current window of `counter` samples: moves the measure and the display values
    // and clears the sums. Returns whether the display values moved (both renders were live).
    bool update(double sampleRate) noexcept;

    // guardAmount is the "binauralGuard" setting as 0 ... 1.
    double gainTarget(float guardAmount) const noexcept
    {
        return 1.0 - 0.85 * guardAmount * measure;
    }

    float getMeasure() const noexcept { return measure; }
    // The smoothed correlation and high-band difference (dB) of the two renders.
    float getDisplayCorrelation() const noexcept { return displayCorrelation; }
    float getDisplayComb() const noexcept { return displayComb; }
    // Whether the current window holds samples that update() has not closed yet.
    bool windowOpen() const noexcept { return counter > 0; }

private:
    float measure = 0.0f;
    float displayCorrelation = 1.0f;
    float displayComb = 0.0f;

    // Sums of the current window; a window never spans two blocks.
    double sourceEnergy = 0.0;
    double bedEnergy = 0.0;
    double crossEnergy = 0.0;
    double sourceHighEnergy = 0.0;
    double bedHighEnergy = 0.0;
    int counter = 0;
    int windowLength = 16;
};

} // namespace skyfold::dsp
