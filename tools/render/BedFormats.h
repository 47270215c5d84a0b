#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace skyfold::render
{

// How one bed channel enters the ITU stereo fold.
enum class FoldRole
{
    left,            // straight to the left side
    right,           // straight to the right side
    centre,          // both sides at -3 dB
    leftMinus3,      // left side at -3 dB
    rightMinus3,     // right side at -3 dB
    leftRearHeight,  // left side at -3 dB ("Broad") or -6 dB ("Exact")
    rightRearHeight, // right side likewise
    lfe,             // both sides at -6 dB when the downmix includes the LFE, else not at all
    mono             // the whole mono fold
};

struct BedChannel
{
    const char* label;
    // The file's speaker for this channel. JUCE numbers these so that type - 1 is the
    // speaker's bit in the WAVE_FORMAT_EXTENSIBLE channel mask.
    juce::AudioChannelSet::ChannelType speaker;
    // The same speaker as the processor's bus layout names it: hosts find a bed channel in
    // the buffer by this type, not by its position.
    juce::AudioChannelSet::ChannelType onBus;
    FoldRole fold;
};

// A bed the renderer can write: the layout it asks of the processor's main output, and its
// channels in the order the processor renders them.
struct BedFormat
{
    const char* name;
    juce::AudioChannelSet busLayout;
    std::vector<BedChannel> channels;

    int numChannels() const { return static_cast<int>(channels.size()); }
    std::uint32_t channelMask() const;
    // For each channel of the file, in WAV order, the processor's bed channel it carries.
    std::vector<int> fileOrder() const;
    // For each channel of this bed, its index in the host buffer of the bus layout.
    std::vector<int> bufferOrder() const;
};

const std::vector<BedFormat>& bedFormats();

// The bed called `name`, or nullptr.
const BedFormat* findBedFormat(const juce::String& name);

// "7.1.4|7.1.2|…", for help and error texts.
juce::String bedFormatNames();

} // namespace skyfold::render
