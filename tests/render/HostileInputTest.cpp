#include "CraftedAudio.h"
#include "RenderFixture.h"

#include <functional>
#include <sys/stat.h>

namespace
{

using skyfold::test::AiffRecipe;
using skyfold::test::craftAiff;
using skyfold::test::craftWav;
using skyfold::test::FlacInfoPatch;
using skyfold::test::WavRecipe;

// Writes the input (when it is a file of the scratch folder) and returns the samples a correct
// render must fold back to; empty when the run is meant to fail.
using MakeInput = std::function<juce::AudioBuffer<float>(const juce::File&)>;

struct HostileCase
{
    const char* what;
    const char* input; // "DIR/..." lies in the scratch folder
    MakeInput make;
    juce::StringArray extraArgs;
    int exitCode;
    juce::StringArray keys;       // each must appear in the one line of the message
    juce::StringArray warnings{}; // each must appear in a warning of the QC; none when empty
    double rate = 48000.0;        // of the bed, when rendered
};

double sampleRateOf(const juce::File& wav)
{
    juce::WavAudioFormat format;
    const std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(wav.createInputStream().release(), true));
    return reader != nullptr ? reader->sampleRate : 0.0;
}

class HostileInput : public skyfold::test::RenderFixture
{
protected:
    static MakeInput wav(WavRecipe recipe, bool good = false)
    {
        return [recipe, good](const juce::File& file)
        {
            const auto audio = craftWav(recipe);
            audio.writeTo(file);
            return good ? audio.samples : juce::AudioBuffer<float>();
        };
    }

    static MakeInput aiff(AiffRecipe recipe, bool good = false)
    {
        return [recipe, good](const juce::File& file)
        {
            const auto audio = craftAiff(recipe);
            audio.writeTo(file);
            return good ? audio.samples : juce::AudioBuffer<float>();
        };
    }

    // A FLAC file of 24000 frames (six blocks), then changed by `edit`.
    MakeInput flac(std::function<void(const juce::File&)> edit, bool good = false)
    {
        return [this, edit, good](const juce::File& file)
        {
            const auto samples = writeFlac(file, programme(2), 16);
            edit(file);
            return good ? samples : juce::AudioBuffer<float>();
        };
    }

    void runCases(const std::vector<HostileCase>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const auto input = juce::String(c.input).replace("DIR", dir.getFullPathName());
            const auto expected = c.make ? c.make(juce::File(input)) : juce::AudioBuffer<float>();
            const auto before = filesInDir();
            juce::StringArray args{input, "-o",     file("bed.wav").getFullPathName(),
                                   "-q",  "--json", file("qc.json").getFullPathName()};
            for (const auto& arg : c.extraArgs)
                args.add(arg.replace("DIR", dir.getFullPathName()));
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
            for (const auto& key : c.keys)
                EXPECT_TRUE(result.output.contains(key))
                    << key << " missing from " << result.output;
            EXPECT_EQ(result.output.trimEnd().indexOfChar('\n'), -1) << result.output;

            auto after = before;
            if (c.exitCode == 0)
                after.addArray({"bed.wav", "qc.json"});
            after.sort(false);
            EXPECT_EQ(filesInDir(), after);
            if (c.exitCode == 0)
            {
                const auto warnings = juce::JSON::parse(file("qc.json"))["warnings"];
                juce::StringArray found;
                for (int w = 0; w < warnings.size(); ++w)
                    found.add(warnings[w].toString());
                EXPECT_EQ(found.isEmpty(), c.warnings.isEmpty()) << found.joinIntoString(" | ");
                for (const auto& key : c.warnings)
                    EXPECT_TRUE(found.joinIntoString(" | ").contains(key))
                        << key << " missing from " << found.joinIntoString(" | ");
                EXPECT_EQ(sampleRateOf(file("bed.wav")), c.rate);
            }
            if (c.exitCode == 0 && expected.getNumSamples() > 0)
            {
                const auto bed = read(file("bed.wav"));
                ASSERT_EQ(bed.getNumSamples(), expected.getNumSamples());
                EXPECT_FALSE(skyfold::test::isSilent(bed));
                EXPECT_LT(skyfold::test::foldError(bed, 0x2d63f, expected), 1.0e-5);
            }
            file("bed.wav").deleteFile();
            file("qc.json").deleteFile();
            if (c.make)
                juce::File(input).deleteFile();
        }
    }
};

