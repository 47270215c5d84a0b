#include "output/BedFormats.h"

#include "BedSpeakers.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace skyfold::render
{

std::uint32_t BedFormat::channelMask() const
{
    std::uint32_t mask = 0;
    for (const auto& channel : channels)
        mask |= channel.waveBit;
    return mask;
}

std::vector<int> BedFormat::fileOrder() const
{
    // WAV files store their channels in ascending order of the speakers' mask bits.
    std::vector<int> order(channels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b)
                     { return channels[(size_t)a].waveBit < channels[(size_t)b].waveBit; });
    return order;
}

std::vector<int> BedFormat::bufferOrder() const
{
    std::vector<int> order;
    for (const auto& channel : channels)
        order.push_back(busLayout.getChannelIndexForType(channel.onBus));
    return order;
}

namespace
{

// The beds delivered as files, each one the WAVE channel mask can name speaker by speaker.
constexpr const char* kDelivered[] = {"7.1.4", "7.1.2", "7.0.4", "7.0.2", "5.1.4",  "5.1.2",
                                      "7.1",   "7.0",   "5.1",   "5.0",   "Stereo", "Mono"};

// BS.1770-4 weighs a speaker between 60 and 120 degrees from the front at ear height by 1.41,
// leaves the LFE out and takes every other speaker as it is.
double loudnessWeightOf(skyfold::dsp::Speaker speaker)
{
    using S = skyfold::dsp::Speaker;
    constexpr S beside[] = {S::Ls, S::Rs, S::Lss, S::Rss, S::Lw, S::Rw};
    if (speaker == S::LFE)
        return 0.0;
    return std::find(std::begin(beside), std::end(beside), speaker) != std::end(beside) ? 1.41
                                                                                        : 1.0;
}

BedFormat formatOf(const skyfold::dsp::BedLayoutInfo& layout)
{
    BedFormat format{juce::String(layout.name).toLowerCase(),
                     skyfold::plugin::channelSetOf(layout),
                     {},
                     layout.hasSpeaker(skyfold::dsp::Speaker::LFE)};
    for (int k = 0; k < layout.count; ++k)
    {
        const auto& speaker =
            skyfold::dsp::speakerInfo(layout.speakers[static_cast<std::size_t>(k)]);
        format.channels.push_back({speaker.name, speaker.waveMask,
                                   skyfold::plugin::channelTypeOf(speaker.speaker), speaker.fold,
                                   loudnessWeightOf(speaker.speaker)});
    }
    return format;
}

} // namespace

const std::vector<BedFormat>& bedFormats()
{
    static const std::vector<BedFormat> formats = []
    {
        std::vector<BedFormat> all;
        for (const char* name : kDelivered)
            if (const auto* layout = skyfold::dsp::findBedLayout(name);
                layout && layout->waveMask() != 0)
                all.push_back(formatOf(*layout));
        return all;
    }();
    return formats;
}

const BedFormat* findBedFormat(const juce::String& name)
{
    const auto& formats = bedFormats();
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const BedFormat& f) { return name == f.name; });
    return found == formats.end() ? nullptr : &*found;
}

juce::String bedFormatNames()
{
    juce::StringArray names;
    for (const auto& format : bedFormats())
        names.add(format.name);
    return names.joinIntoString("|");
}

const char* waveSpeakerName(std::uint32_t maskBit)
{
    // The WAVE_FORMAT_EXTENSIBLE speakers, by mask bit.
    static const char* const speakers[] = {"FL",  "FR",  "FC",  "LFE", "BL",  "BR",
                                           "FLC", "FRC", "BC",  "SL",  "SR",  "TC",
                                           "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};
    const int bit = juce::findHighestSetBit(maskBit);
    return maskBit != 0 && bit < (int)std::size(speakers) ? speakers[bit] : "?";
}

juce::String wavOrderText()
{
    juce::String text;
    for (const auto& format : bedFormats())
    {
        juce::StringArray wave, bed;
        for (const int k : format.fileOrder())
        {
            const auto& channel = format.channels[(size_t)k];
            wave.add(waveSpeakerName(channel.waveBit));
            bed.add(channel.label);
        }
        text << "  " << format.name.paddedRight(' ', 7) << " " << wave.joinIntoString(" ") << "  = "
             << bed.joinIntoString(" ") << "\n";
    }
    return text;
}

juce::String filmOrderText()
{
    juce::String text;
    for (const auto& format : bedFormats())
    {
        juce::StringArray labels;
        for (const auto& channel : format.channels)
            labels.add(channel.label);
        text << "  " << format.name.paddedRight(' ', 7) << " " << labels.joinIntoString(" ")
             << "\n";
    }
    return text;
}

} // namespace skyfold::render
