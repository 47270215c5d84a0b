#include "CraftedAudio.h"
#include "RenderFixture.h"

#include <random>
#include <sys/resource.h>

// Small valid files, each changed in one place by a seeded generator, rendered one by one. The
// seeds and the generator are fixed, so every run tries the same cases and a failure names the
// one to look at.
namespace
{

using skyfold::test::RenderProcess;

// Far above what a render of these small files takes (about 10 MB, 80 MB with the address
// sanitizer's shadow memory), far below what a header's claims would allocate if believed.
constexpr long memoryBoundKb = 128 * 1024;

// A child's peak counts the pages it shared with this process between its fork and its exec:
// the bound is on what it takes beyond those.
long ownPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
constexpr int deadlineMs = 20000;
constexpr int seedFrames = 1200;

enum class Mutation
{
    headerByte,  // one byte of the header flipped
    headerField, // a number of the header set to a telling value
    dataByte,    // one byte after the header flipped
    cut,         // the file cut short
    insert,      // bytes inserted in the header
    append,      // bytes appended
};

constexpr const char* mutationNames[] = {"header byte", "header field", "data byte",
                                         "cut",         "insert",       "append"};

struct Seed
{
    juce::String name;
    juce::MemoryBlock bytes;
    int frames = 0;
    int headerBytes = 0; // where the sample data starts
    int frameBytes = 0;  // of the sample data; 0 for FLAC, whose frames are coded
    bool bigEndian = false;
    std::vector<std::pair<int, int>> fields; // offset and size of the header's numbers
};

struct Case
{
    Mutation mutation = Mutation::headerByte;
    juce::MemoryBlock bytes;
    juce::String what;
    bool allowTruncated = false;
};

class MutationFuzz : public skyfold::test::RenderFixture
{
protected:
    std::vector<Seed> audioSeeds()
    {
        using skyfold::test::AiffRecipe;
        using skyfold::test::WavRecipe;
        std::vector<Seed> seeds;
        WavRecipe wav;
        wav.frames = seedFrames;
        WavRecipe rf64 = wav;
        rf64.magic = "RF64";
        AiffRecipe aiff;
        aiff.frames = seedFrames;
        AiffRecipe aifc = aiff;
        aifc.compression = "sowt";
        // Sizes, channels, rates, bits, frame counts and offsets, where each seed keeps them.
        seeds.push_back({"WAV",
                         skyfold::test::craftWav(wav).bytes,
                         seedFrames,
                         44,
                         4,
                         false,
                         {{4, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 4}, {32, 2}, {34, 2}, {40, 4}}});
        seeds.push_back({"RF64",
                         skyfold::test::craftWav(rf64).bytes,
                         seedFrames,
                         80,
                         4,
                         false,
                         {{16, 4}, {28, 4}, {36, 4}, {52, 4}, {58, 2}, {68, 2}, {70, 2}, {76, 4}}});
        seeds.push_back({"AIFF",
                         skyfold::test::craftAiff(aiff).bytes,
                         seedFrames,
                         54,
                         4,
                         true,
                         {{16, 4}, {20, 2}, {22, 4}, {26, 2}, {28, 2}, {42, 4}, {46, 4}}});
        seeds.push_back({"AIFF-C",
                         skyfold::test::craftAiff(aifc).bytes,
                         seedFrames,
                         60,
                         4,
                         true,
                         {{16, 4}, {20, 2}, {22, 4}, {26, 2}, {38, 4}, {48, 4}, {52, 4}}});
        const auto flac = file("seed.flac");
        writeFlac(flac, programme(2, 4 * seedFrames), 16);
        juce::MemoryBlock flacBytes;
        flac.loadFileAsData(flacBytes);
        flac.deleteFile();
        // "fLaC" and the stream header; the frames follow the other metadata blocks.
        seeds.push_back({"FLAC",
                         flacBytes,
                         4 * seedFrames,
                         42,
                         0,
                         true,
                         {{5, 2}, {8, 2}, {10, 2}, {18, 2}, {20, 2}, {22, 4}}});
        return seeds;
    }

