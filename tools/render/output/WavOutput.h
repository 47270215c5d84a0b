#pragma once

#include "output/PendingFile.h"
#include "output/WavWriter.h"

#include <vector>

namespace skyfold::render
{

// A WAV output written into a pending file: channels arrive in the processor's order and are
// stored in the file's order.
class WavOutput
{
public:
    // `fileOrder[k]` is the processor channel that file channel k carries.
    WavOutput(PendingFile& file, double sampleRate, std::uint32_t channelMask,
              std::vector<int> fileOrder, int bitsPerSample);

    void write(const float* const* channels, int numSamples);
    // Completes the header; the file's transaction moves it into place.
    void finish();

private:
    PendingFile& file;
    WavWriter writer;
    const std::vector<int> order;
    std::vector<const float*> reordered;
};

} // namespace skyfold::render
