#pragma once

#include "BedLayouts.h"
#include "FieldFrame.h"
#include "SeqLock.h"

#include <atomic>

namespace skyfold::plugin
{

// The engine's analysis as the editor sees it: the whole frame of one block, published by the
// audio thread after every block and read on the editor's timer, plus the few values the
// processor fills in itself.
struct PublishedFrame
{
    SeqLock<dsp::FieldFrame> frame;

    // Filled by the processor itself, not from the engine.
    std::atomic<bool> directBusActive{false};
    std::atomic<bool> ambienceBusActive{false};
    std::atomic<bool> lfeBusActive{false};
    std::atomic<double> hostSampleRate{48000.0};
    std::atomic<int> bedChannelCount{0};
    // The speakers of the main output as the host last set them (a count of 0: discrete
    // channels), published where the layout changes so the editor names them.
    SeqLock<dsp::BedSpeakers> bedSpeakers;
};

} // namespace skyfold::plugin
