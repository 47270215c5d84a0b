#pragma once

#include "PluginProcessor.h"

#include <cmath>

// Drives a processor the way a host does, block by block, with a short synthetic programme so
// the published analysis holds real values: a centred lead, two plucks panned hard left and
// right, a bass line under 80 Hz and a wide, uncorrelated ambience.
namespace uitest
{
class ProgrammeFeed
{
public:
    static constexpr int blockSize = 512;

    // Main bed of `bedChannels`, and the three aux buses enabled or not.
    explicit ProgrammeFeed(skyfold::plugin::QuillmoorSkyfoldProcessor& p, int bedChannels = 12,
                           bool stems = true, double rate = 48000.0)
        : ProgrammeFeed(p, juce::AudioChannelSet::discreteChannels(bedChannels), stems, rate)
    {
    }

    // Main bed of the host's own layout.
    ProgrammeFeed(skyfold::plugin::QuillmoorSkyfoldProcessor& p, const juce::AudioChannelSet& bed,
                  bool stems, double rate = 48000.0)
        : processor(p), sampleRate(rate)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference(0) = bed;
        const juce::AudioChannelSet auxSets[] = {juce::AudioChannelSet::stereo(),
                                                 juce::AudioChannelSet::stereo(),
                                                 juce::AudioChannelSet::mono()};
        for (int bus = 1; bus < 4; ++bus)
            layout.outputBuses.getReference(bus) =
                stems ? auxSets[bus - 1] : juce::AudioChannelSet::disabled();
        processor.setBusesLayout(layout);
        processor.prepareToPlay(sampleRate, blockSize);
        buffer.setSize(
            juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
            blockSize);
    }

    ~ProgrammeFeed() { processor.releaseResources(); }

    // Plays `seconds` of the programme at the given gain (1 peaks near -3 dBFS).
    void play(double seconds, float gain = 1.0f)
    {
        run(seconds, [&](double t, float& l, float& r) { music(t, l, r, gain); });
    }

    void silence(double seconds)
    {
        run(seconds, [](double, float& l, float& r) { l = r = 0.0f; });
    }

    // The buffer as the last block left it: the bed's channels first, then the aux buses'.
    const juce::AudioBuffer<float>& lastBlock() const { return buffer; }

private:
    template <typename Source> void run(double seconds, Source source)
    {
        const auto blocks = static_cast<int>(std::ceil(seconds * sampleRate / blockSize));
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
                source(static_cast<double>(position++) / sampleRate, *buffer.getWritePointer(0, i),
                       *buffer.getWritePointer(1, i));
            processor.processBlock(buffer, midi);
        }
    }

    void music(double t, float& left, float& right, float gain)
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        const double beat = std::fmod(t, 0.5);
        const double lead = 0.22 * std::sin(twoPi * 440.0 * t + 0.4 * std::sin(twoPi * 5.0 * t)) +
                            0.08 * std::sin(twoPi * 880.0 * t);
        const double pluck = 0.3 * std::exp(-beat * 14.0) * std::sin(twoPi * 660.0 * t);
        const double bass = 0.25 * std::sin(twoPi * (std::fmod(t, 2.0) < 1.0 ? 55.0 : 41.2) * t);
        const bool pluckLeft = std::fmod(t, 1.0) < 0.5;
        ambienceL = 0.97 * ambienceL + 0.03 * random.nextFloat() * 2.0 - 0.03;
        ambienceR = 0.97 * ambienceR + 0.03 * random.nextFloat() * 2.0 - 0.03;
        left = gain * static_cast<float>(lead + bass + (pluckLeft ? pluck : 0.0) + 1.5 * ambienceL);
        right =
            gain * static_cast<float>(lead + bass + (pluckLeft ? 0.0 : pluck) + 1.5 * ambienceR);
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor& processor;
    const double sampleRate;
    juce::AudioBuffer<float> buffer;
    juce::Random random{20240611};
    double ambienceL = 0.0, ambienceR = 0.0;
    juce::int64 position = 0;
};
} // namespace uitest
