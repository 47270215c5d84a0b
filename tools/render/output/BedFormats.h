#pragma once

#include "BedLayouts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace skyfold::render
{

// How one bed channel enters the ITU stereo fold.
using FoldRole = skyfold::dsp::StereoFold;

struct BedChannel
{
    const char* label;
    std::uint32_t waveBit; // the file's speaker: its WAVE_FORMAT_EXTENSIBLE mask bit
    // The speaker as the processor's bus layout names it: hosts find a bed channel in the
    // buffer by this type, not by its position.
    juce::AudioChannelSet::ChannelType onBus;
    FoldRole fold;
    // Its weight in the loudness of the bed: 1.41 beside the listener, 0 for the LFE.
    double loudnessWeight;
};

// A bed the renderer can write: the layout it asks of the processor's main output, and its
// channels in the order the processor renders them.
struct BedFormat
{
    juce::String name;
    juce::AudioChannelSet busLayout;
    std::vector<BedChannel> channels;
    bool hasLfe = false;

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

// The WAVE_FORMAT_EXTENSIBLE name of the speaker of one mask bit ("SL" for 0x200), or "?".
const char* waveSpeakerName(std::uint32_t maskBit);

// One line per bed: its file's channels in WAV order, as mask speakers and as bed channels.
juce::String wavOrderText();

// One line per bed: its channels in film order, the bed's own (L R C LFE, then the surrounds
// and heights).
juce::String filmOrderText();

} // namespace skyfold::render
