#include "Meters.h"

#include "BedRouting.h"
#include "Caption.h"
#include "Colours.h"
#include "StatusState.h"

namespace skyfold::ui
{
namespace
{
constexpr float inputLeft = 262.0f;
constexpr float bedLeft = 352.0f;
constexpr int maxBedMeters = 12;
constexpr float inset = 1.4f;
constexpr float auxGap = 6.0f; // pitch beyond a full meter width

// Bed meter `index` shows the engine's bed row of that index, which plays on the host channel
// the routing gives it: that channel's speaker names the meter.
const char* bedMeterLabel(const StatusState& s, const dsp::BedRouting& routing, bool bySpeaker,
                          int index)
{
    const int channel = routing.hostChannel[static_cast<std::size_t>(index)];
    if (bySpeaker)
        return dsp::speakerInfo(s.bedSpeakers.speakers[static_cast<std::size_t>(channel)]).name;
    return dsp::bedChannelNameForWidth(s.bedChannels, channel);
}
} // namespace

MeterGeometry meterGeometry(bool expanded)
{
    if (expanded)
        return {22.0f, 8.0f, 30.0f, 296.0f};
    return {18.0f, 6.0f, 24.0f, 268.0f};
}

float auxMetersLeft(const PageView& view)
{
    // Three meters 4 px narrower than the others with two gaps: the block ends flush with the
    // content column, like the top bar and the rules above it.
    const float width = meterGeometry(view.expanded).width;
    return view.contentRight() - (3.0f * (width - 4.0f) + 2.0f * (auxGap + 4.0f));
}

juce::Rectangle<float> meterBar(juce::Rectangle<float> frame, float levelDb)
{
    const float innerHeight = juce::jmax(frame.getHeight() - 2.0f * inset, 0.0f);
    const float innerWidth = juce::jmax(frame.getWidth() - 2.0f * inset, 0.0f);
    const float fill = juce::jlimit(0.0f, 1.0f, (levelDb + 60.0f) / 60.0f) * innerHeight;
    return {frame.getX() + inset, frame.getY() + inset + innerHeight - fill, innerWidth, fill};
}

MeterBank meterBank(const StatusState& s, const PageView& view)
{
    const auto geo = meterGeometry(view.expanded);
    MeterBank bank;
    const auto add =
        [&](float x, float width, float level, juce::Colour bar, const char* label = nullptr)
    {
        bank.meters[static_cast<std::size_t>(bank.count++)] = {
            {x, geo.top, width, geo.height()}, level, bar, label};
    };

    add(inputLeft, geo.width, s.frame.inputPeakDb[0], view.accent);
    add(inputLeft + geo.width + geo.inputGap, geo.width, s.frame.inputPeakDb[1], view.accent);

    const int bedMeters = juce::jlimit(1, maxBedMeters, s.bedChannels);
    const auto routing = dsp::routeBed(s.bedSpeakers, s.bedChannels);
    const bool bySpeaker = dsp::routesBySpeaker(s.bedSpeakers, s.bedChannels);
    for (int i = 0; i < bedMeters; ++i)
        add(bedLeft + static_cast<float>(i) * geo.outputPitch, geo.width,
            s.frame.outputPeakDb[static_cast<std::size_t>(i)], view.accent,
            bedMeterLabel(s, routing, bySpeaker, i));

    // Direct shows its louder side, so one meter per aux bus follows that bus's flag.
    const std::array<std::pair<float, bool>, 3> aux{{
        {juce::jmax(s.frame.directAuxPeakDb[0], s.frame.directAuxPeakDb[1]), s.directBusActive},
        {s.frame.ambienceAuxPeakDb, s.ambienceBusActive},
        {s.frame.lfeAuxPeakDb, s.lfeBusActive},
    }};
    const float auxLeft = auxMetersLeft(view);
    for (std::size_t j = 0; j < aux.size(); ++j)
        add(auxLeft + static_cast<float>(j) * (geo.width + auxGap), geo.width - 4.0f, aux[j].first,
            aux[j].second ? view.accent : Colours::hair);
    return bank;
}

void paintMeters(juce::Graphics& g, const MeterBank& bank, const PageView& view)
{
    const auto geo = meterGeometry(view.expanded);
    for (const auto& meter : bank)
    {
        // Frames lie on whole pixels, where the integer fills give the same pixels for less work.
        const auto frame = meter.frame.toNearestInt();
        g.setColour(Colours::cream);
        g.fillRect(frame);
        g.setColour(Colours::ink);
        g.drawRect(frame, 1);
        g.setColour(meter.bar);
        g.fillRect(meterBar(meter.frame, meter.levelDb));

        if (meter.label != nullptr && *meter.label != 0)
            drawCaption(g, meter.label,
                        {meter.frame.getX() - 6.0f, geo.bottom + 1.0f, geo.width + 12.0f, 13.0f},
                        juce::Justification::centred, Colours::mute, 9.5f);
    }
}
} // namespace skyfold::ui
