#include "RenderFixture.h"

#include <ebur128.h>

#include <limits>
#include <unistd.h>

namespace
{

using skyfold::test::foldError;
using skyfold::test::isSilent;

// Float precision of a fold over up to twelve channels.
constexpr double floatFold = 1.0e-5;

class Render : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        source = programme(2);
        writeWav(file("in.wav"), source, 32);
    }

    juce::String in() const { return file("in.wav").getFullPathName(); }
    juce::String path(const char* name) const { return file(name).getFullPathName(); }

    juce::AudioBuffer<float> source;
};

struct BedCase
{
    const char* bed;
    int channels;
    std::uint32_t mask;
};

// The WAVE_FORMAT_EXTENSIBLE speaker of each mask bit.
const char* const waveSpeakers[] = {"FL", "FR", "FC", "LFE", "BL",  "BR",  "FLC", "FRC", "BC",
                                    "SL", "SR", "TC", "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};

// The QC's peaks of the bed are the file's channels, in the file's order and by its speakers.
void expectPeaksInFileOrder(const juce::var& qc, const juce::AudioBuffer<float>& bed,
                            std::uint32_t mask)
{
    ASSERT_EQ(qc["peaks"].size(), bed.getNumChannels());
    for (int ch = 0; ch < bed.getNumChannels(); ++ch, mask &= mask - 1)
    {
        SCOPED_TRACE(ch);
        const auto& peak = qc["peaks"][ch];
        EXPECT_EQ(peak["output"].toString(), "bed");
        EXPECT_EQ((int)peak["index"], ch);
        EXPECT_EQ(peak["wavLabel"].toString(),
                  waveSpeakers[juce::findHighestSetBit(mask & (~mask + 1))]);
        const float magnitude = bed.getMagnitude(ch, 0, bed.getNumSamples());
        EXPECT_EQ((bool)peak["silent"], magnitude == 0.0f);
        if (magnitude > 0.0f)
            EXPECT_NEAR((double)peak["peakDbfs"], 20.0 * std::log10(magnitude), 1.0e-4);
        else
            EXPECT_TRUE(peak["peakDbfs"].isVoid());
    }
}

TEST_F(Render, EveryBedFoldsBackToTheSourceAtTheDefaults)
{
    // A top-middle pair is written as the top-front one: the format has no top-side speakers.
    const BedCase cases[] = {{"7.1.4", 12, 0x2d63f}, {"7.1.2", 10, 0x563f},  {"7.0.4", 11, 0x2d637},
                             {"7.0.2", 9, 0x5637},   {"5.1.4", 10, 0x2d03f}, {"5.1.2", 8, 0x503f},
                             {"7.1", 8, 0x63f},      {"7.0", 7, 0x637},      {"5.1", 6, 0x3f},
                             {"5.0", 5, 0x37},       {"stereo", 2, 0x3},     {"mono", 1, 0x4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bed);
        // A surround level off its default leaves the side and rear pairs unequal, so their
        // order shows.
        const auto result = run({in(), "-o", path("bed.wav"), "--bed", c.bed, "--quiet", "--json",
                                 path("qc.json"), "--set", "rearLevel=20"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const auto header = readHeader(file("bed.wav"));
        EXPECT_EQ(header.formatTag, 0xfffe);
        EXPECT_EQ(header.channels, c.channels);
        EXPECT_EQ(header.channelMask, c.mask);
        EXPECT_EQ(header.subFormat, 3);
        const auto bed = read(file("bed.wav"));
        ASSERT_EQ(bed.getNumSamples(), source.getNumSamples());
        EXPECT_LT(foldError(bed, header.channelMask, source), floatFold);
        const auto qc = juce::JSON::parse(file("qc.json"));
        expectPeaksInFileOrder(qc, bed, c.mask);
        EXPECT_EQ((int)qc["output"]["channelMask"], (int)c.mask);
        EXPECT_EQ(qc["settings"].getDynamicObject()->getProperties().size(), 1);
        EXPECT_EQ(qc["settings"]["rearLevel"].toString(), "20 %");
    }
}

TEST_F(Render, TheBedHasItsSurroundsInWavOrder)
{
    // Side surrounds loud, rear surrounds quiet: in a WAV file the rear pair (BL BR) comes
    // before the side pair (SL SR), the reverse of the bed's own order.
    ASSERT_EQ(run({in(), "-o", path("bed.wav"), "-q", "--set", "surroundLevel=100", "--set",
                   "rearLevel=5"})
                  .exitCode,
              0);
    const auto bed = read(file("bed.wav"));
    auto rms = [&](int ch) { return bed.getRMSLevel(ch, 0, bed.getNumSamples()); };
    for (const int side : {6, 7})
        EXPECT_GT(rms(side), 4.0f * rms(side - 2)) << "SL/SR must be louder than BL/BR";
    for (int ch = 4; ch < 12; ++ch)
        EXPECT_GT(rms(ch), 0.0f) << "channel " << ch;
}

// libebur128's integrated loudness of a file's channels as they are.
double fileLoudness(const juce::AudioBuffer<float>& audio)
{
    const int channels = audio.getNumChannels();
    ebur128_state* state = ebur128_init((unsigned)channels, 48000, EBUR128_MODE_I);
    std::vector<float> frames((size_t)audio.getNumSamples() * (size_t)channels);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < channels; ++ch)
            frames[(size_t)(i * channels + ch)] = audio.getSample(ch, i);
    ebur128_add_frames_float(state, frames.data(), (size_t)audio.getNumSamples());
    double lufs = 0.0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
    return lufs;
}

struct SourceCase
{
    const char* name;
    const char* file;
    int channels;
    int bits; // 0: AIFF 24-bit; negative: FLAC of that many bits
    double tolerance;
};

TEST_F(Render, ReadsWavAiffAndFlacSourcesMonoOrStereo)
{
    const SourceCase cases[] = {{"16-bit WAV", "s16.wav", 2, 16, 1.0e-4},
                                {"24-bit WAV", "s24.wav", 2, 24, floatFold},
                                {"mono WAV", "mono.wav", 1, 32, floatFold},
                                {"AIFF", "s.aiff", 2, 0, floatFold},
                                {"16-bit FLAC", "s16.flac", 2, -16, floatFold},
                                {"24-bit FLAC", "s24.flac", 2, -24, floatFold},
                                {"mono FLAC", "mono.flac", 1, -16, floatFold}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto audio = programme(c.channels);
        if (c.bits > 0)
            writeWav(file(c.file), audio, c.bits);
        else if (c.bits == 0)
            writeAiff(file(c.file), audio);
        else
            audio = writeFlac(file(c.file), audio, -c.bits);
        // WAV and AIFF are compared with what a reader gives back from them.
        const auto decoded = c.bits >= 0 ? [&] {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file(c.file)));
            juce::AudioBuffer<float> back((int)reader->numChannels, (int)reader->lengthInSamples);
            reader->read(&back, 0, back.getNumSamples(), 0, true, true);
            return back;
        }() : audio;

        const auto result = run({file(c.file).getFullPathName(), "-o", path("bed.wav"), "-q",
                                 "--json", path("qc.json")});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const auto bed = read(file("bed.wav"));
        ASSERT_EQ(bed.getNumSamples(), decoded.getNumSamples());
        EXPECT_LT(foldError(bed, readHeader(file("bed.wav")).channelMask, decoded), c.tolerance);

        // The source is measured as the file it is: a mono file as one channel, not as the
        // two equal sides the plug-in hears (3 dB louder), while the fold still matches those.
        const auto qc = juce::JSON::parse(file("qc.json"));
        EXPECT_EQ((int)qc["input"]["channels"], c.channels);
        EXPECT_EQ((int)qc["input"]["bits"], c.bits == 0 ? 24 : std::abs(c.bits));
        EXPECT_EQ(qc["input"]["format"].toString(),
                  c.bits > 0 ? "WAV" : (c.bits == 0 ? "AIFF" : "FLAC"));
        EXPECT_EQ(qc["input"]["measuredAs"].toString(), c.channels == 1 ? "mono" : "stereo");
        EXPECT_NEAR((double)qc["sourceLoudnessLufs"], fileLoudness(decoded), 1.0e-6);
        EXPECT_NEAR((double)qc["foldLoudnessLufs"] - (double)qc["sourceLoudnessLufs"],
                    c.channels == 1 ? 10.0 * std::log10(2.0) : 0.0, 0.01);
    }
}

