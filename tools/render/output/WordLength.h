#pragma once

#include "system/VectorUnit.h"

#include <cstdint>
#include <vector>

namespace skyfold::render
{

enum class Dither
{
    tpdf, // triangular noise of +-1 LSB peak, added before the rounding
    none
};

// The values a file stores for float samples: 32-bit float leaves them as they are; 16- and
// 24-bit PCM scales by 2^(bits-1), rounds half to even and keeps the codes -2^(bits-1) to
// 2^(bits-1)-1, so the result is code / 2^(bits-1), exactly what a reader of the file gets back.
// With TPDF dither each sample's noise is drawn from its channel's seed and its index in the
// channel, so a render is the same every time however it is cut into blocks. Full scale and silence
// stay exact: a sample at or beyond +-1 takes the extreme code and a sample of exactly zero stays
// zero, neither dithered (digital silence does not turn into noise). Samples that are not finite
// are left for the QC to find.
class WordLength
{
public:
    // `seedBase` tells the outputs of a render apart: channel k's seed is a hash of
    // seedBase * 64 + k + 1. `unit` is for the tests, which hold the two units to the same bits.
    WordLength(int bits, Dither dither, int numChannels, std::uint32_t seedBase,
               VectorUnit unit = widestVectorUnit());

    bool changesSamples() const { return bits != 32; }
    // The stored values of `numSamples` samples of channel `channel`, in place, in order.
    void store(float* samples, int numSamples, int channel);

    // The largest stored magnitude of a positive sample: full scale in the file.
    static float fullScale(int bits);

private:
    const int bits;
    const Dither dither;
    const VectorUnit unit;
    std::vector<std::uint32_t> keys;   // per channel, from its seed
    std::vector<std::uint32_t> placed; // per channel, the samples stored so far
};

} // namespace skyfold::render
