#include "Decorrelators.h"
#include "Index.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using skyfold::dsp::AllpassDecorrelator;
using skyfold::dsp::DecorrelatorBank;
using namespace skyfold::test;

std::vector<std::size_t> lineLengths(const AllpassDecorrelator& chain)
{
    std::vector<std::size_t> lengths;
    for (const auto& line : chain.buffers)
        lengths.push_back(line.size());
    return lengths;
}

std::vector<float> impulseResponse(AllpassDecorrelator chain, int length)
{
    std::vector<float> response;
    for (int n = 0; n < length; ++n)
        response.push_back(chain.process(n == 0 ? 1.0f : 0.0f));
    return response;
}

DecorrelatorBank preparedBank(double sampleRate)
{
    DecorrelatorBank bank;
    bank.prepare(sampleRate, 0.0);
    return bank;
}
} // namespace

TEST(DecorrelatorBank, LineLengthsFollowTheRate)
{
    const DecorrelatorBank at48k = preparedBank(48000.0);
    using Lengths = std::vector<std::size_t>;
    EXPECT_EQ(lineLengths(at48k.main[0]), (Lengths{528, 912, 1488, 0}));
    EXPECT_EQ(lineLengths(at48k.micro[0]), (Lengths{11, 18, 29, 47}));
    EXPECT_EQ(lineLengths(at48k.main[7]), (Lengths{1776, 2256, 3216, 0}));
    EXPECT_EQ(lineLengths(at48k.micro[7]), (Lengths{25, 43, 67, 95}));

    std::size_t mainFloats = 0;
    std::size_t allFloats = 0;
    for (int i = 0; i < DecorrelatorBank::kChains; ++i)
        for (int j = 0; j < AllpassDecorrelator::kMaxStages; ++j)
        {
            mainFloats += at48k.main[idx(i)].buffers[idx(j)].size();
            allFloats += at48k.main[idx(i)].buffers[idx(j)].size() +
                         at48k.micro[idx(i)].buffers[idx(j)].size();
        }
    EXPECT_EQ(mainFloats, 40416u);
    EXPECT_EQ(allFloats, 41768u);

    // 0.23 ms at 32 kHz rounds to 7 samples and is held at the 8-sample floor.
    EXPECT_EQ(lineLengths(preparedBank(32000.0).micro[0]), (Lengths{8, 12, 20, 31}));
    EXPECT_EQ(lineLengths(preparedBank(0.0).main[0]), (Lengths{528, 912, 1488, 0}));
}

TEST(DecorrelatorBank, EveryChainIsAnEnergyPreservingAllpass)
{
    // g = 0.6 after preparation, and the ends of the decorrelation control's range.
    for (float gain : {0.6f, 0.15f, 0.75f})
    {
        DecorrelatorBank bank = preparedBank(48000.0);
        if (gain != 0.6f)
            bank.setGain(gain);
        for (int i = 0; i < DecorrelatorBank::kChains; ++i)
            for (const AllpassDecorrelator* chain : {&bank.main[idx(i)], &bank.micro[idx(i)]})
            {
                SCOPED_TRACE(testing::Message() << "gain " << gain << " chain " << i << " stages "
                                                << chain->stageCount);
                const auto response = impulseResponse(*chain, 20 * 48000);
                // Each stage answers -g at once, so the chain starts with (-g)^stages.
                EXPECT_NEAR(response[0], std::pow(-gain, chain->stageCount), 1e-6);
                double energy = 0.0;
                for (float s : response)
                    energy += static_cast<double>(s) * s;
                EXPECT_NEAR(energy, 1.0, 1e-4);
            }
    }
}

TEST(DecorrelatorBank, MainChainAnswersAtOnceThenAfterItsShortestLine)
{
    const auto response = impulseResponse(preparedBank(48000.0).main[0], 2000);
    EXPECT_NEAR(response[0], -0.216f, 1e-6f);
    for (int n = 1; n < 528; ++n)
        ASSERT_EQ(response[idx(n)], 0.0f) << n;
    EXPECT_NE(response[528], 0.0f);
}

TEST(DecorrelatorBank, SilenceAfterSignalDecaysToExactZero)
{
    DecorrelatorBank bank = preparedBank(48000.0);
    AllpassDecorrelator& chain = bank.main[7]; // the longest lines
    for (float s : whiteNoise(48000))
        chain.process(s);
    float last = 1.0f;
    for (int n = 0; n < 20 * 48000; ++n)
    {
        last = chain.process(0.0f);
        ASSERT_NE(std::fpclassify(last), FP_SUBNORMAL);
    }
    EXPECT_EQ(last, 0.0f);
    for (const auto& line : chain.buffers)
        for (float stored : line)
            ASSERT_EQ(stored, 0.0f);
}

TEST(DecorrelatorBank, ResetReturnsEveryChainToItsFreshResponse)
{
    const DecorrelatorBank fresh = preparedBank(48000.0);
    DecorrelatorBank used = fresh;
    const auto noise = whiteNoise(5000);
    for (int i = 0; i < DecorrelatorBank::kChains; ++i)
        for (float s : noise)
        {
            used.main[idx(i)].process(s);
            used.micro[idx(i)].process(s);
        }
    used.reset();
    for (int i = 0; i < DecorrelatorBank::kChains; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(impulseResponse(used.main[idx(i)], 8000),
                  impulseResponse(fresh.main[idx(i)], 8000));
        EXPECT_EQ(impulseResponse(used.micro[idx(i)], 200),
                  impulseResponse(fresh.micro[idx(i)], 200));
    }
}

TEST(AllpassDecorrelator, UnpreparedStagesPassTheSignal)
{
    AllpassDecorrelator chain;
    chain.stageCount = 4;
    for (float s : whiteNoise(64))
        ASSERT_EQ(chain.process(s), s);
}

// The block path runs its stages in one pass between line wraps: it must give what the
// sample-by-sample path gives, bit for bit, over blocks shorter and longer than the lines.
TEST(AllpassDecorrelator, BlocksMatchSampleBySample)
{
    const auto noise = whiteNoise(6000);
    for (const int block : {1, 7, 64, 600, 2000})
        for (int i = 0; i < DecorrelatorBank::kChains; ++i)
        {
            DecorrelatorBank bySample = preparedBank(44100.0);
            DecorrelatorBank byBlock = bySample;
            for (auto set : {&DecorrelatorBank::main, &DecorrelatorBank::micro})
            {
                AllpassDecorrelator& single = (bySample.*set)[idx(i)];
                AllpassDecorrelator& blocked = (byBlock.*set)[idx(i)];
                std::vector<float> expected;
                for (float s : noise)
                    expected.push_back(single.process(s));
                std::vector<float> actual = noise;
                for (std::size_t start = 0; start < actual.size(); start += idx(block))
                    blocked.processBlock(
                        actual.data() + start,
                        static_cast<int>(std::min(idx(block), actual.size() - start)));
                ASSERT_EQ(actual, expected) << "block " << block << " chain " << i;
                EXPECT_EQ(blocked.writeIndex, single.writeIndex);
            }
        }
}
