#include "BedSpeakers.h"
#include "ChoiceSegment.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "Meters.h"
#include "PluginEditor.h"
#include "ProgrammeFeed.h"
#include "StatusText.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

struct HostBed
{
    Set (*set)();
    const char* name;
    std::vector<const char*> meters; // the speaker each bed meter shows, in meter order
};

// Beds the host names by speaker, and one of discrete channels that goes by its width.
// clang-format off
const HostBed kHostBeds[] = {
    {&Set::create5point1point4, "5.1.4", {"L", "R", "C", "LFE", "Ls", "Rs", "Ltf", "Rtf", "Ltr", "Rtr"}},
    {&Set::create5point1point2, "5.1.2", {"L", "R", "C", "LFE", "Ls", "Rs", "Ltm", "Rtm"}},
    {&Set::create7point0point4, "7.0.4", {"L", "R", "C", "Lss", "Rss", "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"}},
    {&Set::create7point0,       "7.0",   {"L", "R", "C", "Lss", "Rss", "Lrs", "Rrs"}},
    {&Set::create5point0,       "5.0",   {"L", "R", "C", "Ls", "Rs"}},
    {&Set::create7point1point2, "7.1.2", {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltm", "Rtm"}},
    {&Set::create7point1point4, "7.1.4", {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"}},
    {&Set::create5point1,       "5.1",   {"L", "R", "C", "LFE", "Ls", "Rs"}},
    {&Set::quadraphonic,        "Quad",  {"L", "R", "Ls", "Rs"}},
    // The speakers the engine feeds are metered first: the top-middle pair stays silent.
    {&Set::create9point1point6, "9.1.6", {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltf", "Rtf", "Ltr", "Rtr"}},
    // Speakers no layout names.
    {[] { return Set::channelSetWithChannels({Set::left, Set::right, Set::LFE}); }, "Bed", {"L", "R", "LFE"}},
    {[] { return Set::discreteChannels(10); }, "7.1.2", {"L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltm", "Rtm"}},
};
// clang-format on

// The host channel the speaker called `name` plays on.
int hostChannelOf(const Set& set, const char* name, int meter)
{
    if (set.isDiscreteLayout())
        return meter; // the width's own layout, in its order
    for (int s = 0; s < skyfold::dsp::kSpeakers; ++s)
    {
        const auto& info = skyfold::dsp::speakerInfo(static_cast<skyfold::dsp::Speaker>(s));
        if (juce::String(info.name) == name && info.speaker != skyfold::dsp::Speaker::M)
            return set.getChannelIndexForType(skyfold::plugin::channelTypeOf(info.speaker));
    }
    return -1;
}

float peakDb(const juce::AudioBuffer<float>& buffer, int channel)
{
    const float peak = buffer.getMagnitude(channel, 0, buffer.getNumSamples());
    return std::max(peak > 0.0f ? 20.0f * std::log10(peak) : -120.0f, -120.0f);
}

// Before the first block and after one, every text that names the bed names the host's layout,
// and each bed meter is labelled with the speaker whose channel it measures.
TEST(HostBedNames, EditorNamesTheHostBedAndEachMeterItsSpeaker)
{
    const skyfold::ui::PageView view{false, 980, 782, juce::Colours::black};
    for (const auto& bed : kHostBeds)
    {
        const Set set = bed.set();
        const auto width = static_cast<int>(bed.meters.size());
        SCOPED_TRACE(bed.name + juce::String(" / ") + juce::String(set.size()) + " ch");
        skyfold::plugin::QuillmoorSkyfoldProcessor processor;
        uitest::ProgrammeFeed feed(processor, set, false);
        ASSERT_EQ(processor.getBus(false, 0)->getCurrentLayout(), set);
        skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);

        for (const bool played : {false, true})
        {
            if (played)
                feed.play(0.3);
            editor.refresh();
            const auto& status = editor.getStatus();
            const juce::String name(bed.name);
            const bool named = name != "Bed";
            EXPECT_EQ(editor.getBrandPanel().getProduct().tagline,
                      utf8("Stereo · ") + (named ? name + " " : "") + "bed + objects");
            EXPECT_EQ(dynamic_cast<skyfold::ui::ChoiceSegment&>(*editor.findControl("monitor"))
                          .getSegment(0)
                          .getButtonText(),
                      named ? name.toUpperCase() + " BED" : "BED");
            EXPECT_EQ(skyfold::ui::bedMeterCaption(status.bedChannels, status.bedSpeakers),
                      name + " out");
            EXPECT_EQ(skyfold::ui::footerText(status),
                      name + utf8("  ·  48.0 kHz  ·  ") + juce::String(set.size()) + " ch out");

            const auto bank = skyfold::ui::meterBank(status, view);
            ASSERT_EQ(bank.count, 2 + width + 3);
            int heard = 0;
            for (int i = 0; i < width; ++i)
            {
                const auto& meter = bank.meters[static_cast<std::size_t>(2 + i)];
                EXPECT_STREQ(meter.label, bed.meters[static_cast<std::size_t>(i)]) << i;
                const int channel = hostChannelOf(set, bed.meters[static_cast<std::size_t>(i)], i);
                EXPECT_GE(channel, 0) << bed.meters[static_cast<std::size_t>(i)];
                if (!played || channel < 0)
                    continue;
                // The meter's level is its speaker's channel's, not another's.
                EXPECT_NEAR(std::max(meter.levelDb, -120.0f), peakDb(feed.lastBlock(), channel),
                            0.01f)
                    << bed.meters[static_cast<std::size_t>(i)];
                heard += meter.levelDb > -120.0f ? 1 : 0;
            }
            if (played)
            {
                EXPECT_GT(heard, width / 2) << "too few fed speakers to tell them apart";
            }
        }
    }
}

// Every layout a host may set has a name that fits wherever the editor shows it: the tagline
// row, the "monitor" segment (both views) and the meter caption.
TEST(HostBedNames, EveryLayoutNameFitsItsPlaces)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.setVisible(true);
    auto& monitor = *editor.findControl("monitor");
    const auto& fonts = skyfold::ui::Fonts::get();
    for (const auto& layout : skyfold::dsp::bedLayouts())
    {
        auto buses = processor.getBusesLayout();
        buses.outputBuses.getReference(0) = skyfold::plugin::channelSetOf(layout);
        ASSERT_TRUE(processor.setBusesLayout(buses)) << layout.name;
        for (const bool expanded : {true, false})
        {
            editor.setExpanded(expanded);
            editor.refresh();
            // A long name may set the segments' words smaller, as narrow segments do, but
            // each must still show whole.
            for (auto* child : monitor.getChildren())
            {
                const auto& segment = dynamic_cast<juce::Button&>(*child);
                const auto text = segment.getButtonText();
                const auto area = skyfold::ui::LookAndFeel::buttonTextArea(segment.getWidth(),
                                                                           segment.getHeight());
                const auto font =
                    skyfold::ui::LookAndFeel::buttonTextFont(text, area.getWidth(), true);
                EXPECT_LE(font.getStringWidthFloat(text), area.getWidth()) << text;
            }
        }
        const auto& status = editor.getStatus();
        const auto tagline = editor.getBrandPanel().getProduct().tagline.toUpperCase();
        EXPECT_LE(fonts.sans(10.5f, false, 0.12f).getStringWidthFloat(tagline),
                  static_cast<float>(editor.getBrandPanel().getWidth() - 52))
            << tagline;
        const auto caption =
            skyfold::ui::bedMeterCaption(status.bedChannels, status.bedSpeakers).toUpperCase();
        EXPECT_LE(fonts.sans(10.0f, false, 0.14f).getStringWidthFloat(caption), 200.0f) << caption;
    }
}
} // namespace
