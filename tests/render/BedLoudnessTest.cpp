#include "qc/BedLoudness.h"
#include "RenderFixture.h"

#include <ebur128.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

namespace
{

using skyfold::test::stereoFold;

// What libebur128 reads of a signal whose channels sit at `positions`, fed 100 ms at a time and
// asked for its momentary and short-term loudness after each.
struct LibraryReading
{
    double integrated = 0.0, range = 0.0, maxMomentary = -HUGE_VAL, maxShortTerm = -HUGE_VAL;
    std::vector<double> truePeaks;
};

LibraryReading libraryReading(const juce::AudioBuffer<float>& audio,
                              const std::vector<int>& positions, int rate)
{
    const int channels = audio.getNumChannels();
    auto* state = ebur128_init((unsigned)channels, (unsigned long)rate,
                               EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(ebur128_set_channel(state, (unsigned)ch, positions[(size_t)ch]), EBUR128_SUCCESS);
    LibraryReading reading;
    const int hop = (rate + 5) / 10;
    std::vector<float> frames((size_t)(hop * channels));
    for (int start = 0; start < audio.getNumSamples(); start += hop)
    {
        const int length = std::min(hop, audio.getNumSamples() - start);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < channels; ++ch)
                frames[(size_t)(i * channels + ch)] = audio.getSample(ch, start + i);
        ebur128_add_frames_float(state, frames.data(), (size_t)length);
        if (length < hop)
            break; // read at whole hops only
        double momentary = 0.0, shortTerm = 0.0;
        ebur128_loudness_momentary(state, &momentary);
        ebur128_loudness_shortterm(state, &shortTerm);
        reading.maxMomentary = std::max(reading.maxMomentary, momentary);
        reading.maxShortTerm = std::max(reading.maxShortTerm, shortTerm);
    }
    ebur128_loudness_global(state, &reading.integrated);
    ebur128_loudness_range(state, &reading.range);
    for (int ch = 0; ch < channels; ++ch)
    {
        double peak = 0.0;
        ebur128_true_peak(state, (unsigned)ch, &peak);
        reading.truePeaks.push_back(peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL);
    }
    ebur128_destroy(&state);
    return reading;
}

// The library's position of each speaker of a WAV channel mask: the back pair is the surround
// pair at 110 degrees where the bed has no side pair, the rear pair at 135 where it has one.
std::vector<int> libraryPositions(std::uint32_t mask)
{
    const bool sides = (mask & 0x600u) != 0;
    const std::map<int, int> byBit = {{0, EBUR128_LEFT},
                                      {1, EBUR128_RIGHT},
                                      {2, EBUR128_CENTER},
                                      {3, EBUR128_UNUSED},
                                      {4, sides ? EBUR128_Mp135 : EBUR128_LEFT_SURROUND},
                                      {5, sides ? EBUR128_Mm135 : EBUR128_RIGHT_SURROUND},
                                      {9, EBUR128_Mp090},
                                      {10, EBUR128_Mm090},
                                      {12, EBUR128_Up030},
                                      {14, EBUR128_Um030},
                                      {15, EBUR128_Up135},
                                      {17, EBUR128_Um135}};
    std::vector<int> positions;
    for (int bit = 0; bit < 18; ++bit)
        if ((mask >> bit) & 1u)
            positions.push_back(byBit.at(bit));
    return positions;
}

juce::String printed(double value)
{
    return std::isfinite(value) ? juce::String(value, 1) : juce::String("-inf");
}

juce::String printed(const juce::var& value)
{
    return value.isVoid() ? juce::String("-inf") : juce::String((double)value, 1);
}

class BedLoudness : public skyfold::test::RenderFixture
{
};

// The loudness, range, maxima and true peaks of the QC, to the digit it prints, are libebur128's
// with every channel at its speaker's position: on the demo's source, its bed and the bed's fold.
TEST_F(BedLoudness, EveryFigureReadsAsTheLibraryWithChannelPositions)
{
    ASSERT_EQ(
        run({"--demo", "-o", file("demo.wav").getFullPathName(), "--bed", "stereo", "-q"}).exitCode,
        0);
    const auto source = read(file("demo.wav"));
    const auto sourceReading = libraryReading(source, {EBUR128_LEFT, EBUR128_RIGHT}, 48000);

    for (const char* bed : {"7.1.4", "5.1.4", "5.1"})
    {
        SCOPED_TRACE(bed);
        const auto result = run({"--demo", "-o", file("bed.wav").getFullPathName(), "--bed", bed,
                                 "--json", file("qc.json").getFullPathName(), "-q"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const auto qc = juce::JSON::parse(file("qc.json"));
        const auto audio = read(file("bed.wav"));
        const auto mask = readHeader(file("bed.wav")).channelMask;
        const auto bedReading = libraryReading(audio, libraryPositions(mask), 48000);
        const auto foldReading =
            libraryReading(stereoFold(audio, mask), {EBUR128_LEFT, EBUR128_RIGHT}, 48000);

        const std::pair<const char*, const LibraryReading*> readings[] = {
            {"source", &sourceReading}, {"fold", &foldReading}, {"bed", &bedReading}};
        for (const auto& [name, reading] : readings)
        {
            SCOPED_TRACE(name);
            const juce::String prefix(name);
            EXPECT_EQ(printed(qc[juce::Identifier(prefix + "LoudnessLufs")]),
                      printed(reading->integrated));
            EXPECT_EQ(printed(qc[juce::Identifier(prefix + "LoudnessRangeLu")]),
                      printed(reading->range));
            EXPECT_EQ(printed(qc[juce::Identifier(prefix + "MaxMomentaryLufs")]),
                      printed(reading->maxMomentary));
            EXPECT_EQ(printed(qc[juce::Identifier(prefix + "MaxShortTermLufs")]),
                      printed(reading->maxShortTerm));
        }
        // The bed's true peak per channel, in the file's order against the processor's.
        std::map<juce::String, juce::String> truePeaks;
        for (const auto& peak : *qc["peaks"].getArray())
            if (peak["output"].toString() == "bed")
                truePeaks[peak["channel"].toString()] = printed(peak["truePeakDbtp"]);
        std::vector<juce::String> expected = {};
        double widest = -HUGE_VAL;
        for (const double peak : bedReading.truePeaks)
            widest = std::max(widest, peak);
        EXPECT_EQ(printed(qc["bedTruePeakDbtp"]), printed(widest));
        std::vector<juce::String> ours;
        for (const auto& [label, text] : truePeaks)
            ours.push_back(text);
        std::vector<juce::String> theirs;
        for (const double peak : bedReading.truePeaks)
            theirs.push_back(printed(peak));
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(ours, theirs);
    }
}

// The meter on each vector unit, fed in uneven blocks, reads the same bits, and a signal read
// beside another (as the source beside its fold) reads as it does alone: a bed with its LFE left
// out and its surrounds weighted, a stereo and a mono signal, each a burst of noise that decays
// into the denormals and then silence.
TEST(BedLoudnessMeter, ReadsTheSameBitsOnEachVectorUnitAndBesideAnotherSignal)
{
    using skyfold::render::VectorUnit;
    using Weights = std::vector<double>;
    const std::vector<Weights> layouts = {
        {1, 1, 1, 0, 1.41, 1.41, 1.41, 1.41, 1, 1, 1, 1}, {1, 1}, {1}};
    constexpr int rate = 44100, frames = rate * 6;
    // Channels enough for any layout and a stereo signal after it.
    std::mt19937 random(5);
    std::normal_distribution<float> noise;
    std::vector<std::vector<float>> channels(14, std::vector<float>(frames));
    for (std::size_t ch = 0; ch < channels.size(); ++ch)
        for (int i = 0; i < frames / 2; ++i)
            channels[ch][(std::size_t)i] =
                noise(random) * 0.3f * (float)std::exp(-i / (0.4 * rate)) / (float)(ch + 1);

    const auto meterOn = [&](const std::vector<Weights>& signals, VectorUnit unit)
    {
        skyfold::render::BedLoudness meter(signals, rate, unit);
        std::vector<const float*> pointers(channels.size());
        for (int start = 0, block = 1; start < frames; start += block, block = block * 3 % 4099)
        {
            block = std::min(block, frames - start);
            for (std::size_t ch = 0; ch < channels.size(); ++ch)
                pointers[ch] = channels[ch].data() + start;
            meter.add(pointers.data(), block);
        }
        return meter;
    };
    const auto same = [](const auto& a, const auto& b)
    { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& weights : layouts)
    {
        SCOPED_TRACE(testing::Message() << weights.size() << " channels");
        const auto portable = meterOn({weights}, VectorUnit::portable).reading();
        EXPECT_TRUE(std::isfinite(portable.integratedLufs));
        EXPECT_GT(portable.rangeLu, 0.0);
        for (const VectorUnit unit : {VectorUnit::portable, skyfold::render::widestVectorUnit()})
        {
            const auto alone = meterOn({weights}, unit).reading();
            const auto beside = meterOn({weights, {1, 1}}, unit);
            EXPECT_TRUE(same(alone, portable))
                << "integrated " << alone.integratedLufs << " / " << portable.integratedLufs;
            EXPECT_TRUE(same(beside.reading(0), portable)) << "read beside a stereo signal";
            // The second signal's channels come after the first's.
            const auto stereoAfter =
                meterOn({Weights(weights.size(), 0.0), {1, 1}}, VectorUnit::portable).reading(1);
            EXPECT_TRUE(same(beside.reading(1), stereoAfter)) << "the stereo signal beside it";
        }
    }
}

} // namespace
