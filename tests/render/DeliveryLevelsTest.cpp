#include "RenderFixture.h"

#include <cmath>

namespace
{

using skyfold::test::foldError;

// A loud master: a dense, steady mix of tones and noise with a wide side, squeezed by a soft
// clipper and normalised to a sample peak of -0.1 dBFS. The front pair of its bed overshoots
// the source's peaks at the defaults.
juce::AudioBuffer<float> loudMaster(int numSamples = 144000)
{
    juce::AudioBuffer<float> audio(2, numSamples);
    juce::Random random(25);
    constexpr double tones[] = {55.0, 110.0, 164.8, 220.0, 329.6, 440.0, 659.3, 1318.5, 2637.0};
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / 48000.0;
        double mid = 0.4 * (random.nextDouble() * 2.0 - 1.0);
        for (size_t k = 0; k < std::size(tones); ++k)
            mid += std::sin(2.0 * M_PI * tones[k] * t + double(k)) / (1.0 + 0.5 * double(k));
        const double side =
            2.0 * (random.nextDouble() * 2.0 - 1.0) + 0.4 * std::sin(2.0 * M_PI * 880.0 * t);
        audio.setSample(0, i, static_cast<float>(std::tanh(0.5 * (mid + side))));
        audio.setSample(1, i, static_cast<float>(std::tanh(0.5 * (mid - side))));
    }
    audio.applyGain(static_cast<float>(std::pow(10.0, -0.1 / 20.0)) /
                    audio.getMagnitude(0, numSamples));
    return audio;
}

class DeliveryLevels : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        master = loudMaster();
        writeWav(file("master.wav"), master, 32);
    }

    // Renders the master with `args` and returns the QC JSON; the QC text goes to `text`.
    juce::var render(const juce::StringArray& args, juce::String* text = nullptr)
    {
        juce::StringArray all{file("master.wav").getFullPathName(), "-o",
                              file("bed.wav").getFullPathName(), "--json",
                              file("qc.json").getFullPathName()};
        all.addArray(args);
        const auto result = run(all, true);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        if (text != nullptr)
            *text = result.output;
        return juce::JSON::parse(file("qc.json"));
    }

    static juce::int64 clamped(const juce::var& qc)
    {
        juce::int64 total = 0;
        if (const auto* channels = qc["clampedSamples"].getArray())
            for (const auto& channel : *channels)
                total += (juce::int64)channel["samples"];
        return total;
    }

    juce::AudioBuffer<float> master;
};

// The engine's clamp is counted where it acts, before the output gain: a gain that takes the
// written peaks below full scale hides nothing.
TEST_F(DeliveryLevels, TheEngineClampIsCountedWhateverTheOutputGain)
{
    for (const char* gain : {"0", "-1"})
    {
        SCOPED_TRACE(testing::Message() << "outputGain " << gain);
        juce::String text;
        const auto qc = render({"--set", juce::String("outputGain=") + gain}, &text);
        EXPECT_GT(clamped(qc), 0) << text;
        EXPECT_FALSE(text.contains("clipped samples   none")) << text;
        EXPECT_TRUE(text.contains("clamped bed L ")) << text;
        EXPECT_GT((double)qc["foldMaxDifferenceDb"], -40.0);
    }
}

} // namespace

// --headroom auto finds the trim at which nothing is clamped and no channel reaches the
// ceiling, and the fold then returns the trimmed source; the trim is in the QC.
TEST_F(DeliveryLevels, HeadroomFindsATrimUnderTheCeilingAndTheFoldReturnsTheTrimmedSource)
{
    for (const char* headroom : {"auto", "auto=-2.5"})
    {
        SCOPED_TRACE(headroom);
        juce::String text;
        const auto qc = render({"--headroom", headroom}, &text);

        const double ceiling = juce::String(headroom) == "auto" ? -1.0 : -2.5;
        EXPECT_EQ(clamped(qc), 0) << text;
        EXPECT_TRUE(text.contains("clipped samples   none")) << text;
        EXPECT_EQ((double)qc["headroomCeilingDbtp"], ceiling);
        const double trimDb = qc["trimDb"];
        EXPECT_LT(trimDb, 0.0);
        EXPECT_TRUE(text.contains("trim              " + juce::String(trimDb, 2) + " dB")) << text;
        for (const auto& peak : *qc["peaks"].getArray())
        {
            if (peak["truePeakDbtp"].isVoid()) // a silent channel
                continue;
            EXPECT_LT((double)peak["truePeakDbtp"], ceiling) << peak["channel"].toString();
        }

        auto trimmed = master;
        trimmed.applyGain(static_cast<float>(std::pow(10.0, trimDb / 20.0)));
        const auto bed = read(file("bed.wav"));
        EXPECT_LT(foldError(bed, readHeader(file("bed.wav")).channelMask, trimmed), 1.0e-5);
        EXPECT_LT((double)qc["foldMaxDifferenceDb"], -100.0);
    }
}

