#include "FiniteOutput.h"

#include "Failure.h"
#include "MagnitudeBits.h"

namespace skyfold::render
{
namespace
{

bool allFinite(const float* samples, int numSamples)
{
    return largestMagnitudeBits(samples, numSamples) < nonFiniteBits;
}

[[noreturn]] void failChannel(const juce::String& channel)
{
    failFile("the render produced a sample that is not a number or infinite in " + channel +
             "; no file was written");
}

} // namespace

void requireFiniteOutput(const RenderedBlock& block, const BedFormat& bed)
{
    for (int ch = 0; ch < block.bedChannels; ++ch)
        if (!allFinite(block.bed[ch], block.numSamples))
            failChannel("bed channel " + (ch < bed.numChannels()
                                              ? juce::String(bed.channels[(size_t)ch].label)
                                              : juce::String(ch + 1)));
    for (int s = 0; s < numStems; ++s)
        for (int ch = 0; ch < block.stemChannels[(size_t)s]; ++ch)
            if (block.stems[(size_t)s] != nullptr &&
                !allFinite(block.stems[(size_t)s][ch], block.numSamples))
                failChannel(juce::String(stemFormat(static_cast<Stem>(s)).name) + " stem channel " +
                            juce::String(ch + 1));
}

} // namespace skyfold::render
