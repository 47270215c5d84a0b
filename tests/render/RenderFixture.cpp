#include "RenderFixture.h"
#include "InverseSqrt2.h"

#include <FLAC/stream_encoder.h>

#include <cmath>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace skyfold::test
{

void RenderFixture::SetUp()
{
    // CTest runs these cases as parallel processes: a name that is merely unused right now
    // could be picked by two of them at once, and one would delete the other's files.
    dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
              .getChildFile("skyfold-render-test-" + juce::Uuid().toDashedString());
    ASSERT_TRUE(dir.createDirectory());
}

void RenderFixture::TearDown()
{
    expectReportsMatchTheSchema();
    dir.deleteRecursively();
}

void RenderFixture::expectReportsMatchTheSchema() const
{
    juce::StringArray command{"python3", SKYFOLD_QC_VALIDATOR, SKYFOLD_QC_SCHEMA};
    // Some tests plant text where an output will go, to see it kept; the renderer's JSON always
    // starts with a brace, so a file that does not is not the renderer's.
    for (const auto& entry :
         juce::RangedDirectoryIterator(dir, true, "*.json", juce::File::findFiles))
        if (!entry.isHidden() && !notReports.contains(entry.getFile()) &&
            entry.getFile().loadFileAsString().startsWithChar('{'))
            command.add(entry.getFile().getFullPathName());
    if (command.size() == 3)
        return;
    juce::ChildProcess validator;
    ASSERT_TRUE(validator.start(command)) << "cannot run " << SKYFOLD_QC_VALIDATOR;
    const auto errors = validator.readAllProcessOutput();
    validator.waitForProcessToFinish(60000);
    EXPECT_EQ(validator.getExitCode(), 0u) << "a JSON file the renderer wrote breaks its schema:\n"
                                           << errors;
}

RunResult RenderFixture::run(const juce::StringArray& args, bool wantStdOut, bool withDisplay)
{
    juce::StringArray command;
    if (!withDisplay)
        command.addArray({"/usr/bin/env", "-u", "DISPLAY"});
    command.add(SKYFOLD_RENDER);
    command.addArray(args);
    juce::ChildProcess process;
    RunResult result;
    if (!process.start(command, wantStdOut ? juce::ChildProcess::wantStdOut
                                           : juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    result.exitCode = static_cast<int>(process.getExitCode());
    return result;
}

juce::AudioBuffer<float> RenderFixture::programme(int channels, int numSamples)
{
    juce::AudioBuffer<float> audio(channels, numSamples);
    juce::Random random(1234);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / 48000.0;
            const bool burst = (i % 6000) < 300; // sharp transients every 125 ms
            const double tone = 0.3 * std::sin(6.283185307179586 * (220.0 + 110.0 * ch) * t) +
                                0.15 * std::sin(6.283185307179586 * 55.0 * t);
            audio.setSample(ch, i,
                            static_cast<float>(tone + (burst ? 0.4 : 0.02) *
                                                          (random.nextDouble() * 2.0 - 1.0)));
        }
    return audio;
}

void RenderFixture::writeWav(const juce::File& target, const juce::AudioBuffer<float>& audio,
                             int bits, double rate) const
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(target), rate, (unsigned)audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()));
}

void RenderFixture::writeAiff(const juce::File& target, const juce::AudioBuffer<float>& audio) const
{
    juce::AiffAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(target), 48000.0, (unsigned)audio.getNumChannels(), 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()));
}

juce::AudioBuffer<float> RenderFixture::writeFlac(const juce::File& target,
                                                  const juce::AudioBuffer<float>& audio,
                                                  int bits) const
{
    const int channels = audio.getNumChannels();
    const int n = audio.getNumSamples();
    const double scale = std::ldexp(1.0, bits - 1);
    std::vector<FLAC__int32> interleaved((size_t)(channels * n));
    juce::AudioBuffer<float> expected(channels, n);
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto value = static_cast<FLAC__int32>(
                juce::jlimit(-scale, scale - 1.0, std::round(audio.getSample(ch, i) * scale)));
            interleaved[(size_t)(i * channels + ch)] = value;
            expected.setSample(ch, i, static_cast<float>(value / scale));
        }

    auto* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, (unsigned)channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, (unsigned)bits);
    FLAC__stream_encoder_set_sample_rate(encoder, 48000);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, (FLAC__uint64)n);
    EXPECT_EQ(FLAC__stream_encoder_init_file(encoder, target.getFullPathName().toRawUTF8(), nullptr,
                                             nullptr),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), (unsigned)n));
    EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
    FLAC__stream_encoder_delete(encoder);
    return expected;
}

