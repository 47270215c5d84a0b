#pragma once

#include "BedLayouts.h"

#include <juce_core/juce_core.h>

namespace skyfold::ui
{
struct StatusState;

// Name of a bed: by the speakers the host gave it where the engine fits it by them ("5.1.4",
// "Quad", "Bed" for speakers no layout names), else by its channel count: "7.1.4" for 12, "Bed"
// for a count with no common name. The bed texts below name it the same way; a bed of discrete
// channels has no speakers.
juce::String bedLayoutName(int channels, const dsp::BedSpeakers& speakers = {});

// Raw values of the parameters the status page reads. A parameter the tree lacks reads 0.
struct StatusParameters
{
    float stemMode = 0.0f;
    float excludeDirect = 0.0f;
    float excludeAmbience = 0.0f;
    float excludeLfe = 0.0f;
    float bypass = 0.0f;
};

// Stems the complementary mode asks to keep out of the bed, named from the parameters alone so
// the list says what the user chose whether or not the host has enabled the aux buses.
struct StemSelection
{
    bool toAux = false;
    juce::String list; // e.g. "DIRECT / LFE", empty unless toAux
};
StemSelection stemsLeftOutOfBed(const StatusParameters&);

// Published channel count, or before the first block the main bus's current width.
int displayedBedChannels(int publishedCount, int mainBusChannels);

// Brand panel tagline for the bed the host gives.
juce::String taglineFor(int bedChannels, const dsp::BedSpeakers& speakers = {});

// Layout name the "monitor" segment's first choice stands for, and that segment's text.
juce::String monitorBedLabelFor(int bedChannels, const dsp::BedSpeakers& speakers = {});
juce::String monitorSegmentText(const juce::String& bedLabel);

// What the top bar shows about the downmix check.
struct QcStatus
{
    juce::String text; // empty while bypassed
    bool warning = false;

    bool operator==(const QcStatus& other) const
    {
        return warning == other.warning && text == other.text;
    }
    bool operator!=(const QcStatus& other) const { return !(*this == other); }
};
QcStatus topBarQcStatus(const StatusParameters&, bool signalPresent, bool foldInRange);

// Texts of the status band and footer.
juce::String bedMeterCaption(int bedChannels, const dsp::BedSpeakers& speakers = {});
juce::String footerText(const StatusState&);
const char* clipWarningText(const StatusState&); // nullptr when nothing clipped
} // namespace skyfold::ui
