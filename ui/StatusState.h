#pragma once

#include "BedLayouts.h"
#include "FieldFrame.h"

#include <juce_core/juce_core.h>

namespace skyfold::ui
{
// The editor's own copy of what the processor publishes after each block, plus the few values
// derived from parameters and buses. Written once per timer tick, read by the page painters, all
// on the message thread. The initial values match the processor's before its first block.
struct StatusState
{
    dsp::FieldFrame frame; // the engine's analysis of one block, whole
    bool stemsToAux = false;
    juce::String stemList;
    int bedChannels = 12;
    dsp::BedSpeakers bedSpeakers; // as the host named them; a count of 0 goes by the width
    double hostSampleRate = 48000.0;
    bool directBusActive = false;
    bool ambienceBusActive = false;
    bool lfeBusActive = false;
    juce::String monitorBedLabel; // the layout name last applied to the "monitor" segment
};
} // namespace skyfold::ui
