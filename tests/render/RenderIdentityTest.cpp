#include "GoldenRecord.h"
#include "RenderFixture.h"

#include "output/BedFormats.h"

#include <algorithm>
#include <iterator>

namespace
{

// The text rows and JSON figures the report gained after these renders were taken (and the
// true peak of each channel beside its peak in the JSON).
constexpr const char* laterRows[] = {"  LFE               dropped",
                                     "  bed true peaks",
                                     "  direct true peaks",
                                     "  ambience true peaks",
                                     "  lfe true peaks",
                                     "  bed               ",
                                     "  source spread",
                                     "  bed fold spread",
                                     "  bed spread"};
constexpr const char* laterFigures[] = {"lfeDropped",
                                        "clampedSamples",
                                        "trimDb",
                                        "headroomCeilingDbtp",
                                        "levelPasses",
                                        "loudnessTargetLufs",
                                        "loudnessOf",
                                        "bedLoudnessLufs",
                                        "bedTruePeakDbtp",
                                        "sourceLoudnessRangeLu",
                                        "sourceMaxMomentaryLufs",
                                        "sourceMaxShortTermLufs",
                                        "foldLoudnessRangeLu",
                                        "foldMaxMomentaryLufs",
                                        "foldMaxShortTermLufs",
                                        "bedLoudnessRangeLu",
                                        "bedMaxMomentaryLufs",
                                        "bedMaxShortTermLufs"};

// The QC report without its timings, which differ from run to run, and without the rows that
// came after these figures were taken.
juce::String withoutTimings(const juce::String& qcText)
{
    juce::StringArray lines;
    lines.addLines(qcText);
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith("  speed") ||
            std::any_of(std::begin(laterRows), std::end(laterRows),
                        [&](const char* row) { return lines[i].startsWith(row); }))
            lines.remove(i);
    return lines.joinIntoString("\n");
}

// The plug-in's order of the bed's channels, in which the peaks were listed when these figures
// were taken; the stems after them.
int bedOrder(const skyfold::render::BedFormat& bed, const juce::var& peak)
{
    for (int ch = 0; ch < bed.numChannels(); ++ch)
        if (peak["output"] == juce::var("bed") &&
            peak["channel"] == juce::var(bed.channels[(size_t)ch].label))
            return ch;
    return bed.numChannels();
}

// The QC report as JSON without its timings, and with only the fields and the order of the
// peaks it had when these figures were taken: the figures themselves must not change.
juce::String jsonWithoutTimings(const juce::File& json)
{
    auto report = juce::JSON::parse(json);
    if (auto* object = report.getDynamicObject())
    {
        for (const char* later : {"schemaVersion", "tool", "input", "output", "settings"})
            object->removeProperty(later);
        if (auto* peaks = report["peaks"].getArray())
        {
            for (auto& peak : *peaks)
                for (const char* later : {"index", "wavLabel", "silent"})
                    peak.getDynamicObject()->removeProperty(later);
            const auto& bed = *skyfold::render::findBedFormat(report["bed"].toString());
            std::stable_sort(peaks->begin(), peaks->end(), [&bed](const auto& a, const auto& b)
                             { return bedOrder(bed, a) < bedOrder(bed, b); });
        }
        object->removeProperty("renderSeconds");
        object->removeProperty("speed");
        // Warnings came later; these renders have no warning.
        if (const auto* warnings = report["warnings"].getArray(); warnings && warnings->isEmpty())
            object->removeProperty("warnings");
        for (const char* later : laterFigures)
            object->removeProperty(later);
        if (const auto* peaks = report["peaks"].getArray())
            for (const auto& peak : *peaks)
                if (auto* entry = peak.getDynamicObject())
                    entry->removeProperty("truePeakDbtp");
    }
    return juce::JSON::toString(report);
}

struct IdentityCase
{
    const char* what;
    juce::StringArray args;  // "IN" is the source, "DIR/" the scratch folder
    juce::StringArray files; // what it writes beside the QC JSON
};

class RenderIdentity : public skyfold::test::RenderFixture
{
};

// Every output file and every QC figure, bit for bit, as the renderer made them before its
// work was spread over threads: the demo at the defaults, a file with every feature on (odd
// block size and length, stems, 24-bit, clipping) and a mono bed in 16 bits. The last two cases
// were taken from the renderer before its QC loops and true-peak meter were rewritten: every
// fold gain carries signal in them, and the output clip leaves samples at exactly full scale.
// The expectations are goldens/RenderIdentity.json; SKYFOLD_RECORD_GOLDENS=1 writes it anew.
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
        {"demo", {"--demo", "-o", "DIR/bed.wav"}, {"bed.wav"}},
        {"every feature",
         {"IN", "-o", "DIR/bed.wav", "--direct", "DIR/direct.wav", "--ambience", "DIR/ambience.wav",
          "--lfe", "DIR/lfe.wav", "--bits", "24", "--block", "300"},
         {"bed.wav", "direct.wav", "ambience.wav", "lfe.wav"}},
        {"mono bed",
         {"IN", "-o", "DIR/bed.wav", "--bed", "mono", "--bits", "16", "--block", "4096"},
         {"bed.wav"}},

        // The stems left in the bed, so its centre, rear heights and LFE carry signal into the
        // fold, the last two at -6 dB.
        {"centre, rear heights and LFE folded",
         {"IN", "-o", "DIR/bed.wav", "--set", "compatibility=Exact", "--set",
          "downmixIncludeLfe=on", "--set", "lfeMode=Parallel Send", "--set", "centerMode=Discrete",
          "--set", "outputGain=12", "--bits", "24"},
         {"bed.wav"}},
        // A source too loud for the output clip: samples at exactly full scale count as clipped.
        {"5.1.2 bed at full scale",
         {"LOUD", "-o", "DIR/bed.wav", "--bed", "5.1.2", "--set", "compatibility=Exact", "--set",
          "downmixIncludeLfe=on", "--set", "lfeMode=Parallel Send"},
         {"bed.wav"}},
    };
    cases[1].args.addArray(everyFeature);

    skyfold::test::GoldenRecord golden("RenderIdentity");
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
        for (const auto& name : c.files)
            golden.checkWav(c.what, name, file(name));
        golden.checkText(c.what, "qcText", withoutTimings(result.output));
        golden.checkJson(c.what, "qcJson", jsonWithoutTimings(file("qc.json")));
    }
    if (golden.recording())
        GTEST_SKIP() << "recorded " << golden.save().getFullPathName();
}

} // namespace