TEST_F(HostileInput, WavHeadersAreCheckedAndWhatTheyHoldIsDecoded)
{
    WavRecipe extensible24in32;
    extensible24in32.formatTag = 0xfffe;
    extensible24in32.bits = 24;
    extensible24in32.containerBits = 32;
    WavRecipe rf64;
    rf64.magic = "RF64";
    WavRecipe floats64;
    floats64.formatTag = 3;
    floats64.bits = 64;
    WavRecipe tooManyChannels;
    tooManyChannels.channels = 65535;
    WavRecipe noChannels;
    noChannels.channels = 0;
    WavRecipe muLaw;
    muLaw.formatTag = 7;
    muLaw.bits = 8;
    WavRecipe headerOnly;
    headerOnly.frames = 0;
    headerOnly.claimedDataBytes = 24000 * 4;
    WavRecipe hugeClaim;
    hugeClaim.claimedDataBytes = 0xffffffffu;
    WavRecipe empty;
    empty.frames = 0;
    WavRecipe underClaim;
    underClaim.claimedDataBytes = 8;
    WavRecipe secondFormat;
    secondFormat.secondFormatRate = 44100;
    WavRecipe sameFormatTwice;
    sameFormatTwice.secondFormatRate = 48000;
    WavRecipe rf64ShortChunk = rf64;
    rf64ShortChunk.claimedDataBytes = 255;
    WavRecipe rf64ShortDs64 = rf64;
    rf64ShortDs64.claimedDataBytes = 9600;
    rf64ShortDs64.ds64DataBytes = 1024;
    WavRecipe rf64Neither = rf64ShortChunk;
    rf64Neither.ds64DataBytes = 100000;

    auto at = [](std::uint32_t rate)
    {
        WavRecipe s;
        s.sampleRate = rate;
        return s;
    };
    auto bits = [](int b)
    {
        WavRecipe s;
        s.bits = b;
        return s;
    };

    runCases({
        {"16-bit", "DIR/s16.wav", wav({}, true), {}, 0, {}},
        {"8-bit, stored unsigned", "DIR/s8.wav", wav(bits(8), true), {}, 0, {}},
        {"12-bit in 16-bit words", "DIR/s12.wav", wav(bits(12), true), {}, 0, {}},
        {"20-bit in 24-bit words", "DIR/s20.wav", wav(bits(20), true), {}, 0, {}},
        {"24 bits in 32-bit words", "DIR/s24.wav", wav(extensible24in32, true), {}, 0, {}},
        {"64-bit float", "DIR/f64.wav", wav(floats64, true), {}, 0, {}},
        {"RF64", "DIR/rf64.wav", wav(rf64, true), {}, 0, {}},
        {"named .dat", "DIR/s.dat", wav({}, true), {}, 0, {}},
        {"no extension", "DIR/take", wav({}, true), {}, 0, {}},
        {"named .aiff", "DIR/s.aiff", wav({}, true), {}, 0, {}},
        {"at the lowest rate", "DIR/r.wav", wav(at(8000)), {}, 0, {}, {}, 8000.0},
        {"at the highest rate", "DIR/r.wav", wav(at(384000)), {}, 0, {}, {}, 384000.0},
        {"1 Hz", "DIR/r.wav", wav(at(1)), {}, 1, {"is at 1 Hz", "8000 to 384000 Hz"}},
        {"17 Hz", "DIR/r.wav", wav(at(17)), {}, 1, {"is at 17 Hz"}},
        {"just above the range", "DIR/r.wav", wav(at(384001)), {}, 1, {"is at 384001 Hz"}},
        {"2^31 - 1 Hz", "DIR/r.wav", wav(at(2147483647)), {}, 1, {"is at 2147483647 Hz"}},
        {"65535 channels", "DIR/c.wav", wav(tooManyChannels), {}, 1, {"has 65535 channels"}},
        {"no channels", "DIR/c.wav", wav(noChannels), {}, 1, {"has 0 channels"}},
        {"7-bit", "DIR/b.wav", wav(bits(7)), {}, 1, {"7-bit PCM"}},
        {"mu-law", "DIR/u.wav", wav(muLaw), {}, 1, {"mu-law", "cannot decode"}},
        {"a bare header claiming 0.5 s",
         "DIR/t.wav",
         wav(headerOnly),
         {},
         1,
         {"is truncated", "promises 24000 frames", "holds 0"}},
        {"a data size of 0xFFFFFFFF",
         "DIR/t.wav",
         wav(hugeClaim),
         {},
         1,
         {"is truncated", "promises 1073741823 frames", "holds 2400"}},
        {"truncated, rendered as far as it goes",
         "DIR/t.wav",
         wav(hugeClaim, true),
         {"--allow-truncated"},
         0,
         {},
         {"the source is truncated"}},
        {"truncated and empty even when allowed",
         "DIR/t.wav",
         wav(headerOnly),
         {"--allow-truncated"},
         1,
         {"holds no audio"}},
        {"an empty data chunk", "DIR/e.wav", wav(empty), {}, 1, {"holds no audio"}},
        {"a data chunk saying 2 of the frames that run to the end",
         "DIR/u.wav",
         wav(underClaim, true),
         {},
         0,
         {},
         {"the data chunk says 2 frames", "all 2400 were read"}},
        {"a second fmt chunk at another rate: the first is followed",
         "DIR/f.wav",
         wav(secondFormat, true),
         {},
         0,
         {},
         {"a second fmt chunk disagrees"}},
        {"a second fmt chunk like the first", "DIR/f.wav", wav(sameFormatTwice, true), {}, 0, {}},
        {"RF64 whose data chunk says 255 bytes and its ds64 all of them",
         "DIR/r.wav",
         wav(rf64ShortChunk, true),
         {},
         0,
         {},
         {"the data chunk says 255 bytes", "the 9600 that the file's layout bears out"}},
        {"RF64 whose ds64 says 1024 bytes and its data chunk all of them",
         "DIR/r.wav",
         wav(rf64ShortDs64, true),
         {},
         0,
         {},
         {"the ds64 chunk 1024", "the 9600 that"}},
        {"RF64 whose two sizes the file bears out neither",
         "DIR/r.wav",
         wav(rf64Neither),
         {},
         1,
         {"data chunk of 255 bytes", "ds64 chunk says 100000", "bears out neither"}},
    });
}

