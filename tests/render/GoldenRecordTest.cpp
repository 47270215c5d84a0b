#include "GoldenRecord.h"
#include "RenderFixture.h"

#include <gtest/gtest-spi.h>

namespace
{

class Golden : public skyfold::test::RenderFixture
{
};

// A golden that fails must say where: the changed sample with both values, the changed line of
// a text, the changed field of a report. And a record written is a record read back.
TEST_F(Golden, AMismatchNamesItsFirstDifference)
{
    juce::AudioBuffer<float> audio(2, 16);
    for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample(ch, i, 0.125f * (float)(ch + 1));
    writeWav(file("out.wav"), audio, 32);
    const auto record = file("record.json"), kept = file("kept");
    notReports.add(record);
    {
        skyfold::test::GoldenRecord recording(record, kept, true);
        recording.checkWav("case", "out.wav", file("out.wav"));
        recording.checkText("case", "text", "first\nsecond");
        recording.checkJson("case", "json", R"({"a": 1, "b": {"c": [1, 2]}})");
        recording.save();
    }
    skyfold::test::GoldenRecord golden(record, kept, false);
    EXPECT_TRUE(golden.checkWav("case", "out.wav", file("out.wav")));
    EXPECT_TRUE(golden.checkText("case", "text", "first\nsecond"));

    audio.setSample(1, 9, 0.5f);
    ASSERT_TRUE(file("out.wav").deleteFile());
    writeWav(file("out.wav"), audio, 32);
    EXPECT_NONFATAL_FAILURE(golden.checkWav("case", "out.wav", file("out.wav")),
                            "first differing channel 1, sample 9: got 0.5, expected 0.25");
    // Without the outputs of a run that matched, the channel is all it can name.
    ASSERT_TRUE(kept.deleteRecursively());
    EXPECT_NONFATAL_FAILURE(golden.checkWav("case", "out.wav", file("out.wav")),
                            "first differing channel 1; no matching output of an earlier run");
    EXPECT_NONFATAL_FAILURE(golden.checkText("case", "text", "first\nsecond!"),
                            "line 2: got 'second!', expected 'second'");
    EXPECT_NONFATAL_FAILURE(golden.checkJson("case", "json", R"({"a": 1, "b": {"c": [1, 3]}})"),
                            "b.c[1]: got 3, expected 2");
    EXPECT_NONFATAL_FAILURE(golden.checkText("case", "other", "x"), "not in the record");
}

} // namespace
