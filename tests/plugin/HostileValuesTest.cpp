#include "BedSpeakers.h"
#include "EngineSettingsFields.h"
#include "ExpectedParameters.h"
#include "InverseSqrt2.h"
#include "Parameters.h"
#include "ProcessorHarness.h"
#include "ProcessorTestSupport.h"
#include "SettingsSnapshot.h"
#include "TypedValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>

using namespace skyfold::test;

namespace
{

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Where a written value must leave the parameter.
enum class Lands
{
    onDefault,
    onStart,
    onEnd,
    anywhereLegal // what the framework's own text parsing of a choice or switch gives
};

struct BadValue
{
    const char* text;
    float number;
};

const BadValue badValues[] = {{"nan", notANumber},
                              {"inf", infinity},
                              {"-inf", -infinity},
                              {"1e30", 1.0e30f},
                              {"-1e30", -1.0e30f}};

// Every way a value from outside reaches a parameter.
enum class Path
{
    hostNormalised, // a host's or automation's normalised write
    plainSetter,    // the processor's own plain-value setter
    stateRestore,   // a PARAM of a restored state
    slotRecall,     // a value in a restored B slot, then recalled
    typedText       // the value box's text, as --set reads it too
};

const Path paths[] = {Path::hostNormalised, Path::plainSetter, Path::stateRestore, Path::slotRecall,
                      Path::typedText};

const char* pathName(Path path)
{
    switch (path)
    {
        case Path::hostNormalised:
            return "host normalised";
        case Path::plainSetter:
            return "plain setter";
        case Path::stateRestore:
            return "state restore";
        case Path::slotRecall:
            return "slot recall";
        case Path::typedText:
            break;
    }
    return "typed text";
}

bool isFloat(Processor& processor, const char* id)
{
    return dynamic_cast<juce::AudioParameterFloat*>(&parameter(processor, id)) != nullptr;
}

// A value that is not a number keeps the parameter where it was (its default here); a huge one
// is held to the end it points at. Only the host's normalised write holds an infinity to an end
// too, since the framework clamps it before anything can tell it from 1 or 0.
Lands landing(Processor& processor, const char* id, Path path, const BadValue& bad)
{
    const juce::String text = bad.text;
    if (path == Path::typedText && !isFloat(processor, id))
        return Lands::anywhereLegal;
    if (path == Path::typedText && text == "-1e30" && juce::String(id) == "lowAnchor")
        return Lands::anywhereLegal; // typed numbers below its first step read as 80 Hz
    // The framework's choice turns a normalised NaN into its first item before anything
    // can tell it from 0.
    if (path == Path::hostNormalised && std::isnan(bad.number) &&
        dynamic_cast<juce::AudioParameterChoice*>(&parameter(processor, id)) != nullptr)
        return Lands::onStart;
    if (std::isnan(bad.number) || (std::isinf(bad.number) && path != Path::hostNormalised))
        return Lands::onDefault;
    return bad.number > 0.0f ? Lands::onEnd : Lands::onStart;
}

juce::MemoryBlock withChangedXml(Processor& processor,
                                 const std::function<void(juce::XmlElement&)>& change)
{
    const auto blob = saveState(processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    change(*xml);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary(*xml, changed);
    return changed;
}

void write(Processor& processor, const char* id, Path path, const BadValue& bad)
{
    auto& p = parameter(processor, id);
    switch (path)
    {
        case Path::hostNormalised:
            p.setValueNotifyingHost(bad.number);
            break;
        case Path::plainSetter:
            processor.setParameterValue(id, bad.number);
            break;
        case Path::stateRestore:
            restoreState(processor,
                         withChangedXml(processor,
                                        [&](juce::XmlElement& root)
                                        {
                                            for (auto* child : root.getChildIterator())
                                                if (child->getStringAttribute("id") == id)
                                                    child->setAttribute("value", bad.text);
                                        }));
            break;
        case Path::slotRecall:
            restoreState(processor, withChangedXml(processor,
                                                   [&](juce::XmlElement& root)
                                                   {
                                                       auto* ab = root.getChildByName("AB");
                                                       auto* a = ab->getChildElement(0);
                                                       auto* b = ab->getChildElement(1);
                                                       for (int i = 0; i < a->getNumAttributes();
                                                            ++i)
                                                           b->setAttribute(a->getAttributeName(i),
                                                                           a->getAttributeValue(i));
                                                       b->setAttribute("index", 1);
                                                       b->setAttribute(id, bad.text);
                                                   }));
            processor.selectSlot(1);
            break;
        case Path::typedText:
            if (const auto normalised = skyfold::ui::normalisedForText(p, bad.text))
                p.setValueNotifyingHost(*normalised);
            break;
    }
}

constexpr int blockSize = 256;
constexpr int numBlocks = 2;

juce::AudioBuffer<float> sourceBlock(int block)
{
    juce::AudioBuffer<float> source(2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const double t = (block * blockSize + i) / 48000.0;
        source.setSample(0, i,
                         (float)(0.5 * std::sin(2.0 * M_PI * 440.0 * t) +
                                 0.2 * std::sin(2.0 * M_PI * 3100.0 * t)));
        source.setSample(1, i,
                         (float)(0.4 * std::sin(2.0 * M_PI * 660.0 * t + 1.0) -
                                 0.2 * std::sin(2.0 * M_PI * 3100.0 * t)));
    }
    return source;
}

const Layout everyBus = makeLayout(Set::stereo(), Set::create7point1point4(), Set::stereo(),
                                   Set::stereo(), Set::mono());

// Every output sample of a short render with every bus active, block after block.
std::vector<float> render(Processor& processor)
{
    EXPECT_TRUE(processor.setBusesLayout(everyBus));
    processor.prepareToPlay(48000.0, blockSize);
    std::vector<float> out;
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), blockSize);
        buffer.clear();
        const auto source = sourceBlock(block);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, source, ch, 0, blockSize);
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + blockSize);
    }
    return out;
}

