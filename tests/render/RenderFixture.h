#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/types.h>

namespace skyfold::test
{

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// What the fmt chunk of a WAV file declares.
struct WavHeader
{
    int formatTag = 0;
    int channels = 0;
    int bits = 0;
    std::uint32_t channelMask = 0;
    int subFormat = 0; // 1 PCM, 3 float
};

// A scratch directory per test, with helpers to make sources, run the renderer and read what
// it wrote.
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    // Every JSON file left in the test's folder (QC reports, batch summaries, output records)
    // is checked against the renderer's published schema before the folder goes.
    void TearDown() override;
    void expectReportsMatchTheSchema() const;
    // JSON files a test writes itself, which are no report of the renderer's.
    juce::Array<juce::File> notReports;

    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }

    // Runs skyfold-render with `args`; collects standard error only, or standard output only.
    // Without a display, the renderer starts with DISPLAY unset, as on a server.
    static RunResult run(const juce::StringArray& args, bool wantStdOut = false,
                         bool withDisplay = true);

    // A deterministic stereo (or mono) programme: tones with sharp noise bursts.
    static juce::AudioBuffer<float> programme(int channels, int numSamples = 24000);
    void writeWav(const juce::File& target, const juce::AudioBuffer<float>& audio, int bits,
                  double rate = 48000.0) const;
    void writeAiff(const juce::File& target, const juce::AudioBuffer<float>& audio) const;
    // Writes 16- or 24-bit FLAC; returns the samples as the decoder must give them back.
    juce::AudioBuffer<float> writeFlac(const juce::File& target,
                                       const juce::AudioBuffer<float>& audio, int bits) const;

    static juce::AudioBuffer<float> read(const juce::File& wav);
    static WavHeader readHeader(const juce::File& wav);

    juce::StringArray filesInDir() const;

    juce::File dir;
};

// Largest |ITU stereo fold of a file's bed - source|, with the fold taken from the file's
// speaker positions (its channel mask), and a mono bed compared with the source's mono sum.
double foldError(const juce::AudioBuffer<float>& bed, std::uint32_t channelMask,
                 const juce::AudioBuffer<float>& source);

// The ITU stereo fold of a file's bed (a mono bed as it is), each side rounded to float.
juce::AudioBuffer<float> stereoFold(const juce::AudioBuffer<float>& bed, std::uint32_t channelMask);

bool isSilent(const juce::AudioBuffer<float>& audio);

} // namespace skyfold::test

namespace skyfold::test
{

// skyfold-render as a child process under the test's full control: its standard streams, a
// file size limit, signals, a deadline and what it used.
class RenderProcess
{
public:
    struct Setting
    {
        int out = -1;           // a descriptor for its standard output; -1: /dev/null
        int err = -1;           // for its standard error; -1: a pipe that is read into `errorText`
        long fileSizeLimit = 0; // bytes; 0: none
        juce::String workingDirectory; // empty: the test's own
    };

    RenderProcess(const juce::StringArray& args, const Setting& setting);
    ~RenderProcess();

    void signal(int number) const;

    // Waits up to `timeoutMs`; false (and the process killed) when it did not end by then.
    bool wait(int timeoutMs);

    int exitCode = -1; // 128 + the signal when a signal ended it
    long maxResidentKb = 0;
    double elapsedMs = 0.0;
    juce::String errorText;

private:
    pid_t pid = -1;
    int errorPipe = -1;
    double startMs = 0.0;
};

} // namespace skyfold::test
