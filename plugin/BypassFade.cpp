#include "BypassFade.h"

#include <algorithm>
#include <cmath>

namespace skyfold::plugin
{

namespace
{

// The mono bed's fold of the two sides: the same -3 dB the engine's mono fold applies.
constexpr float monoFold = 0.70710678f;
// Every bed channel can carry the input.
constexpr int maxKeptChannels = 16;

// How many bed channels carry something in bypass: the input's, or the one mono sum.
int bypassChannels(int numIn, int numOut)
{
    return std::min(numOut == 1 && numIn >= 2 ? 1 : std::min(numIn, numOut), maxKeptChannels);
}

} // namespace

void BypassFade::prepare(double sampleRate, int maxBlockSize, bool bypassed)
{
    length = std::max(1, static_cast<int>(std::lround(sampleRate * fadeSeconds)));
    position = bypassed ? length : 0;
    direction = 0;
    capacity = std::max(0, maxBlockSize);
    kept.assign(static_cast<std::size_t>(capacity) * maxKeptChannels, 0.0f);
}

bool BypassFade::start(bool bypassed, int numSamples) noexcept
{
    const int target = bypassed ? length : 0;
    const bool roomToKeep = numSamples <= capacity;
    if (!roomToKeep)
        position = target; // switch at once
    direction = target > position ? 1 : (target < position ? -1 : 0);
    return roomToKeep || !bypassed;
}

bool BypassFade::steadyBypass() const noexcept
{
    return direction == 0 && position == length;
}

bool BypassFade::mixing() const noexcept
{
    return direction != 0 || position != 0;
}

void BypassFade::writeBypass(float* const* channels, int numIn, int numOut, int numSamples) noexcept
{
    if (numOut == 1 && numIn >= 2)
        for (int i = 0; i < numSamples; ++i)
            channels[0][i] = (channels[0][i] + channels[1][i]) * monoFold;
    for (int ch = bypassChannels(numIn, numOut); ch < numOut; ++ch)
        std::fill_n(channels[ch], numSamples, 0.0f);
}

std::size_t BypassFade::keptOffset(int ch) const noexcept
{
    return static_cast<std::size_t>(ch) * static_cast<std::size_t>(capacity);
}

void BypassFade::keepBypass(const float* const* channels, int numIn, int numOut,
                            int numSamples) noexcept
{
    keptChannels = 0;
    if (!mixing())
        return;
    keptChannels = bypassChannels(numIn, numOut);
    for (int ch = 0; ch < keptChannels; ++ch)
    {
        float* out = kept.data() + keptOffset(ch);
        if (numOut == 1 && numIn >= 2)
            for (int i = 0; i < numSamples; ++i)
                out[i] = (channels[0][i] + channels[1][i]) * monoFold;
        else
            std::copy_n(channels[ch], numSamples, out);
    }
}

float BypassFade::weight(int step) const noexcept
{
    const int at = std::clamp(position + direction * step, 0, length);
    return static_cast<float>(at) / static_cast<float>(length);
}

void BypassFade::mixBed(float* const* bed, int numOut, int numSamples) const noexcept
{
    if (!mixing())
        return;
    for (int ch = 0; ch < numOut; ++ch)
    {
        const float* dry = ch < keptChannels ? kept.data() + keptOffset(ch) : nullptr;
        if (steadyBypass())
        {
            // Exactly the bypass outputs, whatever the engine wrote underneath.
            if (dry != nullptr)
                std::copy_n(dry, numSamples, bed[ch]);
            else
                std::fill_n(bed[ch], numSamples, 0.0f);
            continue;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            const float w = weight(i + 1);
            bed[ch][i] = bed[ch][i] * (1.0f - w) + (dry != nullptr ? dry[i] * w : 0.0f);
        }
    }
}

void BypassFade::fadeStem(float* const* stem, int numChannels, int numSamples) const noexcept
{
    if (!mixing())
        return;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (steadyBypass())
            std::fill_n(stem[ch], numSamples, 0.0f);
        else
            for (int i = 0; i < numSamples; ++i)
                stem[ch][i] *= 1.0f - weight(i + 1);
    }
}

void BypassFade::advance(int numSamples) noexcept
{
    position = std::clamp(position + direction * numSamples, 0, length);
    direction = 0;
}

} // namespace skyfold::plugin