// The QC measures the samples as stored: its fold difference is the one a reader of the file
// finds, the word length's error and not the float render's.
TEST_F(Render, IntegerDepthsArePcmWithTheSameMaskAndTheQcReadsTheirSamples)
{
    for (const int bits : {16, 24})
        for (const char* dither : {"tpdf", "none"})
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, dither " << dither);
            ASSERT_EQ(run({in(), "-o", path("bed.wav"), "--bits", juce::String(bits), "--dither",
                           dither, "--json", path("qc.json"), "-q"})
                          .exitCode,
                      0);
            const auto header = readHeader(file("bed.wav"));
            EXPECT_EQ(header.formatTag, 0xfffe);
            EXPECT_EQ(header.bits, bits);
            EXPECT_EQ(header.subFormat, 1);
            EXPECT_EQ(header.channelMask, 0x2d63fu);
            // Twelve channels each within 1.5 steps of the grid (half a step undithered).
            const double error = foldError(read(file("bed.wav")), header.channelMask, source);
            EXPECT_LT(error, 8.0 * std::ldexp(1.0, 1 - bits));
            EXPECT_GT(error, 0.25 * std::ldexp(1.0, 1 - bits));
            EXPECT_NEAR((double)juce::JSON::parse(file("qc.json"))["foldMaxDifferenceDb"],
                        20.0 * std::log10(error), 0.001);
        }
}

