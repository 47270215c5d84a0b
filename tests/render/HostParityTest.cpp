#include "PluginProcessor.h"
#include "RenderFixture.h"

#include <vector>

namespace
{

using skyfold::test::RenderFixture;

constexpr int blockSize = 512;

// What a DAW exports: the plug-in prepared, some seconds of silence played through it while
// the transport stands, then the file, block by block. Returns the bed, channel by channel.
std::vector<std::vector<float>> hostRender(const juce::AudioBuffer<float>& source,
                                           double silenceSeconds)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.setNonRealtime(true);
    processor.prepareToPlay(48000.0, blockSize);
    const int numOut = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer(std::max(2, numOut), blockSize);
    juce::MidiBuffer midi;
    const auto silentBlocks = static_cast<int>(silenceSeconds * 48000.0 / blockSize);
    for (int b = 0; b < silentBlocks; ++b)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
    }
    std::vector<std::vector<float>> bed(static_cast<std::size_t>(numOut));
    for (int start = 0; start < source.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, source.getNumSamples() - start);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       n);
        block.clear();
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, source, ch, start, n);
        processor.processBlock(block, midi);
        for (int ch = 0; ch < numOut; ++ch)
            bed[static_cast<std::size_t>(ch)].insert(bed[static_cast<std::size_t>(ch)].end(),
                                                     block.getReadPointer(ch),
                                                     block.getReadPointer(ch) + n);
    }
    return bed;
}

// How many of the file's channels equal, sample for sample, a channel of the host's bed (the
// file orders its speakers by their WAVE mask bits, the host's buffer by the framework's order).
int channelsMatched(const juce::AudioBuffer<float>& file,
                    const std::vector<std::vector<float>>& bed)
{
    std::vector<bool> taken(bed.size(), false);
    int matched = 0;
    for (int ch = 0; ch < file.getNumChannels(); ++ch)
        for (std::size_t h = 0; h < bed.size(); ++h)
            if (!taken[h] && bed[h].size() == static_cast<std::size_t>(file.getNumSamples()) &&
                std::equal(bed[h].begin(), bed[h].end(), file.getReadPointer(ch)))
            {
                taken[h] = true;
                ++matched;
                break;
            }
    return matched;
}

class HostParity : public RenderFixture
{
};

// The renderer plays the processor the silence a host has played before the programme, so its
// render is a DAW's export of the same file from the first sample, whatever the DAW's silence.
TEST_F(HostParity, ARenderEqualsAHostsExportFromItsFirstSample)
{
    const auto source = programme(2, 48000);
    writeWav(file("in.wav"), source, 32);
    const auto result =
        run({file("in.wav").getFullPathName(), "-o", file("bed.wav").getFullPathName(), "--bits",
             "32", "--block", juce::String(blockSize), "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto rendered = read(file("bed.wav"));
    ASSERT_EQ(rendered.getNumChannels(), 12);

    for (const double silence : {2.0, 3.7})
        EXPECT_EQ(channelsMatched(rendered, hostRender(source, silence)), 12) << silence << " s";
    // Started cold, as the renderer once did, the surrounds differ.
    EXPECT_LT(channelsMatched(rendered, hostRender(source, 0.0)), 12);
}

} // namespace