juce::AudioBuffer<float> RenderFixture::read(const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(wav), true));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << wav.getFullPathName();
        return {};
    }
    juce::AudioBuffer<float> audio((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

WavHeader RenderFixture::readHeader(const juce::File& wav)
{
    juce::FileInputStream in(wav);
    WavHeader header;
    if (in.failedToOpen() || in.readInt() != (int)juce::ByteOrder::littleEndianInt("RIFF"))
        return header;
    in.readInt();
    in.readInt(); // "WAVE"
    while (!in.isExhausted())
    {
        const int id = in.readInt();
        const int size = in.readInt();
        const auto next = in.getPosition() + size + (size & 1);
        if (id == (int)juce::ByteOrder::littleEndianInt("fmt "))
        {
            header.formatTag = (juce::uint16)in.readShort();
            header.channels = in.readShort();
            in.readInt();
            in.readInt();
            in.readShort();
            header.bits = in.readShort();
            if (size >= 40)
            {
                in.readShort();
                in.readShort();
                header.channelMask = (std::uint32_t)in.readInt();
                header.subFormat = in.readInt();
            }
            return header;
        }
        in.setPosition(next);
    }
    return header;
}

juce::StringArray RenderFixture::filesInDir() const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*", juce::File::findFiles))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

namespace
{

// ITU gains by WAV speaker bit: FL FR FC LFE BL BR FLC FRC BC SL SR TC TFL TFC TFR TBL TBC TBR.
constexpr double h = skyfold::dsp::kInvSqrt2;
constexpr double foldLeft[18] = {1, 0, h, 0, h, 0, 0, 0, 0, h, 0, 0, h, 0, 0, h, 0, 0};
constexpr double foldRight[18] = {0, 1, h, 0, 0, h, 0, 0, 0, 0, h, 0, 0, 0, h, 0, 0, h};

// The speaker bits of a mask, in the order its file stores them.
std::vector<int> speakerBits(std::uint32_t channelMask)
{
    std::vector<int> bits;
    for (int bit = 0; bit < 18; ++bit)
        if ((channelMask >> bit) & 1u)
            bits.push_back(bit);
    return bits;
}

} // namespace

double foldError(const juce::AudioBuffer<float>& bed, std::uint32_t channelMask,
                 const juce::AudioBuffer<float>& source)
{
    const auto bits = speakerBits(channelMask);
    if ((int)bits.size() != bed.getNumChannels())
        return HUGE_VAL;

    const bool monoBed = bed.getNumChannels() == 1;
    double worst = 0.0;
    for (int i = 0; i < bed.getNumSamples(); ++i)
    {
        const double sourceL = source.getSample(0, i);
        const double sourceR = source.getSample(source.getNumChannels() - 1, i);
        if (monoBed)
        {
            worst = std::max(worst, std::abs(bed.getSample(0, i) - h * (sourceL + sourceR)));
            continue;
        }
        double foldL = 0.0, foldR = 0.0;
        for (int ch = 0; ch < bed.getNumChannels(); ++ch)
        {
            foldL += foldLeft[bits[(size_t)ch]] * bed.getSample(ch, i);
            foldR += foldRight[bits[(size_t)ch]] * bed.getSample(ch, i);
        }
        worst = std::max({worst, std::abs(foldL - sourceL), std::abs(foldR - sourceR)});
    }
    return worst;
}

juce::AudioBuffer<float> stereoFold(const juce::AudioBuffer<float>& bed, std::uint32_t channelMask)
{
    const auto bits = speakerBits(channelMask);
    if ((int)bits.size() != bed.getNumChannels())
        return {};
    if (bed.getNumChannels() == 1)
        return bed;
    juce::AudioBuffer<float> fold(2, bed.getNumSamples());
    for (int i = 0; i < bed.getNumSamples(); ++i)
    {
        double foldL = 0.0, foldR = 0.0;
        for (int ch = 0; ch < bed.getNumChannels(); ++ch)
        {
            foldL += foldLeft[bits[(size_t)ch]] * bed.getSample(ch, i);
            foldR += foldRight[bits[(size_t)ch]] * bed.getSample(ch, i);
        }
        fold.setSample(0, i, static_cast<float>(foldL));
        fold.setSample(1, i, static_cast<float>(foldR));
    }
    return fold;
}

bool isSilent(const juce::AudioBuffer<float>& audio)
{
    return audio.getNumSamples() > 0 && audio.getMagnitude(0, audio.getNumSamples()) == 0.0f;
}

} // namespace skyfold::test

namespace skyfold::test
{

RenderProcess::RenderProcess(const juce::StringArray& args, const Setting& setting)
{
    const auto cwd = setting.workingDirectory.toStdString();
    std::vector<std::string> words{SKYFOLD_RENDER};
    for (const auto& arg : args)
        words.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (setting.err < 0 && pipe(pipeEnds) != 0)
        return;
    const int devNull = open("/dev/null", O_RDWR);
    startMs = juce::Time::getMillisecondCounterHiRes();
    pid = fork();
    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        dup2(devNull, STDIN_FILENO);
        dup2(setting.out >= 0 ? setting.out : devNull, STDOUT_FILENO);
        dup2(setting.err >= 0 ? setting.err : pipeEnds[1], STDERR_FILENO);
        if (setting.fileSizeLimit > 0)
        {
            const auto bytes = static_cast<rlim_t>(setting.fileSizeLimit);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(devNull);
    if (pipeEnds[1] >= 0)
        close(pipeEnds[1]);
    errorPipe = pipeEnds[0];
}

RenderProcess::~RenderProcess()
{
    if (pid > 0)
        wait(0);
    if (errorPipe >= 0)
        close(errorPipe);
}

void RenderProcess::signal(int number) const
{
    if (pid > 0)
        kill(pid, number);
}

bool RenderProcess::wait(int timeoutMs)
{
    if (pid <= 0)
        return false;
    const double deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    int status = 0;
    rusage usage{};
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 &&
           juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep(5);
    const bool ended = done == pid;
    if (!ended)
    {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    pid = -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    maxResidentKb = usage.ru_maxrss;
    if (errorPipe >= 0)
    {
        char buffer[4096];
        for (ssize_t got; (got = read(errorPipe, buffer, sizeof(buffer))) > 0;)
            errorText += juce::String::fromUTF8(buffer, static_cast<int>(got));
    }
    return ended;
}

} // namespace skyfold::test