// A loudness target is reached by the same trim, on the bed or on its fold; one the ceiling
// stops short is said so, and --strict turns that "check" into exit status 3.
TEST_F(DeliveryLevels, ALoudnessTargetIsReachedOrStoppedShortByTheCeiling)
{
    for (const char* of : {"bed", "fold"})
    {
        SCOPED_TRACE(of);
        juce::String text;
        const auto qc = render({"--loudness", "-20", "--loudness-of", of, "--strict"}, &text);
        const juce::String measured =
            juce::String(of) == "bed" ? "bedLoudnessLufs" : "foldLoudnessLufs";
        EXPECT_NEAR((double)qc[juce::Identifier(measured)], -20.0, 0.05) << text;
        EXPECT_EQ(qc["loudnessOf"].toString(), of);
        EXPECT_EQ(qc["warnings"].size(), 0) << text;
        EXPECT_TRUE(text.contains("the " + juce::String(of) + " to -20.0 LUFS under -1.0 dBTP"))
            << text;
    }

    juce::StringArray args{file("master.wav").getFullPathName(),
                           "-o",
                           file("bed.wav").getFullPathName(),
                           "--json",
                           file("qc.json").getFullPathName(),
                           "--loudness",
                           "-3",
                           "--headroom",
                           "auto=-2"};
    const auto relaxed = run(args, true);
    EXPECT_EQ(relaxed.exitCode, 0) << relaxed.output;
    EXPECT_TRUE(relaxed.output.contains("the true-peak ceiling of -2.0 dBTP stops it short"))
        << relaxed.output;
    const auto qc = juce::JSON::parse(file("qc.json"));
    EXPECT_LT((double)qc["bedLoudnessLufs"], -3.05);
    EXPECT_LT((double)qc["bedTruePeakDbtp"], -2.0);
    EXPECT_EQ(clamped(qc), 0);

    args.add("--strict");
    const auto strict = run(args);
    EXPECT_EQ(strict.exitCode, 3) << strict.output;
    EXPECT_TRUE(strict.output.contains("the QC says check")) << strict.output;
}

// In a batch the clamp makes the file's verdict "check", which --strict turns into exit status
// 3; the headroom search goes to each worker with its request, and then the file is "ok". The
// summary carries the delivery's figures.
TEST_F(DeliveryLevels, ABatchHandsTheSearchToItsWorkersAndStrictStopsOnAClamp)
{
    file("in").createDirectory();
    ASSERT_TRUE(file("master.wav").copyFileTo(file("in/master.wav")));
    for (const bool headroom : {false, true})
    {
        SCOPED_TRACE(headroom ? "--headroom auto" : "the defaults");
        juce::StringArray args{"--batch",
                               file("in").getFullPathName(),
                               "-o",
                               file("out").getFullPathName(),
                               "--summary-csv",
                               file("qc.csv").getFullPathName(),
                               "--strict",
                               "--force",
                               "-q"};
        if (headroom)
            args.addArray({"--headroom", "auto"});
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, headroom ? 0 : 3) << result.output;

        juce::StringArray rows;
        rows.addLines(file("qc.csv").loadFileAsString().trimEnd());
        ASSERT_EQ(rows.size(), 2);
        const auto header = juce::StringArray::fromTokens(rows[0], ",", "\"");
        const auto row = juce::StringArray::fromTokens(rows[1], ",", "\"");
        ASSERT_EQ(header.size(), row.size());
        auto field = [&](const char* name) { return row[header.indexOf(name)]; };
        EXPECT_EQ(field("verdict"), headroom ? "ok" : "check");
        EXPECT_EQ(field("notes").contains("clamped samples"), !headroom) << rows[1];
        EXPECT_EQ(field("clampedSamples") == "0", headroom) << rows[1];
        EXPECT_EQ(field("trimDb").getDoubleValue() < 0.0, headroom) << rows[1];
        for (const char* figure : {"bedLoudnessLufs", "bedLoudnessRangeLu", "bedMaxMomentaryLufs",
                                   "bedMaxShortTermLufs", "bedTruePeakDbtp"})
            EXPECT_TRUE(field(figure).isNotEmpty()) << figure;
    }
}
