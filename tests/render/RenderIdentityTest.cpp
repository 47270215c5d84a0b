#include "RenderFixture.h"

namespace
{

// FNV-1a over a file's bytes: enough to notice a single changed bit in a render.
std::uint64_t fingerprint(const void* data, size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= static_cast<const std::uint8_t*>(data)[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t fingerprint(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return 0;
    return fingerprint(bytes.getData(), bytes.getSize());
}

std::uint64_t fingerprint(const juce::String& text)
{
    return fingerprint(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The QC report without its timings, which differ from run to run, and without the note of a
// dropped LFE, which came after these figures were taken.
juce::String withoutTimings(const juce::String& qcText)
{
    juce::StringArray lines;
    lines.addLines(qcText);
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith("  speed") || lines[i].startsWith("  LFE               dropped"))
            lines.remove(i);
    return lines.joinIntoString("\n");
}

// The QC report as JSON without its timings.
juce::String jsonWithoutTimings(const juce::File& json)
{
    auto report = juce::JSON::parse(json);
    if (auto* object = report.getDynamicObject())
    {
        object->removeProperty("renderSeconds");
        object->removeProperty("speed");
        // Warnings and the dropped-LFE flag came later; these renders have no warning.
        if (const auto* warnings = report["warnings"].getArray(); warnings && warnings->isEmpty())
            object->removeProperty("warnings");
        object->removeProperty("lfeDropped");
    }
    return juce::JSON::toString(report);
}

struct IdentityCase
{
    const char* what;
    juce::StringArray args; // "IN" is the source, "DIR/" the scratch folder
    // Fingerprints of each written file, then of the QC text and the QC JSON without timings.
    std::vector<std::pair<const char*, std::uint64_t>> files;
    std::uint64_t qcText, qcJson;
};

class RenderIdentity : public skyfold::test::RenderFixture
{
};

// Every output file and every QC figure, bit for bit, as the renderer made them before its
// work was spread over threads: the demo at the defaults, a file with every feature on (odd
// block size and length, stems, 24-bit, clipping) and a mono bed in 16 bits. The last two cases
// were taken from the renderer before its QC loops and true-peak meter were rewritten: every
// fold gain carries signal in them, and the output clip leaves samples at exactly full scale.
TEST_F(RenderIdentity, OutputsAndQcAreUnchanged)
{
    writeWav(file("in.wav"), programme(2, 96007), 32);
    auto loud = programme(2, 48000);
    loud.applyGain(2.0f);
    writeWav(file("loud.wav"), loud, 32);
    const juce::StringArray everyFeature{
        "--set", "binauralGuard=100",   "--set", "decoPrecision=100",
        "--set", "midProtect=100",      "--set", "lowAnchor=150",
        "--set", "anchorMono=on",       "--set", "anchorLfe=on",
        "--set", "microPunch=100",      "--set", "lfeMode=Parallel Send",
        "--set", "compatibility=Exact", "--set", "downmixIncludeLfe=on",
        "--set", "outputGain=12",       "--set", "stemMode=Complementary Object"};
    std::vector<IdentityCase> cases = {
        {"demo",
         {"--demo", "-o", "DIR/bed.wav"},
         {{"bed.wav", 1665095885254506207ull}},
         8244892639343751596ull,
         4843950148211239063ull},
        {"every feature",
         {"IN", "-o", "DIR/bed.wav", "--direct", "DIR/direct.wav", "--ambience", "DIR/ambience.wav",
          "--lfe", "DIR/lfe.wav", "--bits", "24", "--block", "300"},
         {{"bed.wav", 1561586999608251354ull},
          {"direct.wav", 15372601673177030994ull},
          {"ambience.wav", 2276523392182037744ull},
          {"lfe.wav", 9540266495191279834ull}},
         16529537792496915415ull,
         7755161987748906283ull},
        {"mono bed",
         {"IN", "-o", "DIR/bed.wav", "--bed", "mono", "--bits", "16", "--block", "4096"},
         {{"bed.wav", 5583299885796659400ull}},
         5071553759575240058ull,
         18075634827371206791ull},

        // The stems left in the bed, so its centre, rear heights and LFE carry signal into the
        // fold, the last two at -6 dB.
        {"centre, rear heights and LFE folded",
         {"IN", "-o", "DIR/bed.wav", "--set", "compatibility=Exact", "--set",
          "downmixIncludeLfe=on", "--set", "lfeMode=Parallel Send", "--set", "centerMode=Discrete",
          "--set", "outputGain=12", "--bits", "24"},
         {{"bed.wav", 13802409497410755974ull}},
         11276844543328357390ull,
         14052374100131151903ull},
        // A source too loud for the output clip: samples at exactly full scale count as clipped.
        {"5.1.2 bed at full scale",
         {"LOUD", "-o", "DIR/bed.wav", "--bed", "5.1.2", "--set", "compatibility=Exact", "--set",
          "downmixIncludeLfe=on", "--set", "lfeMode=Parallel Send"},
         {{"bed.wav", 6781930082891352042ull}},
         3894898106350753493ull,
         4934509223353518542ull},
    };
    cases[1].args.addArray(everyFeature);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::StringArray args;
        for (auto arg : c.args)
            args.add(arg.replace("IN", file("in.wav").getFullPathName())
                         .replace("LOUD", file("loud.wav").getFullPathName())
                         .replace("DIR/", dir.getFullPathName() + "/"));
        args.addArray({"--json", file("qc.json").getFullPathName()});
        const auto result = run(args, true);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        for (const auto& [name, expected] : c.files)
            EXPECT_EQ(fingerprint(file(name)), expected) << name;
        EXPECT_EQ(fingerprint(withoutTimings(result.output)), c.qcText) << result.output;
        EXPECT_EQ(fingerprint(jsonWithoutTimings(file("qc.json"))), c.qcJson)
            << file("qc.json").loadFileAsString();
    }
}

} // namespace
