#include "FrameTranspose.h"
#include "Index.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using skyfold::test::idx;

constexpr std::size_t kChannels = 12;
constexpr float kUntouched = -7.0f;

// Every width and every length around the four-by-four blocks: each written channel holds its
// frames' values from the offset on, and nothing else is touched.
TEST(FrameTranspose, WritesEachChannelOfEachFrameAndNothingElse)
{
    constexpr int kOffset = 3;
    constexpr int kBuffer = 16;
    for (int width = 0; width <= int(kChannels); ++width)
        for (int n = 0; n <= 9; ++n)
        {
            std::vector<std::array<float, kChannels>> frames(idx(n));
            for (std::size_t i = 0; i < frames.size(); ++i)
                for (std::size_t c = 0; c < kChannels; ++c)
                    frames[i][c] = float(100 * i + c);
            std::vector<std::vector<float>> out(kChannels, std::vector<float>(kBuffer, kUntouched));
            std::vector<float*> pointers;
            for (auto& channel : out)
                pointers.push_back(channel.data());
            skyfold::dsp::transposeInto(frames.data(), n, pointers.data(), width, kOffset);
            for (int c = 0; c < int(kChannels); ++c)
                for (int k = 0; k < kBuffer; ++k)
                {
                    const bool written = c < width && k >= kOffset && k < kOffset + n;
                    const float expected = written ? frames[idx(k - kOffset)][idx(c)] : kUntouched;
                    ASSERT_EQ(out[idx(c)][idx(k)], expected)
                        << "width " << width << " frames " << n << " channel " << c << " at " << k;
                }
        }
}
} // namespace