TEST_F(HostileInput, AiffAndAiffCAreReadByContent)
{
    AiffRecipe twelve;
    twelve.bits = 12;
    AiffRecipe littleEndian;
    littleEndian.compression = "sowt";
    AiffRecipe floats;
    floats.compression = "fl32";
    floats.bits = 32;
    AiffRecipe muLaw;
    muLaw.compression = "ulaw";
    AiffRecipe lying;
    lying.claimedFrames = 48000;
    AiffRecipe slow;
    slow.sampleRate = 4.0;
    AiffRecipe fewFrames;
    fewFrames.claimedFrames = 2;
    AiffRecipe noFrames;
    noFrames.claimedFrames = 0;
    AiffRecipe monoOverStereo;
    monoOverStereo.claimedChannels = 1;
    AiffRecipe stereoOverMono;
    stereoOverMono.channels = 1;
    stereoOverMono.claimedChannels = 2;

    runCases({
        {"16-bit AIFF named .wav", "DIR/a.wav", aiff({}, true), {}, 0, {}},
        {"12-bit AIFF", "DIR/a12.aif", aiff(twelve, true), {}, 0, {}},
        {"AIFF-C little-endian named .aifc", "DIR/a.aifc", aiff(littleEndian, true), {}, 0, {}},
        {"AIFF-C float", "DIR/f.aifc", aiff(floats, true), {}, 0, {}},
        {"AIFF-C mu-law", "DIR/u.aifc", aiff(muLaw), {}, 1, {"'ulaw'", "cannot decode"}},
        {"AIFF at 4 Hz", "DIR/s.aiff", aiff(slow), {}, 1, {"is at 4 Hz"}},
        {"AIFF promising more than it holds",
         "DIR/t.aiff",
         aiff(lying),
         {},
         1,
         {"is truncated", "promises 48000 frames", "holds 2400"}},
        {"AIFF whose COMM says 2 of the frames held",
         "DIR/f.aiff",
         aiff(fewFrames, true),
         {},
         0,
         {},
         {"the COMM chunk says 2 frames", "all 2400 were read"}},
        {"AIFF whose COMM says no frames",
         "DIR/f.aiff",
         aiff(noFrames, true),
         {},
         0,
         {},
         {"the COMM chunk says 0 frames"}},
        {"AIFF saying mono over stereo data",
         "DIR/c.aiff",
         aiff(monoOverStereo),
         {"--allow-truncated"},
         1,
         {"says 1 channel of 2400 frames", "as many frames of 2 channels", "either count"}},
        {"AIFF saying stereo over mono data",
         "DIR/c.aiff",
         aiff(stereoOverMono),
         {"--allow-truncated"},
         1,
         {"says 2 channels of 2400 frames", "either count"}},
    });
}

