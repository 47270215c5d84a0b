#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Where each channel of the engine's bed frame sits in the host's buffer. The engine writes
// its canonical order (L R C LFE Lss Rss Lrs Rrs Ltf Rtf Ltr Rtr, and the matching narrower
// beds), but this framework orders a channel set by channel type, which puts a 7.1.4 bed's
// rear surrounds after its heights. A bed whose speakers are exactly the canonical ones of
// its width is written by speaker; any other set, or a buffer narrower than the set, by index.
using BedChannelOrder = std::array<int, 16>;

BedChannelOrder bedChannelOrder(const juce::AudioChannelSet& layout, int numBufferChannels);
