#include "qc/ClampCounts.h"

#include "output/BedFormats.h"

namespace skyfold::render
{

std::vector<ClampedChannel> clampedChannels(const skyfold::dsp::UpmixEngine::ClampCounts& counts,
                                            const std::array<bool, numStems>& stemsWritten)
{
    std::vector<ClampedChannel> clamped;
    auto add = [&](const juce::String& output, const juce::String& label, std::uint64_t count)
    {
        if (count > 0)
            clamped.push_back({output, label, static_cast<juce::int64>(count)});
    };
    // The frame is computed in the 7.1.4 bed's channel order.
    const auto& frame = *findBedFormat("7.1.4");
    for (size_t c = 0; c < (size_t)skyfold::dsp::bed::kChannels; ++c)
        add("bed", frame.channels[c].label, counts[c]);
    size_t next = skyfold::dsp::bed::kChannels;
    for (int s = 0; s < numStems; ++s)
    {
        const auto& format = stemFormat(static_cast<Stem>(s));
        const int channels = juce::countNumberOfBits(format.channelMask);
        for (int ch = 0; ch < channels; ++ch, ++next)
            if (stemsWritten[(size_t)s])
                add(format.name, channels == 1 ? "M" : ch == 0 ? "L" : "R", counts[next]);
    }
    return clamped;
}

} // namespace skyfold::render
