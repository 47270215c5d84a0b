#include "RenderFixture.h"

#include "NestedStateBlob.h"
#include "output/BedFormats.h"
#include "qc/FiniteOutput.h"
#include "system/Failure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using skyfold::test::foldError;

class HostileSettings : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        source = programme(2, 4800);
        writeWav(file("in.wav"), source, 32);
    }

    juce::String path(const char* name) const { return file(name).getFullPathName(); }

    // A saved state of the renderer's own, with `edit` applied to its XML.
    juce::File editedState(const std::function<void(juce::XmlElement&)>& edit)
    {
        EXPECT_EQ(
            run({path("in.wav"), "-o", path("first.wav"), "-q", "--save-state", path("saved.bin")})
                .exitCode,
            0);
        juce::MemoryBlock blob;
        file("saved.bin").loadFileAsData(blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
        edit(*xml);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary(*xml, edited);
        file("edited.bin").replaceWithData(edited.getData(), edited.getSize());
        file("first.wav").deleteFile();
        file("saved.bin").deleteFile();
        return file("edited.bin");
    }

    void expectRefusal(const juce::StringArray& args, int exitCode, const juce::String& message)
    {
        const auto before = filesInDir();
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, exitCode);
        EXPECT_TRUE(result.output.startsWith("skyfold-render: ")) << result.output;
        EXPECT_TRUE(result.output.contains(message)) << result.output;
        EXPECT_EQ(result.output.trimEnd().indexOfChar('\n'), -1) << "more than one line";
        EXPECT_EQ(filesInDir(), before) << "a file was left behind";
    }

    juce::AudioBuffer<float> source;
};

TEST_F(HostileSettings, SetRefusesNonFiniteNumbersNamingTheParameter)
{
    for (const char* setting : {"outputGain=nan", "separation=-inf", "rearHighCut=Infinity kHz",
                                "lfePhase=NaN", "lowAnchor=+INF", "anchorTrim=-nan dB"})
    {
        SCOPED_TRACE(setting);
        const auto id = juce::String(setting).upToFirstOccurrenceOf("=", false, false);
        expectRefusal({path("in.wav"), "-o", path("bed.wav"), "--set", setting}, 2,
                      id + ": '" + juce::String(setting).fromFirstOccurrenceOf("=", false, false) +
                          "' is not a finite number");
    }
}

TEST_F(HostileSettings, StatesBeyondTheBoundsAreRefusedInOneLine)
{
    const auto deep = skyfold::test::nestedStateBlob(50000);
    file("deep.bin").replaceWithData(deep.getData(), deep.getSize());

    const auto large =
        editedState([](juce::XmlElement& xml)
                    { xml.setAttribute("padding", juce::String::repeatedString("x", 300000)); });
    large.moveFileTo(file("large.bin"));

    expectRefusal({path("in.wav"), "-o", path("bed.wav"), "--state", path("deep.bin")}, 1,
                  "deep.bin is not a saved Quillmoor Skyfold state: nested deeper than 8 levels");
    expectRefusal({path("in.wav"), "-o", path("bed.wav"), "--state", path("large.bin")}, 1,
                  "bytes, more than any saved state");
}

// A damaged value in a state is taken as missing: the render is that of the default and the
// state saved after it carries no trace of the damage.
TEST_F(HostileSettings, NonFiniteStateValuesRenderAsTheDefaultAndAreNotSavedAgain)
{
    const auto state = editedState(
        [](juce::XmlElement& xml)
        {
            for (auto* child : xml.getChildWithTagNameIterator("PARAM"))
                if (child->getStringAttribute("id") == "outputGain" ||
                    child->getStringAttribute("id") == "separation")
                    child->setAttribute("value", "nan");
        });
    ASSERT_EQ(run({path("in.wav"), "-o", path("bed.wav"), "-q", "--state", state.getFullPathName(),
                   "--save-state", path("after.bin")})
                  .exitCode,
              0);
    EXPECT_LT(foldError(read(file("bed.wav")), readHeader(file("bed.wav")).channelMask, source),
              1.0e-5);
    juce::MemoryBlock after;
    file("after.bin").loadFileAsData(after);
    const auto text = after.toString().toLowerCase();
    EXPECT_FALSE(text.contains("nan") || text.contains("inf"));
}

} // namespace

// The guard itself, since the plug-in never hands it a bad sample: it names the first channel,
// bed then stems, that has held one, in the block it arrives in or any later one.
TEST(FiniteOutput, ANonFiniteSampleFailsTheRenderNamingItsChannel)
{
    using namespace skyfold::render;
    const auto& bed = *findBedFormat("7.1.4");
    int ltf = 0;
    while (juce::String(bed.channels[(size_t)ltf].label) != "Ltf")
        ++ltf;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int bedChannel;    // where the bad sample goes in the second block; -1: none there
        float lfeSample;   // the LFE stem's sample 10 in the second block
        const char* named; // empty: no failure
    } cases[] = {
        {"all finite, at full scale and beyond", -1, 4.0f, ""},
        {"NaN in a bed channel", ltf, 0.0f, "bed channel Ltf"},
        {"-inf in the LFE stem", -1, -inf, "lfe stem channel 1"},
        {"both: the bed is named first", ltf, nan, "bed channel Ltf"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> bedChannels(12, std::vector<float>(64, 0.25f));
        std::vector<float> lfe(64, 0.0f);
        std::vector<const float*> bedPointers;
        for (const auto& channel : bedChannels)
            bedPointers.push_back(channel.data());
        const float* lfePointer = lfe.data();
        RenderedBlock block;
        block.bed = bedPointers.data();
        block.bedChannels = 12;
        block.stems[2] = &lfePointer;
        block.stemChannels[2] = 1;
        block.numSamples = 64;

        QcMeter meter(bed, 48000.0, {});
        meter.addPeaks(block);
        EXPECT_NO_THROW(requireFiniteOutput(meter));
        if (c.bedChannel >= 0)
            bedChannels[(size_t)c.bedChannel][63] = nan;
        lfe[10] = c.lfeSample;
        // Bad samples are gone from the third block; the channels have still held them.
        for (int b = 0; b < 2; ++b)
        {
            meter.addPeaks(block);
            juce::String failure;
            try
            {
                requireFiniteOutput(meter);
            }
            catch (const Failure& f)
            {
                EXPECT_EQ(f.code, ExitCode::fileProblem);
                failure = f.what();
            }
            if (juce::String(c.named).isEmpty())
                EXPECT_TRUE(failure.isEmpty()) << failure;
            else
                EXPECT_TRUE(failure.contains(c.named)) << failure;
            for (auto& channel : bedChannels)
                std::fill(channel.begin(), channel.end(), 0.25f);
            lfe[10] = 0.0f;
        }
    }
}
