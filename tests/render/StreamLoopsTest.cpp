#include "qc/StreamLoops.h"
#include "qc/MagnitudeBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using skyfold::render::VectorUnit;

// Samples of every kind a bed can hold: ordinary ones, silence of either sign, full scale and
// beyond, the smallest, and those that are not finite.
std::vector<float> mixedSamples(int count)
{
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.5f,
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    std::vector<float> samples((std::size_t)count);
    for (auto& sample : samples)
        sample = random() % 9 == 0 ? specials[random() % 8] : level(random);
    return samples;
}

// Over lengths below, at and past a vector, from an unaligned start, the vector unit of this
// processor finds the portable unit's peak, clip count and sums, bit for bit.
TEST(StreamLoops, EachVectorUnitGivesThePortableResults)
{
    const auto samples = mixedSamples(1031);
    const VectorUnit widest = skyfold::render::widestVectorUnit();
    const std::int32_t fullScale = skyfold::render::magnitudeBits(0.99f);
    for (const int count : {0, 1, 3, 8, 17, 1030})
    {
        SCOPED_TRACE(count);
        const float* from = samples.data() + 1;
        const auto portable =
            skyfold::render::scanPeaks(from, count, 7, fullScale, VectorUnit::portable);
        const auto wide = skyfold::render::scanPeaks(from, count, 7, fullScale, widest);
        EXPECT_EQ(wide.widest, portable.widest);
        EXPECT_EQ(wide.atFullScale, portable.atFullScale);

        std::vector<double> portableSum((std::size_t)count, 0.25), wideSum = portableSum;
        skyfold::render::addScaled(portableSum.data(), from, 0.70710678118654752, count,
                                   VectorUnit::portable);
        skyfold::render::addScaled(wideSum.data(), from, 0.70710678118654752, count, widest);
        EXPECT_TRUE(count == 0 ||
                    std::memcmp(portableSum.data(), wideSum.data(), portableSum.size() * 8) == 0);
    }
    // And the scan sees what is there: the NaN above every magnitude, and the clips.
    const auto all = skyfold::render::scanPeaks(samples.data(), 1031, 0, fullScale, widest);
    EXPECT_EQ(all.widest, skyfold::render::magnitudeBits(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_GT(all.atFullScale, 0);
}

} // namespace
