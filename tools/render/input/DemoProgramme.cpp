#include "input/DemoProgramme.h"

#include <array>
#include <cmath>

namespace skyfold::render
{
namespace
{

constexpr double twoPi = 6.283185307179586;
constexpr double beat = 0.5; // seconds, 120 BPM
constexpr int bars = 10;
constexpr double barLength = 4 * beat;
constexpr double length = bars * barLength;

double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A minor, F, C, G, twice, then A minor to close; root notes in the bass register.
constexpr std::array<std::array<int, 3>, bars> chords{{{57, 60, 64},
                                                       {53, 57, 60},
                                                       {48, 52, 55},
                                                       {55, 59, 62},
                                                       {57, 60, 64},
                                                       {53, 57, 60},
                                                       {48, 52, 55},
                                                       {55, 59, 62},
                                                       {57, 60, 64},
                                                       {57, 60, 64}}};

// Fills a buffer the way a reader would, from a synthesised programme held in memory.
class MemoryReader : public juce::AudioFormatReader
{
public:
    explicit MemoryReader(juce::AudioBuffer<float> audio)
        : juce::AudioFormatReader(nullptr, "demo programme"), samples(std::move(audio))
    {
        sampleRate = demoSampleRate;
        numChannels = static_cast<unsigned>(samples.getNumChannels());
        lengthInSamples = samples.getNumSamples();
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        const int start = static_cast<int>(startSampleInFile);
        const int available = juce::jlimit(0, numSamples, samples.getNumSamples() - start);
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;
            auto* dest = reinterpret_cast<float*>(destChannels[ch]) + startOffsetInDestBuffer;
            if (ch < samples.getNumChannels() && available > 0)
                std::copy_n(samples.getReadPointer(ch, start), available, dest);
            std::fill(dest + available, dest + numSamples, 0.0f);
        }
        return true;
    }

private:
    juce::AudioBuffer<float> samples;
};

// Adds `voice(t)` (t in seconds from the note's start) to one or both channels.
template <typename Voice>
void addNote(juce::AudioBuffer<float>& out, double start, double duration, float gainL, float gainR,
             Voice voice)
{
    const int first = static_cast<int>(start * demoSampleRate);
    const int count =
        std::min(static_cast<int>(duration * demoSampleRate), out.getNumSamples() - first);
    for (int i = 0; i < count; ++i)
    {
        const float v = static_cast<float>(voice(i / demoSampleRate));
        out.getWritePointer(0)[first + i] += gainL * v;
        out.getWritePointer(1)[first + i] += gainR * v;
    }
}

// Sine bass on every beat: the chord root, octaves down until it lies under 80 Hz.
void addBass(juce::AudioBuffer<float>& out)
{
    for (int b = 0; b < bars; ++b)
    {
        double frequency = midiToHz(chords[(size_t)b][0] - 12);
        while (frequency >= 80.0)
            frequency *= 0.5;
        for (int k = 0; k < 4; ++k)
            addNote(out, b * barLength + k * beat, beat, 0.32f, 0.32f,
                    [frequency](double t)
                    {
                        const double envelope = std::min(t / 0.008, 1.0) * std::exp(-t * 3.0) *
                                                std::min((beat - t) / 0.02, 1.0);
                        return envelope * std::sin(twoPi * frequency * t);
                    });
    }
}

// Plucked strings (Karplus-Strong) on eighth notes, alternating hard left and hard right.
void addPlucks(juce::AudioBuffer<float>& out, juce::Random& random)
{
    for (int step = 0; step < bars * 8; ++step)
    {
        const auto& chord = chords[(size_t)(step / 8)];
        const int note = chord[(size_t)(step % 3)] + 12 * ((step / 3) % 2);
        const int period = juce::roundToInt(demoSampleRate / midiToHz(note));
        std::vector<float> line((size_t)period);
        for (auto& s : line)
            s = random.nextFloat() * 2.0f - 1.0f;
        size_t index = 0;
        const bool left = step % 2 == 0;
        addNote(out, step * beat * 0.5, 1.2, left ? 0.22f : 0.0f, left ? 0.0f : 0.22f,
                [&line, &index](double)
                {
                    const size_t next = (index + 1) % line.size();
                    const float value = line[index];
                    line[index] = 0.498f * (line[index] + line[next]);
                    index = next;
                    return value;
                });
    }
}

// A centred lead: a soft square-ish tone with delayed vibrato.
void addLead(juce::AudioBuffer<float>& out)
{
    constexpr std::array<int, 16> melody{76, 74, 72, 74, 76, 76, 76, 74,
                                         74, 74, 76, 79, 79, 77, 76, 74};
    for (int n = 0; n < 32; ++n)
    {
        const double start = 2 * barLength + n * beat; // enters after two bars
        if (start + beat > length - barLength)
            break;
        const double frequency = midiToHz(melody[(size_t)(n % 16)]);
        double phase = 0.0;
        addNote(out, start, beat, 0.09f, 0.09f,
                [frequency, phase](double t) mutable
                {
                    const double vibrato =
                        1.0 + 0.004 * std::min(t / 0.25, 1.0) * std::sin(twoPi * 5.5 * t);
                    phase += twoPi * frequency * vibrato / demoSampleRate;
                    const double tone =
                        std::sin(phase) + std::sin(3 * phase) / 6.0 + std::sin(5 * phase) / 14.0;
                    const double envelope =
                        std::min(t / 0.03, 1.0) * std::min((beat - t) / 0.06, 1.0);
                    return envelope * tone;
                });
    }
}

// Each side gets its own slowly detuned pad voices with random phases plus its own filtered
// noise, so the two sides share almost nothing.
void addAmbience(juce::AudioBuffer<float>& out, juce::Random& random)
{
    for (int side = 0; side < 2; ++side)
    {
        auto* samples = out.getWritePointer(side);
        double noiseState = 0.0;
        for (int b = 0; b < bars; ++b)
            for (const int note : chords[(size_t)b])
            {
                const double frequency = midiToHz(note) * (side == 0 ? 1.0023 : 0.9977);
                const double phase = random.nextDouble() * twoPi;
                const int first = static_cast<int>(b * barLength * demoSampleRate);
                const int count = static_cast<int>(barLength * demoSampleRate);
                for (int i = 0; i < count; ++i)
                {
                    const double t = i / demoSampleRate;
                    const double envelope =
                        std::sin(juce::MathConstants<double>::pi * t / barLength);
                    samples[first + i] += static_cast<float>(
                        0.03 * envelope * envelope * std::sin(twoPi * frequency * t + phase));
                }
            }
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            noiseState += 0.08 * ((random.nextDouble() * 2.0 - 1.0) - noiseState);
            samples[i] += static_cast<float>(0.05 * noiseState);
        }
    }
}

} // namespace

std::unique_ptr<juce::AudioFormatReader> createDemoProgramme()
{
    juce::AudioBuffer<float> audio(2, static_cast<int>(length * demoSampleRate));
    audio.clear();
    juce::Random random(0x5eedf01d); // fixed seed: the same demo on every run
    addBass(audio);
    addPlucks(audio, random);
    addLead(audio);
    addAmbience(audio, random);

    // Peak at -1 dBFS, with short fades so the file starts and ends in silence.
    const float peak = audio.getMagnitude(0, audio.getNumSamples());
    audio.applyGain(juce::Decibels::decibelsToGain(-1.0f) / peak);
    const int fade = static_cast<int>(0.02 * demoSampleRate);
    audio.applyGainRamp(0, fade, 0.0f, 1.0f);
    audio.applyGainRamp(audio.getNumSamples() - fade * 50, fade * 50, 1.0f, 0.0f);
    return std::make_unique<MemoryReader>(std::move(audio));
}

} // namespace skyfold::render