TEST_F(Render, StemsCarrySignalOnlyWhenRoutedOutOfTheBed)
{
    const juce::StringArray stems{"--direct",   path("direct.wav"),
                                  "--ambience", path("ambience.wav"),
                                  "--lfe",      path("lfe.wav")};
    const std::pair<const char*, std::uint32_t> files[] = {
        {"direct.wav", 0x3}, {"ambience.wav", 0x3}, {"lfe.wav", 0x8}};

    auto args = juce::StringArray{in(), "-o", path("bed.wav"), "-q"};
    args.addArray(stems);
    ASSERT_EQ(run(args).exitCode, 0);
    for (const auto& [name, mask] : files)
    {
        EXPECT_EQ(readHeader(file(name)).channelMask, mask) << name;
        EXPECT_TRUE(isSilent(read(file(name)))) << name << " carries signal in the full bed";
    }
    EXPECT_LT(foldError(read(file("bed.wav")), 0x2d63f, source), floatFold);

    args.addArray({"--set", "stemMode=Complementary Object", "--set", "lfeMode=Parallel Send"});
    ASSERT_EQ(run(args).exitCode, 0);
    for (const auto& [name, mask] : files)
    {
        const auto stem = read(file(name));
        EXPECT_GT(stem.getRMSLevel(0, 0, stem.getNumSamples()), 1.0e-3f) << name;
    }
    // What the stems took is missing from the bed's fold.
    EXPECT_GT(foldError(read(file("bed.wav")), 0x2d63f, source), 0.01);
}