    // The `index`-th case of a seed: every telling value of every header number first, then
    // changes of the other kinds, drawn at random.
    static Case mutate(const Seed& seed, int index, std::mt19937& random)
    {
        const auto pick = [&random](int low, int high)
        { return std::uniform_int_distribution<int>(low, high)(random); };
        constexpr int tellingValues = 5;
        const int fieldCases = tellingValues * static_cast<int>(seed.fields.size());
        Case c;
        c.mutation = index < fieldCases ? Mutation::headerField : static_cast<Mutation>(pick(0, 5));
        if (index >= fieldCases && c.mutation == Mutation::headerField)
            c.mutation = Mutation::headerByte;
        c.allowTruncated = pick(0, 1) == 1;
        c.bytes = seed.bytes;
        auto* bytes = static_cast<std::uint8_t*>(c.bytes.getData());
        const int size = static_cast<int>(c.bytes.getSize());
        const int header = std::min(seed.headerBytes, size);
        int at = 0, value = 0;
        switch (c.mutation)
        {
            case Mutation::headerByte:
                at = pick(0, header - 1);
                value = pick(1, 255);
                bytes[at] ^= static_cast<std::uint8_t>(value);
                break;
            case Mutation::headerField:
            {
                // 0, 1, 2, the largest signed and unsigned numbers of the field's size.
                const auto [offset, fieldSize] = seed.fields[(size_t)(index / tellingValues)];
                const int bits = 8 * fieldSize;
                const std::uint64_t telling[tellingValues] = {0, 1, 2, (1ull << (bits - 1)) - 1,
                                                              (1ull << bits) - 1};
                const auto word = telling[index % tellingValues];
                at = offset;
                value = static_cast<int>(word);
                for (int i = 0; i < fieldSize; ++i)
                    bytes[at + i] = static_cast<std::uint8_t>(
                        word >> (8 * (seed.bigEndian ? fieldSize - 1 - i : i)));
                break;
            }
            case Mutation::dataByte:
                at = pick(header, size - 1);
                value = pick(1, 255);
                bytes[at] ^= static_cast<std::uint8_t>(value);
                break;
            case Mutation::cut:
                at = pick(0, size - 1);
                c.bytes.setSize(static_cast<size_t>(at));
                break;
            case Mutation::insert:
            {
                at = pick(0, header);
                value = pick(1, 16);
                juce::MemoryBlock inserted(static_cast<size_t>(value));
                for (size_t i = 0; i < inserted.getSize(); ++i)
                    inserted[i] = static_cast<char>(pick(0, 255));
                c.bytes.insert(inserted.getData(), inserted.getSize(), static_cast<size_t>(at));
                break;
            }
            case Mutation::append:
                value = pick(1, 64);
                for (int i = 0; i < value; ++i)
                {
                    const auto junk = static_cast<char>(pick(0, 255));
                    c.bytes.append(&junk, 1);
                }
                break;
        }
        c.what = seed.name + ", " + mutationNames[static_cast<int>(c.mutation)] + " at " +
                 juce::String(at) + " (" + juce::String(value) + ")" +
                 (c.allowTruncated ? ", --allow-truncated" : "");
        return c;
    }

    // Renders one case and checks what may come of it whatever the input.
    RenderProcess render(const juce::StringArray& args)
    {
        RenderProcess process(args, {-1, -1, 0, dir.getFullPathName()});
        EXPECT_TRUE(process.wait(deadlineMs)) << "still running after " << deadlineMs << " ms";
        EXPECT_TRUE(process.exitCode == 0 || process.exitCode == 1 || process.exitCode == 2)
            << process.exitCode << ": " << process.errorText;
        EXPECT_LT(process.maxResidentKb, ownPeakKb() + memoryBoundKb) << "peak memory in KB";
        if (process.exitCode != 0)
        {
            EXPECT_TRUE(process.errorText.startsWith("skyfold-render: ")) << process.errorText;
            // One message, or the problems found before rendering, one a line.
            const auto text = process.errorText.trimEnd();
            EXPECT_TRUE(
                text.indexOfChar('\n') == -1 ||
                text.upToFirstOccurrenceOf("\n", false, false).endsWith("nothing was rendered:"))
                << process.errorText;
        }
        return process;
    }

