#pragma once

#include "BlockMath.h"

#include <algorithm>
#include <array>
#include <vector>

namespace skyfold::dsp
{

// A chain of up to four Schroeder allpass stages: flat magnitude, the delay spread over phase.
struct AllpassDecorrelator
{
    static constexpr int kMaxStages = 4;

    double sampleRate = 48000.0;
    int stageCount = 0;
    float gain = 0.6f; // allpass coefficient g of every stage
    std::array<std::vector<float>, kMaxStages> buffers;
    std::array<std::size_t, kMaxStages> writeIndex{};

    // Sizes one line per stage from its delay in milliseconds (at least 8 samples) and clears it.
    void prepare(double newSampleRate, const double* delaysMs, int stages);
    void reset() noexcept;

    float process(float x) noexcept
    {
        float s = x;
        for (std::size_t j = 0; j < stages(); ++j)
        {
            std::vector<float>& line = buffers[j];
            if (line.empty())
                continue;
            const std::size_t p = writeIndex[j];
            s = step(line[p], s, gain);
            writeIndex[j] = p + 1 == line.size() ? 0 : p + 1;
        }
        return flushBelow(s, 1e-20f);
    }

    // The same as process() on each of the n samples of x, in place. Between two wraps of a
    // line every sample touches its own slot, so the inner loops carry no dependency. A chain
    // whose lines are all at least n long wraps each at most once here: its stages run in one
    // pass over the samples between wraps. Shorter lines would cut that pass into runs too
    // short to vectorise, so they run stage by stage.
    void processBlock(float* x, int n) noexcept
    {
        if (n <= shortestLine())
        {
            switch (stageCount)
            {
                case 1:
                    processRuns<1>(x, n);
                    return;
                case 2:
                    processRuns<2>(x, n);
                    return;
                case 3:
                    processRuns<3>(x, n);
                    return;
                case 4:
                    processRuns<4>(x, n);
                    return;
                default:
                    break;
            }
        }
        processStages(x, n);
    }

private:
    std::size_t stages() const { return static_cast<std::size_t>(stageCount); }

    // The shortest line in use; 0 when there is none or one has no storage (before preparation).
    int shortestLine() const
    {
        int shortest = 0;
        for (std::size_t j = 0; j < stages(); ++j)
        {
            const int length = static_cast<int>(buffers[j].size());
            shortest = j == 0 ? length : std::min(shortest, length);
        }
        return shortest;
    }

    void processStages(float* x, int n) noexcept
    {
        for (std::size_t j = 0; j < stages(); ++j)
        {
            std::vector<float>& line = buffers[j];
            const int length = static_cast<int>(line.size());
            int p = static_cast<int>(writeIndex[j]);
            // A local copy of the gain: the stores below cannot change it, so the loop vectorises.
            const float g = gain;
            for (int i = 0; length > 0 && i < n;)
            {
                const int run = std::min(n - i, length - p);
                float* const slots = line.data() + p;
                float* const samples = x + i;
                for (int t = 0; t < run; ++t)
                    samples[t] = step(slots[t], samples[t], g);
                p = p + run == length ? 0 : p + run;
                i += run;
            }
            writeIndex[j] = static_cast<std::size_t>(p);
        }
        for (int i = 0; i < n; ++i)
            x[i] = flushBelow(x[i], 1e-20f);
    }

    template <std::size_t Stages> void processRuns(float* x, int n) noexcept
    {
        // A local copy of the gain: the stores below cannot change it.
        const float g = gain;
        for (int i = 0; i < n;)
        {
            int run = n - i;
            std::array<float*, Stages> slots;
            for (std::size_t j = 0; j < Stages; ++j)
            {
                const int length = static_cast<int>(buffers[j].size());
                run = std::min(run, length - static_cast<int>(writeIndex[j]));
                slots[j] = buffers[j].data() + writeIndex[j];
            }
            float* const samples = x + i;
            for (int t = 0; t < run; ++t)
            {
                float s = samples[t];
                for (std::size_t j = 0; j < Stages; ++j)
                    s = step(slots[j][t], s, g);
                samples[t] = flushBelow(s, 1e-20f);
            }
            for (std::size_t j = 0; j < Stages; ++j)
            {
                const std::size_t p = writeIndex[j] + static_cast<std::size_t>(run);
                writeIndex[j] = p == buffers[j].size() ? 0 : p;
            }
            i += run;
        }
    }

    // One Schroeder allpass stage: returns its output and stores what the line gives back later.
    static float step(float& slot, float s, float gain) noexcept
    {
        const float v = slot - gain * s;
        slot = flushBelow(gain * v + s, 1e-20f);
        return v;
    }
};

// Eight long chains that decorrelate and eight short ones for a finer, less smeared blend,
// paired by feed index.
struct DecorrelatorBank
{
    static constexpr int kChains = 8;
    static constexpr int kMainStages = 3;
    static constexpr int kMicroStages = 4;

    // Mutually prime stage delays in milliseconds, one row per chain.
    static constexpr double delays[kChains][kMainStages] = {
        {11, 19, 31}, {13, 23, 37}, {17, 29, 41}, {19, 31, 43},
        {23, 37, 53}, {29, 41, 59}, {31, 43, 61}, {37, 47, 67},
    };
    static constexpr double microDelays[kChains][kMicroStages] = {
        {0.23, 0.37, 0.61, 0.97}, {0.27, 0.43, 0.71, 1.13}, {0.31, 0.53, 0.83, 1.31},
        {0.37, 0.61, 0.97, 1.49}, {0.41, 0.67, 1.03, 1.61}, {0.43, 0.73, 1.19, 1.73},
        {0.47, 0.79, 1.27, 1.87}, {0.53, 0.89, 1.39, 1.97},
    };

    std::array<AllpassDecorrelator, kChains> main;
    std::array<AllpassDecorrelator, kChains> micro;

    // The second argument is accepted for the engine's call and does not change the design.
    void prepare(double newSampleRate, double unused);
    void reset() noexcept;
    void setGain(float newGain) noexcept;
};

} // namespace skyfold::dsp
