#include "FloatClamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using skyfold::dsp::clampEach;

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Packed and leftover lanes alike must give std::clamp's exact result, including the values a
// plain min/max would get wrong: NaN, both zeros, the bounds themselves and infinities.
TEST(FloatClamp, EveryLaneGivesStdClampBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {nan, -0.0f, 0.0f,  -1.0f, 1.0f,   -1.5f, 1.5f,
                                       inf, -inf,  0.25f, -0.7f, 1e-30f, -nan,  0.999f};
    for (const auto& [lo, hi] : {std::pair{-1.0f, 1.0f}, std::pair{0.0f, 1.0f}})
        for (std::size_t n = 0; n <= values.size(); ++n)
        {
            std::vector<float> x(values.begin(), values.begin() + static_cast<long>(n));
            clampEach(x.data(), static_cast<int>(n), lo, hi);
            for (std::size_t i = 0; i < n; ++i)
            {
                const float expected = std::clamp(values[i], lo, hi);
                EXPECT_TRUE(sameBits(x[i], expected) || (std::isnan(x[i]) && std::isnan(expected)))
                    << "value " << values[i] << " of " << n << " in [" << lo << ", " << hi
                    << "] gave " << x[i];
            }
        }
}
} // namespace
