#pragma once

#include "BedLayouts.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace skyfold::plugin
{

// The host framework's channel types for the engine's speakers, and back.
juce::AudioChannelSet::ChannelType channelTypeOf(dsp::Speaker speaker);

// The speakers of a host's bed, in its channel order. A bed of discrete channels (or none) gives
// a count of 0: it is taken by its width. False when a channel is no speaker the table knows.
bool bedSpeakersOf(const juce::AudioChannelSet& set, dsp::BedSpeakers& bed);

// Whether the processor can serve this main output: up to 16 channels of discrete channels, or
// speakers it knows with a front pair to carry the source.
bool servesBed(const juce::AudioChannelSet& set);

juce::AudioChannelSet channelSetOf(const dsp::BedLayoutInfo& layout);

} // namespace skyfold::plugin
