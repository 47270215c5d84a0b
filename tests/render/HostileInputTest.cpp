#include "CraftedAudio.h"
#include "RenderFixture.h"

#include <functional>
#include <sys/stat.h>

namespace
{

using skyfold::test::AiffRecipe;
using skyfold::test::craftAiff;
using skyfold::test::craftWav;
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
    juce::StringArray keys; // each must appear in the one line of the message
};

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
            juce::StringArray args{input, "-o", file("bed.wav").getFullPathName(), "-q"};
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
                after.addIfNotAlreadyThere("bed.wav");
            after.sort(false);
            EXPECT_EQ(filesInDir(), after);
            if (c.exitCode == 0 && expected.getNumSamples() > 0)
            {
                const auto bed = read(file("bed.wav"));
                ASSERT_EQ(bed.getNumSamples(), expected.getNumSamples());
                EXPECT_FALSE(skyfold::test::isSilent(bed));
                EXPECT_LT(skyfold::test::foldError(bed, 0x2d63f, expected), 1.0e-5);
            }
            file("bed.wav").deleteFile();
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
        {"at the lowest rate", "DIR/r.wav", wav(at(8000)), {}, 0, {}},
        {"at the highest rate", "DIR/r.wav", wav(at(384000)), {}, 0, {}},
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
         {}},
        {"truncated and empty even when allowed",
         "DIR/t.wav",
         wav(headerOnly),
         {"--allow-truncated"},
         1,
         {"holds no audio"}},
        {"an empty data chunk", "DIR/e.wav", wav(empty), {}, 1, {"holds no audio"}},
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
    runCases({
        {"FLAC named .wav", "DIR/f.wav", flac(noop, true), {}, 0, {}},
        {"FLAC without a stated length",
         "DIR/n.flac",
         flac([](const juce::File& f) { skyfold::test::patchFlacStreamInfo(f, {}, 0); }, true),
         {},
         0,
         {}},
        {"FLAC at 5 Hz",
         "DIR/r.flac",
         flac([](const juce::File& f) { skyfold::test::patchFlacStreamInfo(f, 5, {}); }),
         {},
         1,
         {"is at 5 Hz"}},
        {"FLAC above the range",
         "DIR/r.flac",
         flac([](const juce::File& f) { skyfold::test::patchFlacStreamInfo(f, 655350, {}); }),
         {},
         1,
         {"is at 655350 Hz"}},
        {"FLAC cut in half", "DIR/t.flac", flac(cut), {}, 1, {"is truncated", "promises 24000"}},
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
