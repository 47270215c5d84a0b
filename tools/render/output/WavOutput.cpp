#include "output/WavOutput.h"

namespace skyfold::render
{

WavOutput::WavOutput(PendingFile& pending, double sampleRate, std::uint32_t channelMask,
                     std::vector<int> fileOrder, int bitsPerSample)
    : file(pending), writer(file.stream(), sampleRate, static_cast<int>(fileOrder.size()),
                            channelMask, bitsPerSample),
      order(std::move(fileOrder)), reordered(order.size())
{
}

void WavOutput::write(const float* const* channels, int numSamples)
{
    for (size_t k = 0; k < order.size(); ++k)
        reordered[k] = channels[order[k]];
    file.check(writer.write(reordered.data(), numSamples));
}

void WavOutput::finish()
{
    file.check(writer.finish());
}

} // namespace skyfold::render