// Largest |ITU stereo fold of the bed - source| over a render (Broad fold of a 7.1.4 bed).
double foldError(const std::vector<float>& out)
{
    const int numChannels = static_cast<int>(out.size()) / (numBlocks * blockSize);
    // The buffer channel of each channel of the engine's frame (L R C LFE Lss Rss Lrs Rrs Ltf
    // Rtf Ltr Rtr), found by speaker: the host's 7.1.4 set orders them by channel type.
    skyfold::dsp::BedSpeakers speakers;
    skyfold::plugin::bedSpeakersOf(Set::create7point1point4(), speakers);
    std::array<int, skyfold::dsp::bed::kChannels> hostChannelOf{};
    for (int i = 0; i < speakers.count; ++i)
        hostChannelOf[(size_t)skyfold::dsp::speakerInfo(speakers.speakers[(size_t)i]).channel] = i;
    const double k = skyfold::dsp::kInvSqrt2;
    double worst = 0.0;
    for (int block = 0; block < numBlocks; ++block)
    {
        const auto source = sourceBlock(block);
        for (int i = 0; i < blockSize; ++i)
        {
            auto at = [&](int canonical)
            {
                const int ch = hostChannelOf[(size_t)canonical];
                return (double)out[(size_t)((block * numChannels + ch) * blockSize + i)];
            };
            // L R C LFE Lss Rss Lrs Rrs Ltf Rtf Ltr Rtr
            const double centre = k * at(2);
            const double left = at(0) + centre + k * (at(4) + at(6) + at(8) + at(10));
            const double right = at(1) + centre + k * (at(5) + at(7) + at(9) + at(11));
            worst = std::max({worst, std::abs(left - source.getSample(0, i)),
                              std::abs(right - source.getSample(1, i))});
        }
    }
    return worst;
}

float landingValue(juce::RangedAudioParameter& p, Lands lands)
{
    return lands == Lands::onDefault ? p.getDefaultValue() : lands == Lands::onEnd ? 1.0f : 0.0f;
}

} // namespace

// Non-finite and huge values, through every path, never reach the engine: the parameter lands
// on a legal value, and the render is exactly that of the legal value it landed on. At the
// defaults the stereo fold of the bed returns the source, so every value refused outright
// leaves the fold intact.
TEST(HostileValues, EveryPathLeavesEveryParameterLegalAndTheRenderFinite)
{
    std::map<std::pair<std::string, Lands>, std::vector<float>> references;
    auto reference = [&](const char* id, Lands lands) -> const std::vector<float>&
    {
        const auto key = std::make_pair(std::string(lands == Lands::onDefault ? "" : id), lands);
        if (references.count(key) == 0)
        {
            Processor processor;
            auto& p = parameter(processor, id);
            if (lands != Lands::onDefault)
                p.setValueNotifyingHost(landingValue(p, lands));
            references[key] = render(processor);
        }
        return references[key];
    };

    EXPECT_LT(foldError(reference("outputGain", Lands::onDefault)), 1.0e-5);

    for (const auto& expected : expectedParameters)
        for (const auto path : paths)
            for (const auto& bad : badValues)
            {
                SCOPED_TRACE(std::string(expected.id) + " via " + pathName(path) + " = " +
                             bad.text);
                Processor processor;
                write(processor, expected.id, path, bad);
                auto& p = parameter(processor, expected.id);
                const float now = p.getValue();
                ASSERT_TRUE(now >= 0.0f && now <= 1.0f) << now;

                const auto lands = landing(processor, expected.id, path, bad);
                const auto out = render(processor);
                ASSERT_TRUE(
                    std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
                if (lands == Lands::anywhereLegal)
                    continue;
                EXPECT_NEAR(now, landingValue(p, lands), 1.0e-6);
                EXPECT_TRUE(out == reference(expected.id, lands)) << "not the legal value's render";
            }
}

// The snapshot's own floor, for a value that reached a parameter's raw value some other way:
// not a number reads as the default, a huge one as the end of the range.
TEST(HostileValues, SnapshotReadsRawGarbageAsTheDefaultOrTheRangeEnd)
{
    Processor fresh;
    const auto defaults = fresh.readParameters();
    for (const auto& expected : expectedParameters)
        for (const float raw : {notANumber, infinity, -infinity, 1.0e30f, -1.0e30f})
        {
            SCOPED_TRACE(std::string(expected.id) + " = " + std::to_string(raw));
            Processor processor;
            *processor.parameters.getRawParameterValue(expected.id) = raw;
            auto want = defaults;
            if (std::isfinite(raw))
            {
                Processor atEnd;
                parameter(atEnd, expected.id).setValueNotifyingHost(raw > 0.0f ? 1.0f : 0.0f);
                want = atEnd.readParameters();
            }
            EXPECT_TRUE(differingFields(processor.readParameters(), want).empty());
        }
}
