#include "AllocationCounter.h"
#include "BinauralMonitor.h"
#include "Butterworth.h"
#include "Decorrelators.h"
#include "Index.h"
#include "Lr4Crossover.h"
#include "MicroPunch.h"
#include "PhaseRotator.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace skyfold::test;

// One of each block, prepared at a rate, with everything the engine calls per sample or block.
struct Blocks
{
    skyfold::dsp::Butterworth filter;
    skyfold::dsp::Lr4Crossover crossover;
    skyfold::dsp::PhaseRotator rotator;
    skyfold::dsp::DecorrelatorBank bank;
    skyfold::dsp::MicroPunch punch;
    skyfold::dsp::BinauralMonitor monitor;

    explicit Blocks(double sampleRate)
    {
        filter.order = 24;
        filter.prepare(sampleRate);
        crossover.prepare(sampleRate);
        crossover.setCutoff(200.0);
        rotator.prepare(sampleRate);
        rotator.setTarget(80.0, -90.0);
        bank.prepare(sampleRate, 0.0);
        punch.prepare(sampleRate);
        punch.setAmountDb(2.0);
        punch.setEnabled(true);
        monitor.prepare(sampleRate);
    }

    void retune(int block)
    {
        filter.setLinkwitzRiley(100.0 + block, 24);
        filter.setSecondOrder(200.0 + block);
        crossover.setCutoff(80.0 + block);
        rotator.setTarget(60.0 + block, -45.0 - block);
        bank.setGain(0.15f + 0.01f * static_cast<float>(block));
    }

    void resetAll()
    {
        filter.reset();
        crossover.reset();
        rotator.reset();
        bank.reset();
        punch.reset();
        monitor.reset();
    }

    // Every block's output for one input sample, in a fixed order.
    std::array<double, 11> run(float x)
    {
        const auto bands = crossover.split(x, -x);
        float left = x, right = -x, centre = 0.5f * x;
        const double punchDb = punch.process(left, right, centre);
        std::array<float, 12> speakers;
        speakers.fill(x);
        float earLeft = 0.0f, earRight = 0.0f;
        monitor.process(speakers.data(), earLeft, earRight);
        return {filter.lowpass(x),
                filter.highpass(x),
                bands.lowLeft,
                bands.highRight,
                rotator.process(x),
                bank.main[3].process(x),
                bank.micro[5].process(x),
                punchDb,
                left,
                earLeft,
                earRight};
    }
};
} // namespace

TEST(BuildingBlocks, NothingAllocatesAfterPreparation)
{
    Blocks blocks(48000.0);
    const auto noise = whiteNoise(4096);
    AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        blocks.retune(block);
        for (int n = 0; n < 512; ++n)
            blocks.run(noise[idx(block * 512 + n)]);
    }
    blocks.resetAll();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(BuildingBlocks, NonPositiveRateMeans48k)
{
    const auto noise = whiteNoise(2048);
    for (double rate : {0.0, -44100.0})
    {
        SCOPED_TRACE(rate);
        Blocks fallback(rate);
        Blocks reference(48000.0);
        for (float s : noise)
            ASSERT_EQ(fallback.run(s), reference.run(s));
    }
}
