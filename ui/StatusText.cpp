#include "StatusText.h"

#include "BedRouting.h"
#include "StatusState.h"

#include <array>
#include <utility>

namespace skyfold::ui
{
namespace
{
constexpr const char* kGenericBed = "Bed";

bool isOn(float rawValue)
{
    return rawValue > 0.5f;
}

const juce::String& separator()
{
    static const juce::String dot(juce::CharPointer_UTF8("  ·  "));
    return dot;
}
} // namespace

juce::String bedLayoutName(int channels, const dsp::BedSpeakers& speakers)
{
    // Named the way the engine fits it, so the name and the meters agree.
    if (!dsp::routesBySpeaker(speakers, channels))
        return dsp::bedLayoutNameForWidth(channels);
    const auto* layout = dsp::findBedLayout(speakers);
    return layout != nullptr ? layout->name : kGenericBed;
}

StemSelection stemsLeftOutOfBed(const StatusParameters& p)
{
    const std::array<std::pair<float, const char*>, 3> stems{{
        {p.excludeDirect, "DIRECT"},
        {p.excludeAmbience, "AMBIENCE"},
        {p.excludeLfe, "LFE"},
    }};

    StemSelection selection;
    if (p.stemMode < 0.5f)
        return selection;
    for (const auto& [raw, word] : stems)
        if (isOn(raw))
            selection.list << (selection.list.isEmpty() ? "" : " / ") << word;
    selection.toAux = selection.list.isNotEmpty();
    return selection;
}

int displayedBedChannels(int publishedCount, int mainBusChannels)
{
    return publishedCount >= 1 ? publishedCount : juce::jmax(mainBusChannels, 0);
}

juce::String taglineFor(int bedChannels, const dsp::BedSpeakers& speakers)
{
    const auto name = bedLayoutName(bedChannels, speakers);
    const juce::String head(juce::CharPointer_UTF8("Stereo · "));
    if (bedChannels > 2 && name != kGenericBed)
        return head + name + " bed + objects";
    return head + "bed + objects";
}

juce::String monitorBedLabelFor(int bedChannels, const dsp::BedSpeakers& speakers)
{
    return bedChannels > 2 ? bedLayoutName(bedChannels, speakers) : juce::String(kGenericBed);
}

juce::String monitorSegmentText(const juce::String& bedLabel)
{
    if (bedLabel == kGenericBed)
        return "BED";
    return (bedLabel + " Bed").toUpperCase();
}

QcStatus topBarQcStatus(const StatusParameters& p, bool signalPresent, bool foldInRange)
{
    QcStatus status;
    status.warning = signalPresent && !foldInRange;
    if (isOn(p.bypass))
        return status;
    if (!signalPresent)
        status.text = juce::String(juce::CharPointer_UTF8("DOWNMIX QC: —"));
    else
        status.text = foldInRange ? "DOWNMIX QC: IN RANGE" : "DOWNMIX QC: CHECK";
    return status;
}

juce::String bedMeterCaption(int bedChannels, const dsp::BedSpeakers& speakers)
{
    return bedLayoutName(bedChannels, speakers) + " out";
}

juce::String footerText(const StatusState& s)
{
    return bedLayoutName(s.bedChannels, s.bedSpeakers) + separator() +
           juce::String(s.hostSampleRate / 1000.0, 1) + " kHz" + separator() +
           juce::String(s.bedChannels) + " ch out";
}

const char* clipWarningText(const StatusState& s)
{
    if (s.frame.inputClipped)
        return "CLIP IN";
    return s.frame.outputClipped ? "CLIP OUT" : nullptr;
}
} // namespace skyfold::ui