TEST_F(Render, ParameterTextsPresetAndStateReachTheSavedState)
{
    const auto result =
        run({in(), "-o", path("bed.wav"), "-q", "--preset", "ambient bloom", "--set",
             "rearHighCut=12 kHz", "--set", "lowAnchor=on", "--set", "separation=10", "--set",
             "stemMode=complementary object", "--save-state", path("state.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    juce::MemoryBlock blob;
    ASSERT_TRUE(file("state.bin").loadFileAsData(blob));
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    ASSERT_NE(xml, nullptr);
    auto value = [&](const char* id)
    {
        for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
            if (param->getStringAttribute("id") == id)
                return param->getDoubleAttribute("value");
        ADD_FAILURE() << id << " missing";
        return -1.0;
    };
    EXPECT_EQ(value("preset"), 4.0);      // "Ambient Bloom"
    EXPECT_EQ(value("lfeSlope"), 0.0);    // the preset's 12 dB/oct
    EXPECT_EQ(value("separation"), 10.0); // --set comes after the preset
    EXPECT_EQ(value("rearHighCut"), 12000.0);
    EXPECT_EQ(value("lowAnchor"), 200.0);
    EXPECT_EQ(value("stemMode"), 1.0);

    // Restoring that state and saving it again gives the same bytes.
    ASSERT_EQ(run({in(), "-o", path("bed2.wav"), "-q", "--state", path("state.bin"), "--save-state",
                   path("again.bin")})
                  .exitCode,
              0);
    juce::MemoryBlock again;
    ASSERT_TRUE(file("again.bin").loadFileAsData(again));
    EXPECT_EQ(again, blob);
}

struct BadCase
{
    const char* what;
    juce::StringArray args; // "IN" is the source, "OUT" the output, "DIR" the scratch folder
    int exitCode;
    const char* message;
};

TEST_F(Render, BadInputGetsItsExitCodeAndOneLineAndLeavesNoFile)
{
    file("notes.txt").replaceWithText("not audio");
    writeWav(file("quad.wav"), programme(3, 1000), 16);
    file("out").createDirectory();
    ASSERT_EQ(symlink("out", file("outlink").getFullPathName().toRawUTF8()), 0);
    const BadCase cases[] = {
        {"unknown option", {"IN", "-o", "OUT", "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {"unknown parameter",
         {"IN", "-o", "OUT", "--set", "loudness=3"},
         2,
         "unknown parameter 'loudness'"},
        {"unknown preset",
         {"IN", "-o", "OUT", "--preset", "Jazz Club"},
         2,
         "unknown preset 'Jazz Club'"},
        {"value above the range", {"IN", "-o", "OUT", "--set", "outputGain=20"}, 2, "out of range"},
        {"value below the range",
         {"IN", "-o", "OUT", "--set", "rearHighCut=500"},
         2,
         "out of range"},
        {"kHz above the range",
         {"IN", "-o", "OUT", "--set", "heightHighCut=25 kHz"},
         2,
         "out of range"},
        {"not a value", {"IN", "-o", "OUT", "--set", "separation=wide"}, 2, "is not a value"},
        {"unknown choice", {"IN", "-o", "OUT", "--set", "monitor=Quad"}, 2, "monitor takes one of"},
        {"unknown switch word",
         {"IN", "-o", "OUT", "--set", "kill=maybe"},
         2,
         "kill takes on or off"},
        {"unknown bed", {"IN", "-o", "OUT", "--bed", "9.1.6"}, 2, "--bed takes"},
        {"bad block size", {"IN", "-o", "OUT", "--block", "0"}, 2, "--block takes"},
        {"bad bit depth", {"IN", "-o", "OUT", "--bits", "20"}, 2, "--bits takes"},
        {"unknown dither", {"IN", "-o", "OUT", "--dither", "rpdf"}, 2, "--dither takes"},
        {"trim not a number", {"IN", "-o", "OUT", "--trim", "-3dB"}, 2, "--trim takes a level"},
        {"trim out of range", {"IN", "-o", "OUT", "--trim", "30"}, 2, "--trim takes a level"},
        {"headroom not auto", {"IN", "-o", "OUT", "--headroom", "-1"}, 2, "--headroom takes auto"},
        {"loudness out of range", {"IN", "-o", "OUT", "--loudness", "-80"}, 2, "--loudness takes"},
        {"loudness of what",
         {"IN", "-o", "OUT", "--loudness-of", "fold"},
         2,
         "--loudness-of only goes with --loudness"},
        {"ceiling above full scale",
         {"IN", "-o", "OUT", "--headroom", "auto=0.5"},
         2,
         "--headroom takes a level"},
        {"detail without a snapshot",
         {"IN", "-o", "OUT", "--detail"},
         2,
         "--detail only goes with --snapshot"},
        {"no output", {"IN"}, 2, "no output given"},
        {"output over the input", {"IN", "-o", "IN"}, 2, "would overwrite the input"},
        {"stem over the bed", {"IN", "-o", "OUT", "--lfe", "OUT"}, 2, "name the same file"},
        {"missing input", {"DIR/nothing.wav", "-o", "OUT"}, 1, "no such file"},
        {"not audio", {"DIR/notes.txt", "-o", "OUT"}, 1, "is not a WAV, AIFF or FLAC file"},
        {"three channels", {"DIR/quad.wav", "-o", "OUT"}, 1, "has 3 channels"},
        {"output folder missing", {"IN", "-o", "DIR/none/bed.wav"}, 1, "no such directory"},
        {"stem folder missing",
         {"IN", "-o", "OUT", "--direct", "DIR/none/d.wav"},
         1,
         "no such directory"},
        {"state is not a state",
         {"IN", "-o", "OUT", "--state", "DIR/notes.txt"},
         1,
         "is not a saved"},
        {"state missing", {"IN", "-o", "OUT", "--state", "DIR/none.bin"}, 1, "no such file"},
        // As long as one argument may be.
        {"a value of 100 KB",
         {"IN", "-o", "OUT", "--set", "separation=" + juce::String::repeatedString("9", 100000)},
         2,
         "separation: a value of 100000 bytes is longer than any it takes: '99999"},
        {"a parameter id of 100 KB",
         {"IN", "-o", "OUT", "--set", juce::String::repeatedString("x", 100000) + "=1"},
         2,
         "unknown parameter 'xxxxx"},
        {"an option of 100 KB",
         {"IN", "-o", "OUT", "--" + juce::String::repeatedString("x", 100000)},
         2,
         "unknown option '--xxxx"},
        {"the JSON over the bed through a linked folder, neither written yet",
         {"IN", "-o", "DIR/out/x.wav", "--json", "DIR/outlink/x.wav"},
         2,
         "--json and -o name the same file"},
    };
    const auto before = filesInDir();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray args;
        for (auto arg : c.args)
            args.add(arg.replace("IN", in())
                         .replace("OUT", path("bed.wav"))
                         .replace("DIR", dir.getFullPathName()));
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.output.startsWith("skyfold-render: ")) << result.output;
        EXPECT_TRUE(result.output.contains(c.message)) << result.output;
        EXPECT_EQ(result.output.trimEnd().indexOfChar('\n'), -1) << "more than one line";
        EXPECT_LT(result.output.length(), 400) << "a field was echoed in full";
        EXPECT_EQ(filesInDir(), before) << "a file was left behind";
    }
}

TEST_F(Render, AnExistingOutputIsReplacedOnlyByACompleteRender)
{
    file("bed.wav").replaceWithText("the previous render");
    // Fails after the bed's temporary file was opened: the stem cannot be written.
    const auto failed = run({in(), "-o", path("bed.wav"), "--ambience",
                             dir.getChildFile("none/a.wav").getFullPathName()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(file("bed.wav").loadFileAsString(), "the previous render");
    EXPECT_EQ(filesInDir(), juce::StringArray({"bed.wav", "in.wav"}));

    ASSERT_EQ(run({in(), "-o", path("bed.wav"), "-q"}).exitCode, 0);
    EXPECT_EQ(readHeader(file("bed.wav")).channels, 12);
    EXPECT_EQ(filesInDir(), juce::StringArray({"bed.wav", "in.wav"}));
}

TEST_F(Render, ReportsTheQcOnStandardOutputAndAsJson)
{
    const auto result = run({in(), "-o", path("bed.wav"), "--json", path("qc.json")}, true);
    ASSERT_EQ(result.exitCode, 0);
    for (const char* line : {"LUFS", "dBTP", "fold - source", "unity sum error", "fold correlation",
                             "bed peaks", "clipped samples   none", "x real time"})
        EXPECT_TRUE(result.output.contains(line)) << line << " missing from\n" << result.output;

    const auto json = juce::JSON::parse(file("qc.json"));
    EXPECT_EQ(json["bed"].toString(), "7.1.4");
    EXPECT_LT((double)json["foldMaxDifferenceDb"], -100.0);
    EXPECT_NEAR((double)json["foldLoudnessLufs"], (double)json["sourceLoudnessLufs"], 0.01);
    EXPECT_NEAR((double)json["seconds"], 0.5, 1.0e-9);
    ASSERT_EQ(json["peaks"].size(), 12);
    // The file's order: the rear surrounds (BL BR) before the side ones (SL SR).
    EXPECT_EQ(json["peaks"][4]["channel"].toString(), "Lrs");
    EXPECT_EQ(json["peaks"][6]["channel"].toString(), "Lss");
    EXPECT_EQ(json["schemaVersion"].toString(), "1");
    EXPECT_EQ((int)json["input"]["sampleRate"], 48000);
    EXPECT_EQ((int)json["input"]["bits"], 32);
    EXPECT_EQ((int)json["output"]["wordLength"], 32);
    EXPECT_EQ(json["settings"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ((int)json["clippedSamples"]["bed"], 0);
}

TEST_F(Render, TheReportSaysWhenTheBedDropsTheLfe)
{
    for (const auto& [bed, drops] : {std::pair{"7.0.4", true}, {"5.1.4", false}})
    {
        SCOPED_TRACE(bed);
        const auto result = run({in(), "-o", path("bed.wav"), "--bed", bed, "--set",
                                 "lfeMode=Parallel Send", "--json", path("qc.json")},
                                true);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.contains("LFE               dropped: a " + juce::String(bed) +
                                         " bed has no LFE channel"),
                  drops)
            << result.output;
        EXPECT_EQ((bool)juce::JSON::parse(file("qc.json"))["lfeDropped"], drops);
    }
}

TEST_F(Render, ReportsTheUnitySumOfBedAndRoutedStems)
{
    ASSERT_EQ(run({in(), "-o", path("bed.wav"), "-q", "--direct", path("d.wav"), "--ambience",
                   path("a.wav"), "--lfe", path("l.wav"), "--set", "stemMode=Complementary Object",
                   "--set", "lfeMode=Parallel Send", "--set", "auxDirectTrim=-6", "--json",
                   path("qc.json")})
                  .exitCode,
              0);
    const auto json = juce::JSON::parse(file("qc.json"));
    ASSERT_TRUE(json.hasProperty("unitySumErrorDb"));
    EXPECT_LT((double)json["unitySumErrorDb"], -100.0);
}

TEST_F(Render, CountsClippedSamples)
{
    ASSERT_EQ(run({in(), "-o", path("bed.wav"), "-q", "--set", "outputGain=12", "--json",
                   path("qc.json")})
                  .exitCode,
              0);
    const auto bed = read(file("bed.wav"));
    juce::int64 expected = 0;
    for (int ch = 0; ch < bed.getNumChannels(); ++ch)
        for (int i = 0; i < bed.getNumSamples(); ++i)
            expected += std::abs(bed.getSample(ch, i)) >= 1.0f ? 1 : 0;
    ASSERT_GT(expected, 0);
    EXPECT_EQ((juce::int64)juce::JSON::parse(file("qc.json"))["clippedSamples"]["bed"], expected);
}

// A float source may hold NaN or infinities. The processor plays them as silence; the QC must
// measure that same source and say what it found, rather than report a silent source or a fold
// that matches it perfectly.
TEST_F(Render, NonFiniteSourceSamplesArePlayedAsSilenceAndReported)
{
    auto clean = programme(2, 24000);
    auto damaged = clean;
    damaged.setSample(0, 1000, std::numeric_limits<float>::quiet_NaN());
    damaged.setSample(1, 2000, std::numeric_limits<float>::infinity());
    damaged.setSample(0, 3000, -std::numeric_limits<float>::infinity());
    clean.setSample(0, 1000, 0.0f);
    clean.setSample(1, 2000, 0.0f);
    clean.setSample(0, 3000, 0.0f);
    writeWav(file("damaged.wav"), damaged, 32);
    writeWav(file("clean.wav"), clean, 32);

    const auto result =
        run({path("damaged.wav"), "-o", path("bed.wav"), "--json", path("qc.json")}, true);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(
        result.output.contains("source samples that are not finite numbers, played as silence: 3"))
        << result.output;
    const auto damagedQc = juce::JSON::parse(file("qc.json"));
    const auto damagedBed = read(file("bed.wav"));

    ASSERT_EQ(
        run({path("clean.wav"), "-o", path("bed.wav"), "-q", "--json", path("qc.json")}).exitCode,
        0);
    const auto cleanQc = juce::JSON::parse(file("qc.json"));
    const auto cleanBed = read(file("bed.wav"));
    for (const char* figure :
         {"sourceLoudnessLufs", "sourceTruePeakDbtp", "foldLoudnessLufs", "foldMaxDifferenceDb"})
        EXPECT_EQ((double)damagedQc[figure], (double)cleanQc[figure]) << figure;
    EXPECT_LT((double)damagedQc["foldMaxDifferenceDb"], -100.0);
    ASSERT_EQ(damagedBed.getNumChannels(), cleanBed.getNumChannels());
    for (int ch = 0; ch < cleanBed.getNumChannels(); ++ch)
        for (int i = 0; i < cleanBed.getNumSamples(); ++i)
            ASSERT_EQ(damagedBed.getSample(ch, i), cleanBed.getSample(ch, i)) << ch << " " << i;
}

TEST_F(Render, ListsParametersPresetsAndHelp)
{
    const auto parameters = run({"--list-parameters"}, true);
    EXPECT_EQ(parameters.exitCode, 0);
    juce::StringArray rows;
    rows.addLines(parameters.output.trimEnd());
    EXPECT_EQ(rows.size(), 1 + 48);
    EXPECT_TRUE(rows[13].contains("rearHighCut") && rows[13].contains("16.0 kHz")) << rows[13];

    const auto presets = run({"--list-presets"}, true);
    juce::StringArray names;
    names.addLines(presets.output.trimEnd());
    ASSERT_EQ(names.size(), 10);
    EXPECT_TRUE(names[9].endsWith("Broadcast Safe"));

    const auto help = run({"--help"}, true);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("FL FR FC LFE BL BR SL SR TFL TFR TBL TBR"));
}

TEST_F(Render, TheDemoIsTheSameOnEveryRun)
{
    ASSERT_EQ(
        run({"--demo", "-o", path("a.wav"), "-q", "--bed", "stereo", "--block", "4096"}).exitCode,
        0);
    ASSERT_EQ(
        run({"--demo", "-o", path("b.wav"), "-q", "--bed", "stereo", "--block", "4096"}).exitCode,
        0);
    const auto demo = read(file("a.wav"));
    EXPECT_NEAR(demo.getNumSamples() / 48000.0, 20.0, 0.5);
    EXPECT_TRUE(file("a.wav").hasIdenticalContentTo(file("b.wav")));
    EXPECT_GT(demo.getRMSLevel(0, 0, demo.getNumSamples()), 0.01f);
}

} // namespace