TEST_F(HostileInput, FlacIsCheckedBeforeDecoding)
{
    const auto cut = [](const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData(data);
        f.replaceWithData(data.getData(), data.getSize() / 2);
    };
    const auto noop = [](const juce::File&) {};
    const auto patched = [](FlacInfoPatch patch)
    { return [patch](const juce::File& f) { skyfold::test::patchFlacStreamInfo(f, patch); }; };
    const auto unstated = [](const juce::File& f) {
        skyfold::test::patchFlacStreamInfo(f, {{}, 0, {}, {}});
    };
    const auto unstatedAndCut = [&](const juce::File& f)
    {
        unstated(f);
        cut(f);
    };
    const auto tagged = [](const juce::File& f)
    {
        juce::MemoryBlock tag(128, true);
        tag.copyFrom("TAG", 0, 3);
        f.appendData(tag.getData(), tag.getSize());
    };
    runCases({
        {"FLAC named .wav", "DIR/f.wav", flac(noop, true), {}, 0, {}},
        {"FLAC with a tag after its last frame", "DIR/g.flac", flac(tagged, true), {}, 0, {}},
        {"FLAC without a stated length", "DIR/n.flac", flac(unstated, true), {}, 0, {}},
        {"FLAC whose header says 15232 Hz, its frames 48 kHz",
         "DIR/r.flac",
         flac(patched({15232, {}, {}, {}}), true),
         {},
         0,
         {},
         {"the stream header says 15232 Hz, its frames 48000 Hz"}},
        {"FLAC whose header says 5 Hz",
         "DIR/r.flac",
         flac(patched({5, {}, {}, {}}), true),
         {},
         0,
         {},
         {"says 5 Hz"}},
        {"FLAC whose header says 2 frames",
         "DIR/l.flac",
         flac(patched({{}, 2, {}, {}}), true),
         {},
         0,
         {},
         {"the stream header says 2 frames, its frames hold 24000"}},
        {"FLAC whose header says smaller blocks than its frames hold",
         "DIR/b.flac",
         flac(patched({{}, {}, 259, {}}), true),
         {},
         0,
         {},
         {"blocks of at most 259 frames, its frames hold 4096"}},
        {"FLAC whose header says mono over stereo frames",
         "DIR/c.flac",
         flac(patched({{}, {}, {}, 1}), true),
         {},
         0,
         {},
         {"says 1 channel, its frames 2"}},
        {"FLAC cut in half", "DIR/t.flac", flac(cut), {}, 1, {"is truncated", "promises 24000"}},
        {"FLAC without a stated length, cut in half",
         "DIR/t.flac",
         flac(unstatedAndCut),
         {},
         1,
         {"is truncated", "states no length", "stop decoding after"}},
        {"FLAC without a stated length, cut in half, rendered as far as it decodes",
         "DIR/t.flac",
         flac(unstatedAndCut),
         {"--allow-truncated"},
         0,
         {},
         {"the source is truncated: its header states no length"}},
    });

    // What a cut FLAC holds renders when asked for, with the warning in the report.
    flac(cut)(file("t.flac"));
    const auto result =
        run({file("t.flac").getFullPathName(), "-o", file("bed.wav").getFullPathName(), "-q",
             "--allow-truncated", "--json", file("qc.json").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto frames = read(file("bed.wav")).getNumSamples();
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 24000);
    const auto warnings = juce::JSON::parse(file("qc.json"))["warnings"];
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].toString().contains("truncated")) << warnings[0].toString();
}

TEST_F(HostileInput, OnlyRegularFilesAreRead)
{
    file("notes.txt").replaceWithText("not audio at all");
    file("empty.wav").create();
    file("folder.wav").createDirectory();
    ASSERT_EQ(mkfifo(file("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    runCases({
        {"text", "DIR/notes.txt", {}, {}, 1, {"is not a WAV, AIFF or FLAC file", "'not '"}},
        {"an empty file", "DIR/empty.wav", {}, {}, 1, {"is empty"}},
        {"a directory", "DIR/folder.wav", {}, {}, 1, {"is a directory"}},
        {"a fifo", "DIR/pipe.wav", {}, {}, 1, {"is a fifo", "not a regular file"}},
        {"a device", "/dev/zero", {}, {}, 1, {"is a device"}},
        {"a directory as the state",
         "DIR/in.wav",
         wav({}),
         {"--state", "DIR/folder.wav"},
         1,
         {"folder.wav is a directory"}},
        {"a fifo as the state",
         "DIR/in.wav",
         wav({}),
         {"--state", "DIR/pipe.wav"},
         1,
         {"is a fifo"}},
    });
}

} // namespace
