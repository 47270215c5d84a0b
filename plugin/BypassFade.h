#pragma once

#include <cstddef>
#include <vector>

namespace skyfold::plugin
{

// Bypass as a short crossfade between what the engine renders and the bypass outputs: the input
// on the first bed channels (a mono bed takes the input's sum at -3 dB, as the processed fold
// does), every other bed channel and every stem silent. The engine keeps running under the
// bypass, so when bypass ends it resumes from the programme it has been hearing, not from the
// delay lines and detectors of the moment bypass began, which would click however the fade ran.
class BypassFade
{
public:
    static constexpr double fadeSeconds = 0.005;

    // Sizes the store of the bypass outputs for blocks up to `maxBlockSize` samples (may
    // allocate), and starts at the steady state `bypassed`.
    void prepare(double sampleRate, int maxBlockSize, bool bypassed);

    // The block's request. False when the engine cannot run under this block: bypass is on and
    // the block is longer than prepared for, so there is no room to keep the bypass outputs;
    // writeBypass() is then the block's output, and the engine stands still.
    bool start(bool bypassed, int numSamples) noexcept;

    // Whether the block's output is the bypass alone (the engine's analysis is not the
    // output's then).
    bool steadyBypass() const noexcept;

    // The bypass outputs in place over the host's buffer: bed channels 0 … numOut - 1, the first
    // numIn of which start as the input.
    static void writeBypass(float* const* channels, int numIn, int numOut, int numSamples) noexcept;

    // Before the engine overwrites the input: keeps the block's bypass outputs unless the block
    // is steadily processed.
    void keepBypass(const float* const* channels, int numIn, int numOut, int numSamples) noexcept;

    // After the engine: mixes the kept bypass outputs into the bed channels (host order), fades
    // each stem bus, then moves the fade on by the block.
    void mixBed(float* const* bed, int numOut, int numSamples) const noexcept;
    void fadeStem(float* const* stem, int numChannels, int numSamples) const noexcept;
    void advance(int numSamples) noexcept;

private:
    // Whether this block is anything but steadily processed.
    bool mixing() const noexcept;
    // The bypass weight after `step` samples of this block, 0 processed … 1 bypassed.
    float weight(int step) const noexcept;
    std::size_t keptOffset(int ch) const noexcept;

    int length = 1;    // samples of a whole fade
    int position = 0;  // 0 processed … length bypassed
    int direction = 0; // +1 towards bypass, -1 away, 0 still
    int keptChannels = 0;
    int capacity = 0;
    std::vector<float> kept; // bed channel k's bypass output at k * capacity
};

} // namespace skyfold::plugin