    // What a rendered case must agree with: the frames the seed holds, or what a cut left.
    void checkAudio(const Seed& seed, const Case& c, int exitCode)
    {
        const int size = static_cast<int>(c.bytes.getSize());
        const int seedSize = static_cast<int>(seed.bytes.getSize());
        const bool framesCut =
            c.mutation == Mutation::cut &&
            (seed.frameBytes == 0 || size < seed.headerBytes + seed.frames * seed.frameBytes);
        if (c.mutation == Mutation::dataByte && seed.frameBytes > 0)
        {
            EXPECT_EQ(exitCode, 0) << "sample data decides nothing about the reading";
        }
        if (framesCut && !c.allowTruncated && size < seedSize)
        {
            EXPECT_NE(exitCode, 0) << "frames were lost without a word";
        }
        if (exitCode != 0)
        {
            EXPECT_FALSE(file("bed.wav").exists());
            return;
        }
        const auto bed = read(file("bed.wav"));
        const auto qc = juce::JSON::parse(file("qc.json"));
        const int frames = bed.getNumSamples();
        EXPECT_GT(frames, 0);
        EXPECT_EQ(juce::roundToInt((double)qc["seconds"] * bedRate()), frames)
            << "the report and the bed disagree";
        const auto* warnings = qc["warnings"].getArray();
        const bool warned = warnings != nullptr && !warnings->isEmpty();
        if (!warned)
        {
            EXPECT_EQ(frames, seed.frames) << "a different length without a warning";
        }
        else
        {
            EXPECT_LE(frames, 2 * seed.frames);
        }
        if (framesCut && seed.frameBytes > 0 && size >= seed.headerBytes)
        {
            EXPECT_EQ(frames, (size - seed.headerBytes) / seed.frameBytes);
        }
    }

    // A changed header may render at another rate than the seed's.
    double bedRate() const
    {
        juce::WavAudioFormat format;
        const std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(file("bed.wav").createInputStream().release(), true));
        return reader != nullptr ? reader->sampleRate : 0.0;
    }
};

TEST_F(MutationFuzz, ChangedAudioFilesExitCleanlyInBoundedMemoryAndAgreeWithTheirFrames)
{
    std::mt19937 random(28);
    for (const auto& seed : audioSeeds())
        for (int i = 0; i < 5 * static_cast<int>(seed.fields.size()) + 40; ++i)
        {
            const auto c = mutate(seed, i, random);
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(file("in").replaceWithData(c.bytes.getData(), c.bytes.getSize()));
            juce::StringArray args{"in", "-o", "bed.wav", "-q", "--json", "qc.json"};
            if (c.allowTruncated)
                args.add("--allow-truncated");
            const auto process = render(args);
            checkAudio(seed, c, process.exitCode);
            file("bed.wav").deleteFile();
            file("qc.json").deleteFile();
        }
}

TEST_F(MutationFuzz, ChangedManifestsExitCleanlyAndLoseNoLineTheyRender)
{
    writeWav(file("a.wav"), programme(2, 480), 16);
    const std::string seed = "a.wav x1.wav\n"
                             "\"a.wav\" 'x 2.wav' --bed 5.1 --set separation=70\n"
                             "# a note\n"
                             "a.wav x3.wav --json x3.json\n"
                             "a\\.wav x4.wav\n";
    std::mt19937 random(28);
    const auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 80; ++i)
    {
        auto text = seed;
        // Any byte but those that could lead a path out of the scratch folder.
        int byte = pick(0, 255);
        while (byte == '/' || byte == '~')
            byte = pick(0, 255);
        const auto at = static_cast<size_t>(pick(0, static_cast<int>(text.size())));
        const int kind = pick(0, 2);
        if (kind == 0)
            text.insert(at, 1, static_cast<char>(byte));
        else if (kind == 1 && at < text.size())
            text.erase(at, 1);
        else
            text.resize(at);
        SCOPED_TRACE("manifest, " +
                     juce::String(kind == 0   ? "insert"
                                  : kind == 1 ? "erase"
                                              : "cut") +
                     " at " + juce::String((int)at) + " (" + juce::String(byte) + ")");
        ASSERT_TRUE(file("m.txt").replaceWithData(text.data(), text.size()));
        const auto process =
            render({"--manifest", "m.txt", "-q", "-j", "2", "--summary-json", "summary.json"});
        if (process.exitCode == 0)
        {
            // Every line it rendered wrote what the summary says.
            const auto summary = juce::JSON::parse(file("summary.json"));
            const auto* files = summary["files"].getArray();
            ASSERT_NE(files, nullptr);
            EXPECT_LE(files->size(), 4);
            for (const auto& entry : *files)
                for (int o = 0; o < entry["outputs"].size(); ++o)
                    EXPECT_TRUE(juce::File(entry["outputs"][o].toString()).existsAsFile())
                        << entry["outputs"][o].toString();
        }
        for (const auto& entry :
             juce::RangedDirectoryIterator(dir, false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() != "a.wav")
                entry.getFile().deleteFile();
    }
}

} // namespace
